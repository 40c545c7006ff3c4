/*
 * Tests the file operations against a real temporary folder. RelativePath parsing is checked
 * against a table of accepted and refused texts. Other tests check that the walk from a root
 * refuses links and creates folders only when asked, that moves never replace a file, even on the
 * link-and-unlink fallback, that folder creation behaves as documented, and that the texts
 * describing errors stay fixed. The fallback tests use operations whose rename fails, to reach
 * code that a file system with RENAME_NOREPLACE never runs.
 */
#include "Platform/SystemFileOperations.h"

#include "FailingFileOperations.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

using testing::filesBelow;
using testing::readFile;
using testing::TemporaryDirectory;
using testing::writeFiles;

// One parse input and, when it is accepted, the text() it must give back; nullopt means parse must
// refuse it.
struct PathCase {
    std::string_view text;
    std::optional<std::string_view> accepted; // the path's text when it is accepted
};

// ".hidden" and "a/..." are accepted because only an exact "." or ".." is refused. The last case
// is built with an explicit length of 3, because a literal would stop at the NUL.
constexpr PathCase kPathCases[] = {
    {"paper.pdf", "paper.pdf"},
    {"a/b/paper.pdf", "a/b/paper.pdf"},
    {".hidden", ".hidden"},
    {"a/...", "a/..."},
    {"", std::nullopt},
    {"/etc/passwd", std::nullopt},
    {"a//b", std::nullopt},
    {"a/", std::nullopt},
    {".", std::nullopt},
    {"..", std::nullopt},
    {"../paper.pdf", std::nullopt},
    {"a/../../paper.pdf", std::nullopt},
    {"a/./paper.pdf", std::nullopt},
    {std::string_view("a\0b", 3), std::nullopt},
};

TEST(RelativePath, RefusesEveryPartThatCouldLeaveTheRoot)
{
    for (const PathCase& c : kPathCases) {
        const std::optional<RelativePath> path = RelativePath::parse(c.text);
        // ASSERT ends the test at the first wrong decision, before *c.accepted could be read for a
        // refused path.
        ASSERT_EQ(path.has_value(), c.accepted.has_value()) << c.text;
        if (path) {
            EXPECT_EQ(path->text(), *c.accepted) << c.text;
        }
    }
}

TEST(RelativePath, JoinsAFolderAndAName)
{
    EXPECT_EQ(RelativePath::parse(std::string("Smith/2020"), "a.pdf")->text(), "Smith/2020/a.pdf");
    EXPECT_EQ(RelativePath::parse(std::nullopt, "a.pdf")->text(), "a.pdf");
    EXPECT_EQ(RelativePath::parse(std::string("Smith"), "a.pdf")->siblingText(".tmp"), "Smith/.tmp");
    EXPECT_FALSE(RelativePath::parse(std::nullopt, "a/b.pdf"));
    // ".." is refused as a component, and an empty folder is refused because the joined text then
    // begins with a slash.
    EXPECT_FALSE(RelativePath::parse(std::string(".."), "a.pdf"));
    EXPECT_FALSE(RelativePath::parse(std::string(""), "a.pdf"));
}

// Each test gets a fresh temporary folder and real system calls; constructing the operations
// ignores SIGXFSZ for the whole test process.
class FileOperationsTest : public ::testing::Test {
protected:
    TemporaryDirectory folder;
    SystemFileOperations operations;
};

TEST_F(FileOperationsTest, WalkingDownRefusesASymbolicLinkOnTheWay)
{
    TemporaryDirectory outside;
    writeFiles(outside.path(), {{"secret.pdf", "secret"}});
    // The link points outside the root, so following it would reach secret.pdf; the walk must stop
    // at "link" itself.
    std::filesystem::create_directory_symlink(outside.path(), folder.path() / "link");
    writeFiles(folder.path(), {{"inner/paper.pdf", "paper"}});
    const FileDescriptor root = operations.openFolder(folder.path());

    try {
        operations.openContainingFolder(root.get(), *RelativePath::parse("link/secret.pdf"), false);
        FAIL() << "a link to another folder was followed";
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error.kind(), FileOperationError::Kind::escapesRoot);
    }
    // A plain folder under the same root is still walked, so the refusal applies only to the link.
    const FileDescriptor inner =
        operations.openContainingFolder(root.get(), *RelativePath::parse("inner/paper.pdf"), false);
    EXPECT_TRUE(operations.exists(inner.get(), "paper.pdf"));
}

TEST_F(FileOperationsTest, WalkingDownCreatesMissingFoldersOnlyWhenAsked)
{
    const FileDescriptor root = operations.openFolder(folder.path());
    const RelativePath path = *RelativePath::parse("a/b/paper.pdf");
    try {
        // Without createMissing, the first missing folder, a, gives ENOENT and nothing is created.
        operations.openContainingFolder(root.get(), path, false);
        FAIL() << "a missing folder was opened";
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error.errorNumber(), ENOENT);
    }
    operations.openContainingFolder(root.get(), path, true);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "a/b"));
}

TEST_F(FileOperationsTest, MovingNeverReplacesAnExistingFile)
{
    writeFiles(folder.path(), {{"a.pdf", "a"}});
    writeFiles(folder.path(), {{"b.pdf", "b"}});
    const FileDescriptor root = operations.openFolder(folder.path());
    try {
        // Both names exist, so renameat2 with RENAME_NOREPLACE answers EEXIST.
        operations.moveNoReplace(root.get(), "a.pdf", root.get(), "b.pdf");
        FAIL() << "the move replaced a file";
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error.errorNumber(), EEXIST);
    }
    // Both files keep their contents, so nothing was replaced or lost.
    EXPECT_EQ(filesBelow(folder.path()), (std::map<std::string, std::string>{{"a.pdf", "a"}, {"b.pdf", "b"}}));
}

// A file system without RENAME_NOREPLACE answers EINVAL; the move then links and unlinks.
TEST_F(FileOperationsTest, WithoutNoReplaceTheMoveLinksAndUnlinksAndStillNeverReplaces)
{
    writeFiles(folder.path(), {{"a.pdf", "a"}});
    writeFiles(folder.path(), {{"b.pdf", "b"}});
    {
        FailingFileOperations noRenameFlag{2, EINVAL};
        const FileDescriptor root = noRenameFlag.openFolder(folder.path());
        // The scope ends this operations object before the file listing is checked.
        noRenameFlag.moveNoReplace(root.get(), "a.pdf", root.get(), "c.pdf");
    }
    EXPECT_EQ(filesBelow(folder.path()), (std::map<std::string, std::string>{{"b.pdf", "b"}, {"c.pdf", "a"}}));

    FailingFileOperations noRenameFlag{2, EINVAL};
    const FileDescriptor root = noRenameFlag.openFolder(folder.path());
    // b.pdf exists, so the move must throw and leave both files as they were, whichever way the
    // move goes.
    EXPECT_THROW(noRenameFlag.moveNoReplace(root.get(), "c.pdf", root.get(), "b.pdf"), FileOperationError);
    EXPECT_EQ(filesBelow(folder.path()), (std::map<std::string, std::string>{{"b.pdf", "b"}, {"c.pdf", "a"}}));
}

TEST_F(FileOperationsTest, AFailedUnlinkAfterTheFallbackLinkLeavesTheFileUnderItsOldNameOnly)
{
    writeFiles(folder.path(), {{"a.pdf", "a"}});
    // Calls: open root, rename (fails: no flag), link, unlink (fails), unlink of the new name.
    struct NoFlagThenFailedUnlink final : SystemFileOperations {
        // Only unlink calls are counted, so the first unlink, of a.pdf, fails and the second, of
        // the new b.pdf, goes through.
        int calls = 0;
        void renameAtNoReplace(int, const std::string&, int, const std::string&) override
        {
            throw FileOperationError(FileOperationError::Kind::systemError, EINVAL);
        }
        void unlinkAt(int directory, const std::string& name) override
        {
            if (++calls == 1)
                throw FileOperationError(FileOperationError::Kind::systemError, EIO);
            SystemFileOperations::unlinkAt(directory, name);
        }
    } operations;
    const FileDescriptor root = operations.openFolder(folder.path());
    EXPECT_THROW(operations.moveNoReplace(root.get(), "a.pdf", root.get(), "b.pdf"), FileOperationError);
    // b.pdf was linked and then removed again, so a.pdf is the only name left.
    EXPECT_EQ(filesBelow(folder.path()), (std::map<std::string, std::string>{{"a.pdf", "a"}}));
}

TEST_F(FileOperationsTest, MakingFoldersCreatesParentsAndFailsOnAFileOfThatName)
{
    operations.makeFolders(folder.path() / "x/y/z");
    // The second call meets only existing folders, and EEXIST is no error.
    operations.makeFolders(folder.path() / "x/y/z");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "x/y/z"));

    writeFiles(folder.path(), {{"file", "content"}});
    // Making "file" gives EEXIST, which is accepted, so the failure comes from opening a plain
    // file as a folder.
    EXPECT_THROW(operations.makeFolders(folder.path() / "file"), FileOperationError);
    // Creating "file/sub" fails here, because "file" is not a folder.
    EXPECT_THROW(operations.makeFolders(folder.path() / "file/sub"), FileOperationError);
    // The failed calls leave the file's content untouched.
    EXPECT_EQ(readFile(folder.path() / "file"), "content");
}

// Results keep these texts, so they are pinned here rather than left to what().
TEST(FileOperationError, DescribesTheSystemErrorOrTheEscape)
{
    EXPECT_EQ(describe(FileOperationError(FileOperationError::Kind::systemError, ENOENT)), "No such file or directory");
    EXPECT_EQ(describe(FileOperationError(FileOperationError::Kind::escapesRoot)), "path escapes its root folder");
}

} // namespace
} // namespace quillbrae
