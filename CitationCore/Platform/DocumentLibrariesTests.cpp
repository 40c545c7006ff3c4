#include "BrokenModuleRerun.h"
#include "Platform/DocumentLibraries.h"
#include "Platform/LibraryModuleError.h"
#include "Platform/PDFDocumentReader.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillbrae {
namespace {

namespace fs = std::filesystem;

TEST(DocumentLibraries, TheBuiltModuleIsLoadedAndReadsNothingItCannot)
{
    const DocumentLibraries& libraries = DocumentLibraries::loaded();
    EXPECT_EQ(&libraries, &DocumentLibraries::loaded());
    // The module opens nothing that is no PDF: this program is none.
    EXPECT_EQ(PDFDocumentReader::open(fs::read_symlink("/proc/self/exe")), nullptr);
}

// The module beside a program comes before any other, and one that cannot be loaded is an error
// that says why, never a document that reads as nothing.
TEST(DocumentLibraries, AModuleBesideTheProgramThatCannotBeLoadedIsReportedWithItsPath)
{
    if (testing::ranBesideABrokenModule(DocumentLibraries::moduleFileName))
        return;
    try {
        PDFDocumentReader::open(fs::read_symlink("/proc/self/exe"));
        FAIL() << "the broken module was not reported";
    } catch (const LibraryModuleError& error) {
        EXPECT_EQ(error.kind(), LibraryModuleError::Kind::unavailable);
        const fs::path module = testing::brokenModulePath(DocumentLibraries::moduleFileName);
        EXPECT_NE(error.explanation().find(module.string()), std::string::npos) << error.explanation();
    }
}

} // namespace
} // namespace quillbrae
