/*
 * Checks that studioFailureDescription gives the exact US English sentence for each persistence,
 * studio and specification error kind, for JSON and tabular read failures, and for an unrelated
 * exception. Each case throws its error and catches it as std::exception, so the description works
 * from the dynamic type alone, as it does in the app.
 */
#include "Studio/VisualizationStudioFailureDescription.h"

#include "Platform/JSONReadError.h"
#include "Studio/VisualizationPersistenceError.h"
#include "Studio/VisualizationStudioError.h"
#include "Tabular/TabularImportError.h"
#include "Visualization/VisualizationSpecError.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;
using Persistence = VisualizationPersistenceError::Kind;

TEST(VisualizationStudioFailureDescription, WordsEachFailureNamingWhatIsAtFault)
{
    // The previous default locale is saved and restored at the end, so other tests keep their
    // locale; EXPECT failures do not stop the test before the restore.
    const QLocale previous;
    // Fixes the wording and the number formats, so %L1 gives "10,000" and not another locale's
    // form.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        std::function<void()> fail;
        QString sentence;
    };
    // Each case throws a copy of its error by value, so the catch sees the original error type
    // through a std::exception reference.
    const auto throwing = [](auto error) { return [error] { throw error; }; };
    // Covers every kind in each switch, one JSON read error, one tabular import error and a
    // runtime_error that falls through to the generic sentence.
    const Case cases[] = {
        {throwing(VisualizationPersistenceError(Persistence::unacceptedDataset)),
         "This dataset version has not been accepted, so it cannot be visualized."},
        {throwing(VisualizationPersistenceError(Persistence::missingSchema)),
         "The stored rows of this dataset version do not match its columns."},
        {throwing(VisualizationPersistenceError(Persistence::datasetIdentityMismatch)),
         "The dataset version of this visualization is no longer part of its research project."},
        {throwing(VisualizationPersistenceError(Persistence::staleDataset)),
         "The rows of this dataset version no longer match the content it was accepted with."},
        {throwing(VisualizationStudioError(VisualizationStudioError::Kind::noTemplate)),
         "Choose a recommendation before saving the visualization."},
        {throwing(VisualizationStudioError(VisualizationStudioError::Kind::emptyDataset)),
         "This accepted dataset has no rows to visualize."},
        {throwing(VisualizationSpecError::unsupportedVersion(2)),
         "This visualization was made in a newer format (version 2) that Quillbrae cannot read."},
        {throwing(VisualizationSpecError::unknownField("Jahr")),
         "The field Jahr is not a column of this dataset version."},
        {throwing(VisualizationSpecError::invalidFilter("year")),
         "A filter on year does not suit the type of that field."},
        {throwing(VisualizationSpecError::missingChannel(Channel::y)), "Choose a field for the y mapping."},
        {throwing(VisualizationSpecError::duplicateChannel(Channel::color)),
         "The color mapping is chosen more than once."},
        {throwing(VisualizationSpecError::unsupportedChannel(Channel::size, VisualizationTemplate::bar)),
         "A bar chart has no size mapping."},
        {throwing(VisualizationSpecError::nonNumericField("venue", Channel::y)),
         "The y mapping needs a numeric field, and venue is not numeric."},
        {throwing(VisualizationSpecError::invalidContentHash()),
         "This dataset version has no valid content hash, so no visualization can be bound to it."},
        {throwing(VisualizationSpecError::invalidLimit()), "Enter a row limit from 1 to 10,000, or leave it empty."},
        {throwing(VisualizationSpecError::nonFiniteParameter()), "A number in this visualization is not finite."},
        {throwing(VisualizationSpecError::tooManyFilters()),
         "This visualization has too many filters. Remove filters until no more than 99 remain."},
        {throwing(VisualizationSpecError::invalidPalette()),
         "The color palette of this visualization is not valid. Choose a palette."},
        {throwing(JSONReadError(JSONReadError::Kind::malformedJSON, "")),
         "The stored data of this visualization or its dataset version could not be read."},
        {throwing(TabularImportError::invalidJSON()), "The stored rows of this dataset version could not be read."},
        {throwing(std::runtime_error("elsewhere")), "The operation couldn't be completed."},
    };
    for (const Case& c : cases) {
        try {
            c.fail();
            // Reached only if the case did not throw.
            ADD_FAILURE() << "no failure";
        } catch (const std::exception& failure) {
            // Printing what() makes any mismatch name the error that caused it.
            EXPECT_EQ(studioFailureDescription(failure), c.sentence) << failure.what();
        }
    }
    QLocale::setDefault(previous);
}

} // namespace
} // namespace quillbrae
