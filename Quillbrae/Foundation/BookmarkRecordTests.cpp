/*
 * Tests BookmarkRecord against real folders in temporary directories. A record keeps resolving to
 * its path while its staleness follows what happens to the folder. Links are recorded by their
 * cleaned path but judged by their target. Unreachable paths cannot be recorded, malformed bytes
 * are refused with the expected error kind, and access starts only on reachable paths. The
 * table-driven tests loop over constant case arrays, and SCOPED_TRACE makes each failure name its
 * case.
 */
#include "Foundation/BookmarkRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace quillbrae {
namespace {

bool makeFile(const QString& path)
{
    QFile file(path);
    // NewOnly makes the open fail when the path already exists, so the helper never overwrites
    // anything; success also needs the single byte to be written.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write("x") == 1;
}

// What happens at the bookmarked path after the record was made. Replacements are created before
// the original leaves, so the new object cannot get the original's inode number.
struct ChangeCase {
    const char* name;
    std::function<bool(QDir&)> change;
    bool isStale;
};

// Adding a file inside changes the folder's contents but not its device or inode, so it stays
// fresh; every case that moves, deletes or replaces the folder is stale.
const ChangeCase kChangeCases[] = {
    {"untouched", [](QDir&) { return true; }, false},
    {"a file added inside", [](QDir& root) { return makeFile(root.filePath("target/new.pdf")); }, false},
    {"moved away", [](QDir& root) { return root.rename("target", "moved"); }, true},
    {"deleted", [](QDir& root) { return QDir(root.filePath("target")).removeRecursively(); }, true},
    {"replaced by another folder",
     [](QDir& root) { return root.mkdir("other") && root.rename("target", "old") && root.rename("other", "target"); },
     true},
    {"replaced by a file",
     [](QDir& root) {
         return makeFile(root.filePath("other")) && root.rename("target", "old") && root.rename("other", "target");
     },
     true},
};

TEST(BookmarkRecord, ResolvesToTheRecordedPathAndTellsWhetherTheSameFolderIsStillThere)
{
    for (const auto& c : kChangeCases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new temporary folder, so every change starts from an untouched
        // "target".
        QTemporaryDir folder;
        QDir root(folder.path());
        ASSERT_TRUE(root.mkdir("target"));
        const QString target = root.filePath("target");
        const QByteArray bookmark = BookmarkRecord::make(target);

        ASSERT_TRUE(c.change(root));
        const BookmarkRecord::Resolved resolved = BookmarkRecord::resolve(bookmark);
        // The path is compared in the stale cases too: resolve returns the recorded path whatever
        // now stands there.
        EXPECT_EQ(resolved.path, target);
        EXPECT_EQ(resolved.isStale, c.isStale);
    }
}

TEST(BookmarkRecord, RecordsTheAbsoluteCleanPathOfWhatALinkPointsTo)
{
    QTemporaryDir folder;
    QDir root(folder.path());
    ASSERT_TRUE(root.mkdir("first") && root.mkdir("second"));
    ASSERT_TRUE(QFile::link(root.filePath("first"), root.filePath("link")));

    // The input cleans to ".../link". The record keeps that path, but its identity is that of the
    // folder "first".
    const QByteArray bookmark = BookmarkRecord::make(root.filePath("first/../link/"));
    EXPECT_EQ(BookmarkRecord::resolve(bookmark).path, root.filePath("link"));
    EXPECT_FALSE(BookmarkRecord::resolve(bookmark).isStale);

    // The link now leads to another folder: the bookmarked folder is not there any more.
    ASSERT_TRUE(QFile::remove(root.filePath("link")));
    ASSERT_TRUE(QFile::link(root.filePath("second"), root.filePath("link")));
    EXPECT_TRUE(BookmarkRecord::resolve(bookmark).isStale);
}

TEST(BookmarkRecord, CannotBeMadeForAPathThatIsNotThere)
{
    QTemporaryDir folder;
    try {
        BookmarkRecord::make(folder.filePath("missing"));
        FAIL() << "made a bookmark of nothing";
    } catch (const BookmarkRecordError& error) {
        EXPECT_EQ(error.kind(), BookmarkRecordError::Kind::unreachable);
        // The errno from the failed stat reaches the caller through errorNumber.
        EXPECT_EQ(error.errorNumber(), ENOENT);
    }
}

struct UnreadableCase {
    QByteArray bytes;
    BookmarkRecordError::Kind kind;
};

// Each entry stops at a different check in resolve. Empty and non-JSON bytes fail at parsing, the
// array at the object test, and the string version at its type test. Version 2 fails at the
// version check. Missing, numeric or negative device and inode fields fail in decimalField. The
// relative path and the escaped NUL fail at the path check, and the unterminated last object fails
// at parsing again.
const UnreadableCase kUnreadableCases[] = {
    {"", BookmarkRecordError::Kind::notABookmark},
    {"not a bookmark", BookmarkRecordError::Kind::notABookmark},
    {QByteArray("\x00\xff\xfe\x80 binary", 12), BookmarkRecordError::Kind::notABookmark},
    {"[1,2,3]", BookmarkRecordError::Kind::notABookmark},
    {"{}", BookmarkRecordError::Kind::notABookmark},
    {R"({"format":"other","version":1,"path":"/tmp","device":"1","inode":"2"})",
     BookmarkRecordError::Kind::notABookmark},
    {R"({"format":"quillbrae-bookmark","version":"1","path":"/tmp","device":"1","inode":"2"})",
     BookmarkRecordError::Kind::notABookmark},
    {R"({"format":"quillbrae-bookmark","version":2,"path":"/tmp","device":"1","inode":"2"})",
     BookmarkRecordError::Kind::unsupportedVersion},
    {R"({"format":"quillbrae-bookmark","version":1,"path":"/tmp","device":"1"})",
     BookmarkRecordError::Kind::notABookmark},
    {R"({"format":"quillbrae-bookmark","version":1,"path":"/tmp","device":"1","inode":2})",
     BookmarkRecordError::Kind::notABookmark},
    {R"({"format":"quillbrae-bookmark","version":1,"path":"/tmp","device":"-1","inode":"2"})",
     BookmarkRecordError::Kind::notABookmark},
    {R"({"format":"quillbrae-bookmark","version":1,"path":"tmp","device":"1","inode":"2"})",
     BookmarkRecordError::Kind::notABookmark},
    {R"({"format":"quillbrae-bookmark","version":1,"path":"/tmp\u0000/x","device":"1","inode":"2"})",
     BookmarkRecordError::Kind::notABookmark},
    {R"({"format":"quillbrae-bookmark","version":1,"path":"/tmp","device":"1","inode":"2")",
     BookmarkRecordError::Kind::notABookmark},
};

TEST(BookmarkRecord, BytesThatAreNoRecordAreRefusedWithTheirKind)
{
    for (const auto& c : kUnreadableCases) {
        SCOPED_TRACE(c.bytes.toStdString());
        try {
            BookmarkRecord::resolve(c.bytes);
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining cases.
            ADD_FAILURE() << "resolved";
        } catch (const BookmarkRecordError& error) {
            EXPECT_EQ(error.kind(), c.kind);
        }
    }
}

TEST(BookmarkRecord, AccessStartsOnlyWhereThePathIsReachable)
{
    QTemporaryDir folder;
    EXPECT_TRUE(BookmarkRecord::startAccessing(folder.path()));
    BookmarkRecord::stopAccessing(folder.path());
    EXPECT_FALSE(BookmarkRecord::startAccessing(folder.filePath("missing")));
}

} // namespace
} // namespace quillbrae
