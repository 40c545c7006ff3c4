/*
 * Builds the two provenance texts of a dataset version: an untranslated line for exported files
 * and a translated source line for the preview. Both join the source name, the version number and
 * a hash; the export uses the version's own content hash in full, and the preview uses the chart's
 * hash cut to its first characters.
 */
#include "Studio/VisualizationDatasetProvenance.h"

#include "ResearchEntities/DatasetVersionEntity.h"

#include <QCoreApplication>

namespace quillbrae {

namespace {

// Gives tr() the VisualizationStudio context, so the preview line is translated along with the
// studio's other texts.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(VisualizationStudio)
};

constexpr qsizetype kShownHashCharacters = 12;

QString sourceName(const DatasetVersionEntity& version)
{
    return version.sourceName().value_or(QStringLiteral("accepted dataset"));
}

} // namespace

std::string exportProvenance(const DatasetVersionEntity& version)
{
    // Written into the exported file, so never translated.
    return QStringLiteral("%1 \u00b7 version %2 \u00b7 %3")
        .arg(sourceName(version), QString::number(version.versionNumber()), version.contentHash().value_or(QString()))
        .toStdString();
}

QString previewSourceLine(const DatasetVersionEntity& version, std::string_view chartContentHash)
{
    // A string_view need not end in a null character, so its length is passed explicitly. left()
    // returns the whole hash when it is shorter than 12 characters.
    const QString hash = QString::fromUtf8(chartContentHash.data(), static_cast<qsizetype>(chartContentHash.size()));
    return Texts::tr("Source: %1 \u00b7 version %2 \u00b7 hash %3")
        .arg(sourceName(version), QString::number(version.versionNumber()), hash.left(kShownHashCharacters));
}

} // namespace quillbrae
