/*
 * Builds export options from the settings the export panel holds, refusing any width, height,
 * scale or pixel count beyond the limits, and gives each format its panel label. setFormat forces
 * a white background when the format changes into PDF. options() reads the fields as they stand at
 * each call.
 */
#include "Studio/VisualizationExportSettings.h"

#include <QCoreApplication>

namespace quillbrae {

namespace {

// Gives tr() the VisualizationExportPanel context, so the labels translate with that panel's other
// strings.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(VisualizationExportPanel)
};

} // namespace

QString exportKindLabel(VisualizationExportFormat format)
{
    switch (format) {
    case VisualizationExportFormat::svg:
        return Texts::tr("SVG");
    case VisualizationExportFormat::png:
        return Texts::tr("PNG");
    case VisualizationExportFormat::pdf:
        return Texts::tr("PDF");
    case VisualizationExportFormat::html:
        return Texts::tr("Static HTML");
    }
    // Reached only for a value outside the listed cases, and then the label is empty.
    return {};
}

void VisualizationExportSettings::setFormat(VisualizationExportFormat chosen)
{
    // Only a change into PDF resets the background. A background chosen while PDF is already the
    // format is kept.
    if (chosen == VisualizationExportFormat::pdf && format != VisualizationExportFormat::pdf)
        background = VisualizationExportBackground::white;
    format = chosen;
}

std::optional<VisualizationExportOptions> VisualizationExportSettings::options() const
{
    // Other formats export at scale 1, both for the limit checks and in the returned options.
    const int effectiveScale = format == VisualizationExportFormat::png ? scale : 1;
    if (width < 1 || width > kMaximumSide || height < 1 || height > kMaximumSide || effectiveScale < 1
        || effectiveScale > kMaximumScale)
        return std::nullopt;
    // For example, 1000 by 1000 at scale 2 gives 4,000,000, which is exactly the limit and passes.
    const long long pixels = static_cast<long long>(width) * height * effectiveScale * effectiveScale;
    if (pixels > kMaximumPixels)
        return std::nullopt;
    return VisualizationExportOptions{
        .width = width, .height = height, .scale = effectiveScale, .background = background};
}

} // namespace quillbrae
