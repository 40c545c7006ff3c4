#include "App/SharedSchema.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Store/ObjectStore.h"
#include "Store/PayloadFiles.h"
#include "Store/StoreContext.h"

#include "Platform/SHA256Hasher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace quillbrae {
namespace {

// Every payload file name the store's rows hold, read straight from the tables.
QSet<QString> namedPayloadFiles(SQLiteConnection& connection)
{
    QSet<QString> names;
    SQLiteStatement columns =
        connection.prepare("SELECT t.name, c.name FROM sqlite_schema AS t, pragma_table_info(t.name) AS c "
                           "WHERE t.type = 'table' AND c.name LIKE '%File'");
    while (columns.step()) {
        SQLiteStatement values = connection.prepare("SELECT \"" + columns.columnText(1).toStdString() + "\" FROM \""
                                                    + columns.columnText(0).toStdString() + "\"");
        while (values.step()) {
            if (!values.isNull(0))
                names.insert(values.columnText(0));
        }
    }
    return names;
}

// A process that saves in a loop is killed outright, again and again, at a random moment of its
// saves. Whatever it committed must be there whole when the store is opened again, and nothing it
// wrote for a save that never committed, or meant to remove after one that did, may be left.
TEST(StoreCrash, SavesKilledTwentyTimesLoseNothingCommittedAndLeaveNoStrayFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Quillbrae.sqlite");
    QStringList reported;
    for (int kill = 0; kill < 20; ++kill) {
        QProcess saver;
        saver.start(qEnvironmentVariable("QUILLBRAE_STORE_SAVE_LOOP"), {path});
        ASSERT_TRUE(saver.waitForStarted());
        const int savesToSee = 1 + int(QRandomGenerator::global()->bounded(3));
        for (int seen = 0; seen < savesToSee;) {
            ASSERT_TRUE(saver.canReadLine() || saver.waitForReadyRead(30000)) << saver.readAllStandardError().data();
            while (seen < savesToSee && saver.canReadLine()) {
                reported.append(QString::fromUtf8(saver.readLine()).trimmed());
                ++seen;
            }
        }
        QThread::usleep(QRandomGenerator::global()->bounded(20000));
        ASSERT_EQ(::kill(pid_t(saver.processId()), SIGKILL), 0);
        ASSERT_TRUE(saver.waitForFinished(10000));
        ASSERT_EQ(saver.exitStatus(), QProcess::CrashExit) << "the loop ended before it was killed";
        // Saves that committed after the last line the test read still count.
        while (saver.canReadLine())
            reported.append(QString::fromUtf8(saver.readLine()).trimmed());

        ObjectStore store(path, sharedSchema());
        StoreContext context(store);
        QSet<QString> stored;
        for (const auto& batch : context.fetchAll<BatchEntity>()) {
            stored.insert(batch->id().toString(QUuid::WithoutBraces));
            ASSERT_EQ(batch->documents().size(), 1u);
            const QByteArray archive = batch->sourceBookmarkArchive();
            EXPECT_EQ(SHA256Hasher::hash(std::string_view(archive.constData(), std::size_t(archive.size()))),
                      batch->documents()[0]->sha256().toStdString())
                << "kill " << kill;
        }
        for (const QString& id : reported)
            EXPECT_TRUE(stored.contains(id)) << "kill " << kill << ": batch " << id.toStdString() << " was lost";
        const QSet<QString> named = namedPayloadFiles(store.connection());
        int unnamed = 0;
        for (const QString& file :
             QDir(store.payloadFiles().folderPath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            unnamed += named.contains(file) ? 0 : 1;
        EXPECT_EQ(unnamed, 0) << "kill " << kill << ": files that no row names";
        for (const QString& file : named)
            EXPECT_TRUE(QFile::exists(store.payloadFiles().folderPath() + '/' + file)) << "kill " << kill;
    }
}

} // namespace
} // namespace quillbrae
