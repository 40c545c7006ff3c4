/*
 * Checks how ObjectStore opens a file. A new store goes under XDG_DATA_HOME with private
 * permissions, write-ahead logging, enforced foreign keys and a schema version. An empty file
 * becomes a store, while other files, folders and links are refused with no byte or file changed.
 * Two processes creating it at once both open it, and opening removes only payload files that no
 * row names. The helpers read permissions and contents through POSIX and QFile and report the path
 * when they fail.
 */
#include "Store/ObjectStore.h"

#include "Foundation/BatchEntity.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreContext.h"

#include "BatchStoreSchema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quillbrae {
namespace {

// Masks st_mode with 07777, dropping the file-type bits, so 0600 and 0700 compare directly.
mode_t permissionsOf(const QString& path)
{
    struct stat status { };
    EXPECT_EQ(::stat(path.toUtf8().constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// On a failed open the expectation fails and the contents come back empty.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// ASSERT in a void helper returns only from the helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(ObjectStore, AFirstLaunchCreatesAnEmptyPrivateStore)
{
    QTemporaryDir home;
    // defaultLocation() then resolves under the temporary folder instead of the user's data
    // folder.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString path = ObjectStore::defaultLocation();
    EXPECT_EQ(path, home.path() + "/Quillbrae/Quillbrae.sqlite");

    ObjectStore store(path, batchStoreSchema());
    StoreContext context(store);
    EXPECT_TRUE(context.fetchAll<BatchEntity>().empty());
    EXPECT_TRUE(context.fetchAll<DocumentEntity>().empty());

    // The folders 0700 and the database and its write-ahead file 0600: only the owner can reach
    // them.
    EXPECT_EQ(permissionsOf(home.path() + "/Quillbrae"), 0700u);
    EXPECT_EQ(permissionsOf(path), 0600u);
    EXPECT_EQ(permissionsOf(path + "-wal"), 0600u);
    EXPECT_EQ(permissionsOf(path + "-payloads"), 0700u);

    SQLiteStatement journal = store.connection().prepare("PRAGMA journal_mode");
    ASSERT_TRUE(journal.step());
    EXPECT_EQ(journal.columnText(0), "wal");
    SQLiteStatement foreignKeys = store.connection().prepare("PRAGMA foreign_keys");
    ASSERT_TRUE(foreignKeys.step());
    EXPECT_EQ(foreignKeys.columnInt64(0), 1);
    // The store records its schema version in this table, which the refusal cases below change.
    SQLiteStatement version = store.connection().prepare("SELECT \"value\" FROM \"StoreMetadata\" WHERE \"key\" = ?");
    version.bindText(1, "schemaVersion");
    ASSERT_TRUE(version.step());
    EXPECT_EQ(version.columnText(0), "1.0.0");
    qunsetenv("XDG_DATA_HOME");
}

TEST(ObjectStore, AnEmptyFileBecomesAStore)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Quillbrae.sqlite");
    // An empty QByteArray creates a file of zero bytes, which the store must take as new.
    writeFile(path, {});
    {
        ObjectStore store(path, batchStoreSchema());
        StoreContext context(store);
        context.insert(std::make_shared<BatchEntity>("B", "", ""));
        context.save();
    }
    ObjectStore reopened(path, batchStoreSchema());
    StoreContext context(reopened);
    EXPECT_EQ(context.fetchAll<BatchEntity>().size(), 1u);
}

struct ForeignFileCase {
    const char* name;
    std::function<void(const QString& path)> make;
    ObjectStoreError::Kind expectedKind;
    QString expectedFoundVersion;
};

TEST(ObjectStore, RefusesAFileOfAnotherKindAndLeavesItByteIdentical)
{
    using Kind = ObjectStoreError::Kind;
    // Files that are not SQLite give notAStore; SQLite files the store does not recognise give
    // schemaMismatch, with the version found, or empty when there is no version row.
    const ForeignFileCase cases[] = {
        {"plain text", [](const QString& path) { writeFile(path, QByteArray("not a database\n").repeated(500)); },
         Kind::notAStore, ""},
        {"truncated SQLite header", [](const QString& path) { writeFile(path, "SQLite format 3"); }, Kind::notAStore,
         ""},
        {"another program's database",
         [](const QString& path) {
             writeFile(path, {});
             SQLiteConnection other(path, SQLiteConnection::Mode::readWrite);
             other.execute("CREATE TABLE notes (body TEXT)");
             SQLiteStatement insert = other.prepare("INSERT INTO notes (body) VALUES (?)");
             insert.bindText(1, "keep me");
             insert.step();
         },
         Kind::schemaMismatch, ""},
        {"a store of another version",
         [](const QString& path) {
             // A real store whose version row is then changed to one this build does not know.
             ObjectStore store(path, batchStoreSchema());
             SQLiteStatement update =
                 store.connection().prepare("UPDATE \"StoreMetadata\" SET \"value\" = ? WHERE \"key\" = ?");
             update.bindText(1, "2.0.0");
             update.bindText(2, "schemaVersion");
             update.step();
         },
         Kind::schemaMismatch, "2.0.0"},
        {"a store with other entity types",
         [](const QString& path) {
             // The same version but only one entity type, so the version matches and the tables do
             // not.
             ObjectStore store(path, {"1.0.0", {&BatchEntity::mapping()}});
         },
         Kind::schemaMismatch, "1.0.0"},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString path = folder.filePath("Quillbrae.sqlite");
        c.make(path);
        // Contents and the folder listing are taken first, to prove no byte changes and no side
        // file is left.
        const QByteArray before = contentsOf(path);
        const QStringList namesBefore =
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        try {
            ObjectStore store(path, batchStoreSchema());
            ADD_FAILURE() << c.name << ": opened";
        } catch (const ObjectStoreError& error) {
            EXPECT_EQ(error.kind(), c.expectedKind) << c.name;
            EXPECT_EQ(error.details().foundVersion, c.expectedFoundVersion) << c.name;
            EXPECT_EQ(error.details().path, path) << c.name;
        }
        EXPECT_EQ(contentsOf(path), before) << c.name;
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), namesBefore)
            << c.name;
    }
}

TEST(ObjectStore, RefusesAFolderOrALinkInPlaceOfTheFile)
{
    QTemporaryDir folder;
    // A folder and a symbolic link each stand where the database file would be.
    const QString directory = folder.filePath("directory.sqlite");
    ASSERT_TRUE(QDir().mkdir(directory));
    const QString link = folder.filePath("link.sqlite");
    writeFile(folder.filePath("target.sqlite"), {});
    ASSERT_TRUE(QFile::link(folder.filePath("target.sqlite"), link));

    for (const QString& path : {directory, link}) {
        try {
            ObjectStore store(path, batchStoreSchema());
            ADD_FAILURE() << path.toStdString() << ": opened";
        } catch (const ObjectStoreError& error) {
            EXPECT_EQ(error.kind(), ObjectStoreError::Kind::cannotOpen) << path.toStdString();
        }
    }
    // The link's target is left empty: nothing was written through the link.
    EXPECT_EQ(contentsOf(folder.filePath("target.sqlite")), QByteArray());
}

// Two processes that find no store start at the same instant: each must open the one store, the
// second waiting for the first to set it up, and neither may refuse it as another schema.
TEST(ObjectStore, TwoProcessesCreatingTheStoreAtOnceBothOpenIt)
{
    // Exit codes: 0 opened, 1 plus the error kind for an ObjectStoreError, 100 for anything else.
    constexpr int kRounds = 20;
    constexpr int kOpened = 0;
    constexpr int kOtherFailure = 100;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QTemporaryDir home;
        const QString path = home.filePath("Quillbrae/Quillbrae.sqlite");
        int gate[2];
        // A start gate: each child blocks in read() until every write end is closed, and then
        // read() returns at once, so both start together; each child closes its copy first or the
        // gate would never open.
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> openers;
        for (int process = 0; process < 2; ++process) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(gate[1]);
                char none = 0;
                // Both go when the parent closes its end.
                (void)::read(gate[0], &none, 1);
                // _exit leaves the child without running the test framework's exit handlers, which
                // belong to the parent.
                try {
                    ObjectStore store(path, batchStoreSchema());
                    StoreContext(store).fetchAll<BatchEntity>();
                    ::_exit(kOpened);
                } catch (const ObjectStoreError& error) {
                    ::_exit(1 + static_cast<int>(error.kind()));
                } catch (...) {
                    ::_exit(kOtherFailure);
                }
            }
            openers.push_back(child);
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (const pid_t child : openers) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), kOpened)
                << "1 + the ObjectStoreError kind (" << 1 + static_cast<int>(ObjectStoreError::Kind::schemaMismatch)
                << " is schemaMismatch), or " << kOtherFailure;
        }
        // After both, the store opens again and holds nothing: neither process wrote rows.
        ObjectStore store(path, batchStoreSchema());
        EXPECT_TRUE(StoreContext(store).fetchAll<BatchEntity>().empty());
    }
}

// Left by a process that died during a save: written before a commit that never came, or
// replaced by a commit that came but was not followed by the removal.
TEST(ObjectStore, OpeningRemovesPayloadFilesThatNoRowNamesAndNothingElse)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Quillbrae.sqlite");
    const QString payloads = path + "-payloads";
    QString named;
    {
        ObjectStore store(path, batchStoreSchema());
        StoreContext context(store);
        // A value large enough that the store writes it to the payload folder, as `named` shows.
        context.insert(std::make_shared<BatchEntity>("Kept", QByteArray(200 * 1024, 'k'), ""));
        context.save();
        // value(0) is empty when no payload file was written, which the next line catches.
        named = QDir(payloads).entryList(QDir::Files).value(0);
    }
    ASSERT_FALSE(named.isEmpty());

    const QString orphan = "0b7e6a52-3c1d-4f4e-9a0f-5d2b8c7e1a90-sourceBookmarkArchive-00c0ffee00c0ffee";
    const QString orphanedLink = "1b7e6a52-3c1d-4f4e-9a0f-5d2b8c7e1a90-sampleText-00c0ffee00c0ffee";
    const QString orphanedFolder = "2b7e6a52-3c1d-4f4e-9a0f-5d2b8c7e1a90-sampleText-00c0ffee00c0ffee";
    // Only this regular file in the payload folder is expected to go; notes.txt, the link, the
    // folder and the file of the same name beside the database all stay.
    writeFile(payloads + '/' + orphan, "half a value");
    writeFile(payloads + "/notes.txt", "not written by the store");
    writeFile(folder.filePath("outside"), "the user's");
    // The link points outside the payload folder: the file it points at must stay unchanged.
    ASSERT_TRUE(QFile::link(folder.filePath("outside"), payloads + '/' + orphanedLink));
    ASSERT_TRUE(QDir().mkdir(payloads + '/' + orphanedFolder));
    writeFile(folder.filePath(orphan), "beside the database, not in the payload folder");

    ObjectStore store(path, batchStoreSchema());
    StoreContext context(store);
    std::set<std::string> left;
    for (const QString& name :
         QDir(payloads).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        left.insert(name.toStdString());
    EXPECT_EQ(left,
              (std::set<std::string>{named.toStdString(), orphanedLink.toStdString(), orphanedFolder.toStdString(),
                                     "notes.txt"}));
    EXPECT_EQ(contentsOf(folder.filePath("outside")), "the user's");
    EXPECT_TRUE(QFile::exists(folder.filePath(orphan)));
    // The payload that a row names still reads back in full.
    EXPECT_EQ(context.fetchAll<BatchEntity>().at(0)->sourceBookmarkArchive(), QByteArray(200 * 1024, 'k'));
}

} // namespace
} // namespace quillbrae
