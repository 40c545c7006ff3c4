#include "LibraryFiles/RenameSheet.h"

#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Store/ObjectStore.h"

#include "QStringPrinting.h"
#include "RenameTesting.h"
#include "TemporaryAppStore.h"

#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace quillbrae {
namespace {

using testing::FileTree;

// A rename killed outright between its first and second move: when the app starts again, the
// batch still offers the undo, and the undo puts back the one file that moved and leaves the
// others, which never moved, as they are.
TEST(RenameCutShort, ARenameKilledBetweenMovesCanBeUndoneAfterARestart)
{
    testing::RenameBatch fixture;
    fixture.addRoot("papers");
    fixture.addFile(0, "a.pdf", testing::deepLearning);
    fixture.addFile(0, "b.pdf", testing::speech);
    fixture.addFile(0, "c.pdf", testing::graphs);
    fixture.context().save();
    const FileTree before = fixture.filesOf(0);
    const QString storePath = fixture.app().store().databasePath();

    QProcess renaming;
    renaming.start(qEnvironmentVariable("QUILLBRAE_RENAME_KILLED_BETWEEN_MOVES"),
                   {storePath, QString::fromStdString(fixture.pendingFolder().string())});
    ASSERT_TRUE(renaming.waitForStarted());
    ASSERT_TRUE(renaming.canReadLine() || renaming.waitForReadyRead(30000)) << renaming.readAllStandardError().data();
    ASSERT_EQ(renaming.readLine().trimmed(), "moved");
    ASSERT_EQ(::kill(pid_t(renaming.processId()), SIGKILL), 0);
    ASSERT_TRUE(renaming.waitForFinished(10000));
    ASSERT_EQ(renaming.exitStatus(), QProcess::CrashExit);

    const FileTree cutShort = fixture.filesOf(0);
    ASSERT_EQ(cutShort.size(), 3u);
    int moved = 0;
    for (const auto& [name, content] : cutShort)
        moved += name != content;
    ASSERT_EQ(moved, 1) << "one file moved before the process was killed";

    // The app starts again: a store opened anew, the sheet over the batch as the inventory shows it.
    ObjectStore restarted(storePath, sharedSchema());
    StoreContext context(restarted);
    const std::shared_ptr<BatchEntity> batch = context.fetchAll<BatchEntity>().at(0);
    testing::TemporaryDirectory settingsFolder;
    QSettings defaults(QString::fromStdString((settingsFolder / "settings.ini").string()), QSettings::IniFormat);
    const AppSettings settings(defaults);
    SystemFileOperations operations;
    RenameCoordinator coordinator(operations, fixture.pendingFolder());
    RenameSheet sheet(batch, settings, context, coordinator);
    sheet.show();
    auto* undo = sheet.findChild<QPushButton*>("undo");
    ASSERT_TRUE(undo->isVisibleTo(&sheet)) << "the restarted app offers the undo";
    QSignalSpy undone(&sheet, &RenameSheet::undoFinished);

    QTest::mouseClick(undo, Qt::LeftButton);

    ASSERT_TRUE(undone.count() == 1 || undone.wait(20000));
    EXPECT_EQ(undone.at(0).at(0).toLongLong(), 1);
    EXPECT_EQ(fixture.filesOf(0), before);
    EXPECT_FALSE(undo->isVisibleTo(&sheet));
    StoreContext reader(restarted);
    const std::shared_ptr<BatchEntity> stored = reader.fetchAll<BatchEntity>().at(0);
    EXPECT_TRUE(stored->renameJournalData().isEmpty());
    for (const auto& document : stored->documents())
        EXPECT_TRUE(before.contains(document->relativePath().toStdString())) << document->relativePath().toStdString();
}

} // namespace
} // namespace quillbrae
