/*
 * Turns a failure into one translated sentence for the studio. studioFailureDescription tries
 * dynamic_cast against each known error type in a fixed order, and the first match wins.
 * Persistence and studio kinds map straight to sentences, while specification errors also fill in
 * the field, channel, template or version they carry. JSON and tabular read failures get one
 * sentence each, and any other exception keeps localizedDescription's wording.
 */
#include "Studio/VisualizationStudioFailureDescription.h"

#include "Foundation/FailureDescription.h"
#include "Platform/JSONReadError.h"
#include "Studio/VisualizationPersistenceError.h"
#include "Studio/VisualizationStudioError.h"
#include "Tabular/TabularDatasetError.h"
#include "Tabular/TabularImportError.h"
#include "Visualization/VisualizationSpecError.h"

#include <QCoreApplication>

namespace quillbrae {

namespace {

// Gives tr() the translation context VisualizationStudioFailure for every sentence in this file.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(VisualizationStudioFailure)
};

// Passes the length explicitly, so a string_view with no terminating null is read correctly.
QString plain(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString description(VisualizationPersistenceError::Kind kind)
{
    switch (kind) {
    case VisualizationPersistenceError::Kind::unacceptedDataset:
        return Texts::tr("This dataset version has not been accepted, so it cannot be visualized.");
    case VisualizationPersistenceError::Kind::missingSchema:
        return Texts::tr("The stored rows of this dataset version do not match its columns.");
    case VisualizationPersistenceError::Kind::datasetIdentityMismatch:
        return Texts::tr("The dataset version of this visualization is no longer part of its research project.");
    case VisualizationPersistenceError::Kind::staleDataset:
        return Texts::tr("The rows of this dataset version no longer match the content it was accepted with.");
    }
    // Reached only for a kind value outside the enumerators listed above.
    return Texts::tr("The visualization could not be saved.");
}

QString description(VisualizationStudioError::Kind kind)
{
    switch (kind) {
    case VisualizationStudioError::Kind::noTemplate:
        return Texts::tr("Choose a recommendation before saving the visualization.");
    case VisualizationStudioError::Kind::emptyDataset:
        return Texts::tr("This accepted dataset has no rows to visualize.");
    }
    return Texts::tr("The visualization could not be saved.");
}

QString description(const VisualizationSpecError& error)
{
    // Both names are computed for every kind, even those whose sentence uses neither.
    const QString field = plain(error.field());
    const QString channel = plain(rawValue(error.channel()));
    switch (error.kind()) {
    case VisualizationSpecError::Kind::unsupportedVersion:
        // For example, version 2 gives "…a newer format (version 2)…".
        return Texts::tr("This visualization was made in a newer format (version %1) that Quillbrae cannot read.")
            .arg(error.version());
    case VisualizationSpecError::Kind::unknownField:
        return Texts::tr("The field %1 is not a column of this dataset version.").arg(field);
    case VisualizationSpecError::Kind::invalidFilter:
        return Texts::tr("A filter on %1 does not suit the type of that field.").arg(field);
    case VisualizationSpecError::Kind::missingChannel:
        return Texts::tr("Choose a field for the %1 mapping.").arg(channel);
    case VisualizationSpecError::Kind::duplicateChannel:
        return Texts::tr("The %1 mapping is chosen more than once.").arg(channel);
    case VisualizationSpecError::Kind::unsupportedChannel:
        // The template fills %1 and the channel fills %2: bar and size give "A bar chart has no
        // size mapping."
        return Texts::tr("A %1 chart has no %2 mapping.").arg(plain(rawValue(error.template_())), channel);
    case VisualizationSpecError::Kind::nonNumericField:
        return Texts::tr("The %1 mapping needs a numeric field, and %2 is not numeric.").arg(channel, field);
    case VisualizationSpecError::Kind::invalidContentHash:
        return Texts::tr("This dataset version has no valid content hash, so no visualization can be bound to it.");
    case VisualizationSpecError::Kind::invalidLimit:
        // The bounds are written here, not read from the error. %L formats them by locale, so
        // 10000 is "10,000" in US English.
        return Texts::tr("Enter a row limit from %L1 to %L2, or leave it empty.").arg(1).arg(10000);
    case VisualizationSpecError::Kind::nonFiniteParameter:
        return Texts::tr("A number in this visualization is not finite.");
    case VisualizationSpecError::Kind::tooManyFilters:
        return Texts::tr("This visualization has too many filters. Remove filters until no more than %L1 remain.")
            .arg(99);
    case VisualizationSpecError::Kind::invalidPalette:
        return Texts::tr("The color palette of this visualization is not valid. Choose a palette.");
    }
    return Texts::tr("The visualization could not be saved.");
}

} // namespace

QString studioFailureDescription(const std::exception& failure)
{
    // The order matters only for an exception that is more than one of these types; it gets the
    // first sentence that matches.
    if (const auto* persistence = dynamic_cast<const VisualizationPersistenceError*>(&failure))
        return description(persistence->kind());
    if (const auto* studio = dynamic_cast<const VisualizationStudioError*>(&failure))
        return description(studio->kind());
    if (const auto* specification = dynamic_cast<const VisualizationSpecError*>(&failure))
        return description(*specification);
    if (dynamic_cast<const JSONReadError*>(&failure))
        return Texts::tr("The stored data of this visualization or its dataset version could not be read.");
    if (dynamic_cast<const TabularImportError*>(&failure) || dynamic_cast<const TabularDatasetError*>(&failure))
        return Texts::tr("The stored rows of this dataset version could not be read.");
    // Any other failure keeps the app's usual wording from localizedDescription.
    return localizedDescription(failure);
}

} // namespace quillbrae
