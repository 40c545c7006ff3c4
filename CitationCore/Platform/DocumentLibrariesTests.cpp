#include "ExternalProgram.h"
#include "Platform/DocumentLibraries.h"
#include "Platform/LibraryModuleError.h"
#include "Platform/PDFDocumentReader.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace quillbrae {
namespace {

namespace fs = std::filesystem;

constexpr char kInBrokenTree[] = "QUILLBRAE_TEST_IN_TREE_WITH_BROKEN_MODULE";

TEST(DocumentLibraries, TheBuiltModuleIsLoadedAndReadsNothingItCannot)
{
    const DocumentLibraries& libraries = DocumentLibraries::loaded();
    EXPECT_EQ(&libraries, &DocumentLibraries::loaded());
    // The module opens nothing that is no PDF: this program is none.
    EXPECT_EQ(PDFDocumentReader::open(fs::read_symlink("/proc/self/exe")), nullptr);
}

// The module beside a program comes before any other, and one that cannot be loaded is an error
// that says why, never a document that reads as nothing. Runs as a copy of this program in a tree
// whose module is no shared object.
TEST(DocumentLibraries, AModuleBesideTheProgramThatCannotBeLoadedIsReportedWithItsPath)
{
    if (std::getenv(kInBrokenTree)) {
        const fs::path self = fs::read_symlink("/proc/self/exe");
        try {
            PDFDocumentReader::open(self);
            FAIL() << "the broken module was not reported";
        } catch (const LibraryModuleError& error) {
            EXPECT_EQ(error.kind(), LibraryModuleError::Kind::unavailable);
            const fs::path module =
                self.parent_path().parent_path() / "libexec/quillbrae/QuillbraeDocumentLibraries.so";
            EXPECT_NE(error.explanation().find(module.string()), std::string::npos) << error.explanation();
        }
        return;
    }

    const testing::TemporaryDirectory tree;
    fs::create_directories(tree / "bin");
    fs::create_directories(tree / "libexec/quillbrae");
    testing::writeFile(tree / "libexec/quillbrae/QuillbraeDocumentLibraries.so", "no shared object");
    const fs::path program = tree / "bin/DocumentLibrariesProbe";
    fs::copy_file(fs::read_symlink("/proc/self/exe"), program);

    ::setenv(kInBrokenTree, "1", 1);
    const std::string output = testing::programOutput(
        {program.string(),
         "--gtest_filter=DocumentLibraries.AModuleBesideTheProgramThatCannotBeLoadedIsReportedWithItsPath"});
    ::unsetenv(kInBrokenTree);
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

} // namespace
} // namespace quillbrae
