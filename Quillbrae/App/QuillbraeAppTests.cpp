#include "App/QuillbraeApp.h"

#include "Capture/DesignLabSampleBatch.h"
#include "Capture/DropShelfDesignLabView.h"
#include "Capture/DropShelfStatusController.h"
#include "Capture/DropShelfStore.h"
#include "Capture/WorkbenchNavigationModel.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/SettingsWindow.h"
#include "Research/LocalAnalysisServiceCalls.h"
#include "Resolution/ResolutionScanPasses.h"
#include "Store/StoreContext.h"

#include "AppProcess.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace quillbrae {
namespace {

// Every test starts the app in a home of its own, with no switch set.
class QuillbraeAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        for (const char* name :
             {"QUILLBRAE_LOCAL_ANALYSIS_CLI_ACCEPTANCE", "QUILLBRAE_DROP_SHELF_DESIGN_LAB",
              "QUILLBRAE_WORKBENCH_DESIGN_LAB", "QUILLBRAE_TALVIK_WORKBENCH", "QUILLBRAE_TALVIK_DROP_SHELF"})
            qunsetenv(name);
    }

    void TearDown() override
    {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("QUILLBRAE_TALVIK_WORKBENCH");
        qunsetenv("QUILLBRAE_TALVIK_DROP_SHELF");
    }

    static QString contentName(const MainWindow* window) { return window->centralWidget()->objectName(); }

    // Accepts the message box the code under test shows next, keeping its text.
    static void acceptNextMessageBox(QString& text)
    {
        QTimer::singleShot(0, [&text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            text = box->text();
            box->accept();
        });
    }

    void startAppProcess(QProcess& process, const QString& acceptanceSwitch = {})
    {
        ASSERT_TRUE(testing::startApp(process, home.path(), acceptanceSwitch));
    }

    // A copy of the app that has taken the data folder and opened its store.
    void startFirstCopy(QProcess& process)
    {
        startAppProcess(process);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return QFile::exists(home.filePath("data/Quillbrae/Quillbrae.sqlite-wal")); }, 30000));
    }

    QTemporaryDir home;
    QSettings defaults{home.filePath("settings.ini"), QSettings::IniFormat};
    LocalAnalysisServiceCalls localAnalysis;
    ResolutionScanPasses scanPasses;
    int dropShelfInstalls = 0;
    QuillbraeApp app{defaults, localAnalysis, scanPasses, [this] { ++dropShelfInstalls; }};
};

TEST_F(QuillbraeAppTest, OpensTheStoreAndTheClassicMainWindowAtItsDefaultSize)
{
    ASSERT_TRUE(app.start());
    EXPECT_NE(app.context(), nullptr);
    EXPECT_TRUE(QFile::exists(home.filePath("data/Quillbrae/Quillbrae.sqlite")));
    ASSERT_EQ(app.mainWindows().size(), 1);
    MainWindow* window = app.mainWindows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->size(), QSize(1280, 800));
    // The classic main window stands in for the workbench shell, which the app does not have yet.
    EXPECT_EQ(contentName(window), "RootView");
    EXPECT_EQ(dropShelfInstalls, 1);
}

TEST_F(QuillbraeAppTest, EachNewWindowReadsTheSwitchesAgainAndInstallsTheShelfAgain)
{
    ASSERT_TRUE(app.start());
    qputenv("QUILLBRAE_TALVIK_WORKBENCH", "0");
    MainWindow* classic = app.openMainWindow();
    EXPECT_EQ(contentName(classic), "RootView");
    EXPECT_EQ(dropShelfInstalls, 2) << "the installer itself adds no second item";

    qputenv("QUILLBRAE_TALVIK_DROP_SHELF", "0");
    qputenv("QUILLBRAE_WORKBENCH_DESIGN_LAB", "1");
    MainWindow* lab = app.openMainWindow();
    EXPECT_EQ(contentName(lab), "WorkbenchShellDesignLabView");
    EXPECT_EQ(dropShelfInstalls, 2);
    qunsetenv("QUILLBRAE_WORKBENCH_DESIGN_LAB");
}

TEST_F(QuillbraeAppTest, TheSettingsWindowIsOneWindowOfAtLeast520By480)
{
    ASSERT_TRUE(app.start());
    SettingsWindow* settings = app.openSettingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    EXPECT_EQ(settings->minimumSize(), QSize(520, 480));
    EXPECT_GE(settings->width(), 520);
    EXPECT_GE(settings->height(), 480);
    EXPECT_EQ(app.openSettingsWindow(), settings);
}

TEST_F(QuillbraeAppTest, AStoreThatCannotBeOpenedStopsTheStartWithAMessageAndStaysAsItWas)
{
    ASSERT_TRUE(QDir().mkpath(home.filePath("data/Quillbrae")));
    const QString path = home.filePath("data/Quillbrae/Quillbrae.sqlite");
    const QByteArray notAStore = "these are the user's bytes, not a database";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(notAStore);
    }

    QString shown;
    acceptNextMessageBox(shown);
    EXPECT_FALSE(app.start());
    EXPECT_TRUE(shown.contains("is not a Quillbrae data store")) << shown.toStdString();
    EXPECT_TRUE(app.mainWindows().isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), notAStore);
}

TEST_F(QuillbraeAppTest, WhileAnotherCopyRunsTheAppSaysSoAndLeavesTheStoreAlone)
{
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(startFirstCopy(first));

    QString shown;
    acceptNextMessageBox(shown);
    EXPECT_FALSE(app.start());
    EXPECT_EQ(shown, "Quillbrae is already running.");
    EXPECT_EQ(app.context(), nullptr);
    EXPECT_TRUE(app.mainWindows().isEmpty());

    // A copy that dies loses its lock with it: nothing stale is left to clear by hand.
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGKILL), 0);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_TRUE(app.start());
    EXPECT_NE(app.context(), nullptr);
}

// With the acceptance switch set, a start that cannot go on is the check's failure: one line
// that says so, the status it implies, and no box waiting for a click.
TEST_F(QuillbraeAppTest, UnderTheAcceptanceSwitchAStartThatStopsFailsTheCheck)
{
    ASSERT_TRUE(QDir().mkpath(home.filePath("data/Quillbrae")));
    const QString store = home.filePath("data/Quillbrae/Quillbrae.sqlite");
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database");
    }
    QProcess broken;
    ASSERT_NO_FATAL_FAILURE(startAppProcess(broken, "1"));
    ASSERT_TRUE(broken.waitForFinished(30000));
    const QString line = QString::fromUtf8(broken.readAllStandardOutput());
    EXPECT_TRUE(line.startsWith("QUILLBRAE_ACCEPTANCE: Local analysis failed: Quillbrae can't start because the file \""
                                + store + "\" is not a Quillbrae data store."))
        << line.toStdString();
    EXPECT_EQ(line.count('\n'), 1);
    EXPECT_TRUE(line.endsWith("\n"));
    EXPECT_EQ(broken.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(broken.exitCode(), 1);

    ASSERT_TRUE(QFile::remove(store));
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(startFirstCopy(first));
    QProcess second;
    ASSERT_NO_FATAL_FAILURE(startAppProcess(second, "1"));
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.readAllStandardOutput(),
              "QUILLBRAE_ACCEPTANCE: Local analysis failed: Quillbrae is already running.\n");
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(first.state(), QProcess::Running) << "the first copy goes on";
    first.kill();
    EXPECT_TRUE(first.waitForFinished(10000));
}

TEST_F(QuillbraeAppTest, TheCaptureObjectsAreCreatedOnceAndHandedToTheDropShelf)
{
    EXPECT_FALSE(app.dropShelfStore().batch());
    EXPECT_EQ(app.dropShelfStore().phase(), DropShelfPhase::idle());
    EXPECT_FALSE(app.workbenchNavigation().selectedWorkspace());
    EXPECT_EQ(app.workbenchNavigation().papersDestination(), PapersWorkspaceDestination::newBatch());
    EXPECT_EQ(app.dropShelfStatusController().store(), nullptr);

    qputenv("QUILLBRAE_TALVIK_DROP_SHELF", "0");
    app.installDropShelf();
    EXPECT_EQ(app.dropShelfStatusController().store(), nullptr);

    qunsetenv("QUILLBRAE_TALVIK_DROP_SHELF");
    app.installDropShelf();
    EXPECT_EQ(app.dropShelfStatusController().store(), &app.dropShelfStore());
    EXPECT_EQ(app.dropShelfStatusController().navigation(), &app.workbenchNavigation());
    EXPECT_EQ(dropShelfInstalls, 1);
}

TEST_F(QuillbraeAppTest, TheDropShelfDesignLabShowsTheAppsOneCaptureStore)
{
    qputenv("QUILLBRAE_DROP_SHELF_DESIGN_LAB", "1");
    ASSERT_TRUE(app.start());
    qunsetenv("QUILLBRAE_DROP_SHELF_DESIGN_LAB");

    auto* lab = qobject_cast<DropShelfDesignLabView*>(app.mainWindows().first()->centralWidget());
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(lab->displayedBatch(), designLabSampleBatch());
    app.dropShelfStore().capture({QUrl("https://example.org/table.csv")}, CaptureIntake::drop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.dropShelfStore().batch().has_value(); }));
    EXPECT_EQ(lab->displayedBatch(), *app.dropShelfStore().batch());
}

TEST_F(QuillbraeAppTest, TheFileMenuReachesTheDropShelfUnlessItIsSwitchedOff)
{
    const auto offersShelf = [](MainWindow* window) {
        for (auto* action : window->menuBar()->findChild<QMenu*>()->actions())
            if (action->text() == "Drop Shelf")
                return true;
        return false;
    };
    ASSERT_TRUE(app.start());
    EXPECT_TRUE(offersShelf(app.mainWindows().first()));

    qputenv("QUILLBRAE_TALVIK_DROP_SHELF", "0");
    EXPECT_FALSE(offersShelf(app.openMainWindow()));
}

} // namespace
} // namespace quillbrae
