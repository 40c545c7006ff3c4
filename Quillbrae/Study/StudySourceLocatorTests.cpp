/*
 * Runs StudySourceLocator against a temporary folder tree and checks three things: which relative
 * paths open the expected content, which are refused as lying outside the folder, and which
 * failures keep the system's error number.
 */
#include "Study/StudySourceLocator.h"

#include "Platform/RegularFileError.h"
#include "Platform/SystemFileOperations.h"
#include "Study/StudyArtifactServiceError.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace quillbrae {
namespace {

using testing::TemporaryDirectory;

// /data/papers holding paper.pdf, sub/inner.pdf and links, beside /data/papers2 and a file
// outside both.
class StudySourceLocatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::writeFiles(root, {{"paper.pdf", "paper"}, {"sub/inner.pdf", "inner"}});
        testing::writeFiles(folder / "papers2", {{"other.pdf", "other"}});
        testing::writeFile(folder / "outside.pdf", "outside");
        // link-out leads to the file outside the folder, link-in points at a file inside it, and
        // linked reaches the sibling folder papers2 as a whole.
        std::filesystem::create_symlink(folder / "outside.pdf", root / "link-out.pdf");
        std::filesystem::create_symlink(root / "paper.pdf", root / "link-in.pdf");
        std::filesystem::create_symlink(folder / "papers2", root / "linked");
    }

    std::string contentOf(const QString& relativePath, const std::filesystem::path& base)
    {
        return StudySourceLocator::open(base, relativePath).readPrefix(100, {});
    }

    TemporaryDirectory folder;
    std::filesystem::path root = folder / "papers";
};

TEST_F(StudySourceLocatorTest, OpensAFileBelowItsFolderOnceThePathIsStandardized)
{
    const struct {
        const char* relativePath;
        const char* content;
    } cases[] = {
        {"paper.pdf", "paper"},      {"sub/inner.pdf", "inner"}, {"./sub/../paper.pdf", "paper"},
        {"sub//inner.pdf", "inner"}, {"/paper.pdf", "paper"}, // appended to the folder, not taken as a path of its own
    };
    for (const auto& c : cases) {
        EXPECT_EQ(contentOf(c.relativePath, root), c.content) << c.relativePath;
        // Given as root/sub/../ with a trailing "/", the folder standardizes to root, so every
        // case must open the same file from it.
        EXPECT_EQ(contentOf(c.relativePath, root / "sub" / ".." / ""), c.content)
            << c.relativePath << " in root/sub/../";
    }
}

TEST_F(StudySourceLocatorTest, APathThatLeavesTheFolderOrPassesALinkIsRefused)
{
    // Tracing "../papers2/other.pdf": its standardized path begins with ".../papers" as text but
    // not with ".../papers/", so the "/" in the prefix is what refuses it. The cases "", "." and
    // "sub/.." all name the folder itself.
    const char* refused[] = {
        "../outside.pdf",
        "../papers2/other.pdf", // a sibling whose name begins with the folder's
        "sub/../../outside.pdf", "", ".", "sub/..", "link-out.pdf", "linked/other.pdf",
        "link-in.pdf", // no link is followed, even one that stays inside
    };
    for (const char* relativePath : refused) {
        try {
            StudySourceLocator::open(root, relativePath);
            ADD_FAILURE() << relativePath << " was opened";
        } catch (const StudyArtifactServiceError& error) {
            EXPECT_EQ(error.kind(), StudyArtifactServiceError::Kind::sourceOutsideRoot) << relativePath;
        }
    }
}

TEST_F(StudySourceLocatorTest, AMissingFileOrFolderIsReportedAsTheSystemSaysIt)
{
    // A missing file fails at the final open with RegularFileError, and a missing folder fails
    // during the walk with FileOperationError; both keep ENOENT.
    try {
        StudySourceLocator::open(root, "missing.pdf");
        ADD_FAILURE() << "a missing file was opened";
    } catch (const RegularFileError& error) {
        EXPECT_EQ(error.errorNumber(), ENOENT);
    }
    try {
        StudySourceLocator::open(root, "gone/paper.pdf");
        ADD_FAILURE() << "a file in a missing folder was opened";
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error.errorNumber(), ENOENT);
    }
    EXPECT_THROW(StudySourceLocator::open(root, "sub"), RegularFileError) << "a folder is no regular file";
}

} // namespace
} // namespace quillbrae
