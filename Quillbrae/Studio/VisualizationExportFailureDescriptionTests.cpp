/*
 * Checks the sentence exportFailureDescription gives for each kind of export failure. Each row
 * throws a real exception from a lambda, and the loop catches it as std::exception, so the
 * function receives the base reference it gets from the export path and must recover the type with
 * dynamic_cast. The rows cover every export and lifecycle kind, and EEXIST against other errno
 * values. They also cover blank-cell counts of 1, 3 and 0, the renderer's other kinds, a
 * specification error and an exception of no known type.
 */
#include "Studio/VisualizationExportFailureDescription.h"

#include "Charts/VisualizationExportError.h"
#include "Charts/VisualizationExportLifecycleError.h"
#include "Charts/VisualizationRendererError.h"
#include "Platform/SystemFileOperations.h"
#include "Visualization/VisualizationSpecError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <stdexcept>

namespace quillbrae {
namespace {

using ExportKind = VisualizationExportError::Kind;
using LifecycleKind = VisualizationExportLifecycleError::Kind;
using FileKind = FileOperationError::Kind;

TEST(VisualizationExportFailureDescription, WordsEachFailureForTheUser)
{
    const struct {
        const char* name;
        // A thrower rather than an exception object, so each error is raised with its own type and
        // caught only by its base.
        std::function<void()> fail;
        // The expected text is a QString so that it compares directly with the function's result.
        QString expected;
    } cases[] = {
        {"unsafe SVG", [] { throw VisualizationExportError(ExportKind::unsafeSVG); },
         "The generated SVG contains unsupported or unsafe content."},
        {"rendering", [] { throw VisualizationExportError(ExportKind::renderingFailed); },
         "Quillbrae could not render the visualization export."},
        {"cancelled", [] { throw VisualizationExportLifecycleError(LifecycleKind::cancelled); },
         "The export was cancelled."},
        {"existing destination", [] { throw VisualizationExportLifecycleError(LifecycleKind::destinationExists); },
         "A file already exists at the selected destination."},
        {"write", [] { throw VisualizationExportLifecycleError(LifecycleKind::writeFailed); },
         "Quillbrae could not write the export file."},
        // The move into place never replaces, so a file that appeared meanwhile fails it with EEXIST.
        {"destination appeared", [] { throw FileOperationError(FileKind::systemError, EEXIST); },
         "A file already exists at the selected destination."},
        {"file system", [] { throw FileOperationError(FileKind::systemError, EIO); }, "Input/output error"},
        {"full disk", [] { throw FileOperationError(FileKind::systemError, ENOSPC); }, "No space left on device"},
        // A chart that cannot be drawn says which field stops it and how to leave those rows out.
        {"one blank cell", [] { throw VisualizationRendererError::invalidNumber("papers", 1); },
         "papers has 1 blank cell, which a chart cannot place. To leave its row out, add a filter: papers, notEqual, "
         "Missing."},
        {"blank cells", [] { throw VisualizationRendererError::invalidNumber("papers", 3); },
         "papers has 3 blank cells, which a chart cannot place. To leave their rows out, add a filter: papers, "
         "notEqual, Missing."},
        {"numbers beyond doubles", [] { throw VisualizationRendererError::invalidNumber("papers", 0); },
         "The values of papers span more than a chart can place. Add a filter that leaves out the most extreme "
         "values of papers."},
        {"unbound channel", [] { throw VisualizationRendererError::missingChannel(VisualizationChannel::y); },
         "Choose a field for the y mapping."},
        {"absent column", [] { throw VisualizationRendererError::malformedPayload(); },
         "The rows of this chart lack a mapped field. Review the mappings."},
        {"specification", [] { throw VisualizationSpecError::invalidPalette(); },
         "The color palette of this visualization is not valid. Choose a palette."},
        {"anything else", [] { throw std::runtime_error("x"); }, "The operation couldn't be completed."},
    };
    for (const auto& c : cases) {
        try {
            // Every lambda in the table throws, so each row reaches the catch and its expectation.
            c.fail();
        } catch (const std::exception& failure) {
            // c.name labels a failing row, since all rows share this one assertion.
            EXPECT_EQ(exportFailureDescription(failure), c.expected) << c.name;
        }
    }
}

} // namespace
} // namespace quillbrae
