#include "Studio/VisualizationExportFailureDescription.h"

#include "Charts/VisualizationExportError.h"
#include "Charts/VisualizationExportLifecycleError.h"
#include "Charts/VisualizationRendererError.h"
#include "Platform/SystemFileOperations.h"
#include "Visualization/VisualizationSpecError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace quillbrae {
namespace {

using ExportKind = VisualizationExportError::Kind;
using LifecycleKind = VisualizationExportLifecycleError::Kind;
using FileKind = FileOperationError::Kind;

TEST(VisualizationExportFailureDescription, WordsEachFailureForTheUser)
{
    const struct {
        const char* name;
        std::function<void()> fail;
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
        {"renderer", [] { throw VisualizationRendererError::invalidNumber("papers"); },
         "The operation couldn't be completed."},
        {"specification", [] { throw VisualizationSpecError::invalidPalette(); },
         "The operation couldn't be completed."},
    };
    for (const auto& c : cases) {
        try {
            c.fail();
        } catch (const std::exception& failure) {
            EXPECT_EQ(exportFailureDescription(failure), c.expected) << c.name;
        }
    }
}

} // namespace
} // namespace quillbrae
