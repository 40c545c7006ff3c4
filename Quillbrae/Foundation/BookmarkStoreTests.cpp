/*
 * Tests BookmarkStore with an INI settings file and a "Library" folder side by side in one
 * temporary directory. Reading the raw file before and after a call shows when the store was left
 * untouched. The fixture writes stored values through its own QSettings instance, and each test
 * opens a separate instance for the store, so everything read or written passes through the file.
 * The cases cover nothing stored, unreadable values, fresh and stale bookmarks with and without a
 * folder at the path, and resolveBookmarkData, which never writes.
 */
#include "Foundation/BookmarkStore.h"

#include "Foundation/BookmarkRecord.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quillbrae {
namespace {

// A settings file and a library folder "Library", both in one temporary folder.
class BookmarkStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root_.mkdir("Library")); }

    QString settingsPath() const { return root_.filePath("settings.ini"); }
    QString library() const { return root_.filePath("Library"); }
    QUrl libraryURL() const { return QUrl::fromLocalFile(library()); }

    std::unique_ptr<QSettings> openSettings() const
    {
        // Each call gives a fresh instance over the same file; resetting it before the file is
        // read again lets its writes reach the disk.
        return std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
    }

    void storeLibraryBookmark(const QVariant& value) const
    {
        // A local instance, written back when it goes out of scope, so the value is on disk before
        // the store's instance opens the file.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue("defaultLibraryBookmark", value);
    }

    QByteArray settingsFile() const
    {
        QFile file(settingsPath());
        // Gives an empty array when the file does not exist, so before-and-after comparisons still
        // work.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Puts a new folder at the library's path while the old one still exists elsewhere.
    void replaceLibrary()
    {
        // Creating "New" first keeps the old folder alive while "New" gets its inode, so the
        // folder now at the library's path cannot match the recorded identity.
        ASSERT_TRUE(root_.mkdir("New") && root_.rename("Library", "Old") && root_.rename("New", "Library"));
    }

    QTemporaryDir folder_;
    // Declared after folder_, so the temporary directory already exists when root_ is built from
    // its path.
    QDir root_{folder_.path()};
};

TEST_F(BookmarkStoreTest, WithNothingStoredThereIsNoLibraryFolderAndNothingIsWritten)
{
    auto settings = openSettings();
    EXPECT_FALSE(BookmarkStore(*settings).resolveLibraryFolder());
    settings->sync();
    // With no value stored, the store writes nothing, so no settings file is ever created.
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

TEST_F(BookmarkStoreTest, UnreadableStoredValuesGiveNoLibraryFolderAndStayStored)
{
    // The string value fails the type check before any resolving, and the garbage bytes fail
    // inside resolve. Both leave the file byte for byte as it was.
    for (const QVariant& value : {QVariant(QByteArray("garbage")), QVariant(QString("/home/a/Library"))}) {
        SCOPED_TRACE(value.toString().toStdString());
        storeLibraryBookmark(value);
        const QByteArray before = settingsFile();

        auto settings = openSettings();
        EXPECT_FALSE(BookmarkStore(*settings).resolveLibraryFolder());
        settings.reset();
        EXPECT_EQ(settingsFile(), before);
    }
}

// A fresh bookmark, and a stale one that cannot be made anew because nothing is at its path, are
// both returned exactly as stored, and the store is not written.
TEST_F(BookmarkStoreTest, ABookmarkThatNeedsNoOrAllowsNoRefreshIsReturnedAsStored)
{
    for (const bool moveLibraryAway : {false, true}) {
        SCOPED_TRACE(moveLibraryAway ? "library moved away" : "library in place");
        const QByteArray bookmark = BookmarkRecord::make(library());
        storeLibraryBookmark(bookmark);
        if (moveLibraryAway) {
            // After this rename nothing stands at the library's path, so the bookmark is stale and
            // make fails, and the stored bytes come back unchanged.
            ASSERT_TRUE(root_.rename("Library", "Moved"));
        }
        const QByteArray before = settingsFile();

        auto settings = openSettings();
        const auto folder = BookmarkStore(*settings).resolveLibraryFolder();
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->url, libraryURL());
        EXPECT_EQ(folder->bookmark, bookmark);
        settings.reset();
        EXPECT_EQ(settingsFile(), before);
    }
}

TEST_F(BookmarkStoreTest, AStaleBookmarkOfAReachablePathIsMadeAnewAndStored)
{
    const QByteArray old = BookmarkRecord::make(library());
    storeLibraryBookmark(old);
    replaceLibrary();

    auto settings = openSettings();
    const auto folder = BookmarkStore(*settings).resolveLibraryFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->url, libraryURL());
    // The refreshed record holds the new folder's inode, so it differs from the old bytes and
    // resolves as fresh.
    EXPECT_NE(folder->bookmark, old);
    EXPECT_FALSE(BookmarkRecord::resolve(folder->bookmark).isStale);

    settings.reset();
    // A new instance reads the file, which shows the refreshed bytes were written to disk and not
    // only held in memory.
    EXPECT_EQ(openSettings()->value("defaultLibraryBookmark").toByteArray(), folder->bookmark);
}

TEST_F(BookmarkStoreTest, BookmarkDataResolvesOnlyWhileTheSameFolderIsThere)
{
    auto settings = openSettings();
    const BookmarkStore store(*settings);
    const QByteArray bookmark = BookmarkRecord::make(library());
    EXPECT_EQ(store.resolveBookmarkData(bookmark), libraryURL());

    replaceLibrary();
    try {
        store.resolveBookmarkData(bookmark);
        FAIL() << "a stale bookmark resolved";
    } catch (const BookmarkError& error) {
        EXPECT_EQ(error.kind(), BookmarkError::Kind::stale);
    }
    // Bytes that are not a record surface as BookmarkRecordError, not as BookmarkError.
    EXPECT_THROW(store.resolveBookmarkData("garbage"), BookmarkRecordError);

    // Resolving never stores anything, not even a refreshed bookmark.
    settings->sync();
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

} // namespace
} // namespace quillbrae
