/*
 * Shows the studio's dataset-version picker and three notices, and keeps them in step with the
 * model in both directions. The constructor builds the widgets and calls refresh once, and refresh
 * runs again each time the model emits changed: it refills the picker and sets each notice's
 * visibility and text from the model. A choice in the picker goes back through pickVersion to
 * setActiveVersionID by index, so the picker's rows must stay in the same order as
 * datasetVersionOptions.
 */
#include "Studio/VisualizationDatasetVersionSection.h"

#include "Studio/StudioControls.h"
#include "Studio/VisualizationStudioModel.h"
#include "Studio/VisualizationStudioOptions.h"

#include <QVBoxLayout>

namespace quillbrae {

VisualizationDatasetVersionSection::VisualizationDatasetVersionSection(VisualizationStudioModel& model, QWidget* parent)
    : QWidget(parent), model_(model), versionPicker_(new StudioComboBox(this)),
      newerVersionNotice_(new StudioNotice(StudioSymbol::arrowTriangle2Circlepath, secondaryTextColour(*this),
                                           StudioTextStyle::body, this)),
      datasetNotice_(new StudioNotice(StudioSymbol::infoCircle, QColor(), StudioTextStyle::body, this)),
      staleNotice_(
          new StudioNotice(StudioSymbol::exclamationmarkTriangleFill, warningColour(), StudioTextStyle::body, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(studioLabel(tr("Visualization studio"), StudioTextStyle::title, this));
    QLabel* instruction =
        studioLabel(tr("Choose a recommendation, then review every mapping. Quillbrae never selects a chart silently."),
                    StudioTextStyle::body, this);
    useSecondaryColour(*instruction);
    layout->addWidget(instruction);

    versionPicker_->setAccessibleDescription(
        tr("Rebinding keeps the original visualization and saves a new specification after review"));
    // The tooltip repeats the accessible description, so the rebinding rule is also visible on
    // hover.
    versionPicker_->setToolTip(versionPicker_->accessibleDescription());
    layout->addWidget(new StudioFieldRow(tr("Dataset version"), versionPicker_, this));
    layout->addWidget(newerVersionNotice_);
    layout->addWidget(datasetNotice_);
    layout->addWidget(staleNotice_);

    connect(versionPicker_, &QComboBox::currentIndexChanged, this, &VisualizationDatasetVersionSection::pickVersion);
    connect(&model_, &VisualizationStudioModel::changed, this, &VisualizationDatasetVersionSection::refresh);
    // Fills the widgets before the model first changes; without this call they would stay empty
    // until the first changed signal.
    refresh();
}

void VisualizationDatasetVersionSection::refresh()
{
    QStringList labels;
    int active = -1;
    const auto options = model_.datasetVersionOptions();
    for (const auto& version : options) {
        // The active < 0 test keeps the first row if an ID appears twice. When no option matches,
        // active stays -1 and is passed on as it is.
        if (version->id() == model_.activeVersionID() && active < 0)
            active = static_cast<int>(labels.size());
        labels << versionOption(*version);
    }
    showPickerChoices(*versionPicker_, labels, active);

    const auto newer = model_.newerVersionNotice();
    newerVersionNotice_->setVisible(newer.has_value());
    // The text is set even when the notice is hidden, so a hidden notice holds an empty text
    // rather than an earlier message.
    newerVersionNotice_->setText(newer.value_or(QString()));
    const auto dataset = model_.datasetNotice();
    datasetNotice_->setVisible(dataset.has_value());
    datasetNotice_->setText(dataset.value_or(QString()));
    const bool stale = model_.isStale();
    staleNotice_->setVisible(stale);
    // With no state the guidance is empty. setText then gets an empty string and "Stale
    // visualization. " with nothing after it.
    const QString guidance = model_.state() ? model_.state()->staleGuidance : QString();
    staleNotice_->setText(guidance, tr("Stale visualization. %1").arg(guidance));
}

void VisualizationDatasetVersionSection::pickVersion(int index)
{
    const auto options = model_.datasetVersionOptions();
    // Rejects -1, which QComboBox emits when it is cleared, and any index past the options read
    // now. Those options are fetched again here, so they can differ from the ones the picker was
    // filled with.
    if (index >= 0 && index < static_cast<int>(options.size()))
        model_.setActiveVersionID(options[static_cast<std::size_t>(index)]->id());
}

} // namespace quillbrae
