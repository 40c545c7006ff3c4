/*
 * Tests QuillbraeApp in this process, and in child processes where a second running copy or the
 * acceptance line is needed. Each test gets a fixture with a temporary home, an INI settings file,
 * local analysis calls, scan passes and an app whose drop shelf installer only counts its calls.
 * Tests start the app, look at each main window's central widget and drive the workbench rail.
 * Switches are environment variables that each openMainWindow reads afresh, so a test sets them
 * between openings. The store, navigation, route review and drop shelf objects belong to the app,
 * so the tests check them through its accessors across windows and workspaces.
 */
#include "App/QuillbraeApp.h"

#include "Capture/CaptureRouteReviewModel.h"
#include "Capture/CaptureRouteReviewView.h"
#include "Capture/DesignLabSampleBatch.h"
#include "Capture/DropShelfDesignLabView.h"
#include "Capture/DropShelfStatusController.h"
#include "Capture/DropShelfStatusDropView.h"
#include "Capture/DropShelfStore.h"
#include "Capture/FilesMediaWorkspaceView.h"
#include "DataWorkbench/DataVisualizeWorkspaceView.h"
#include "Foundation/AppSettings.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/RootView.h"
#include "MainWindow/SettingsWindow.h"
#include "Research/LocalAnalysisServiceCalls.h"
#include "Resolution/ResolutionScanPasses.h"
#include "Store/StoreContext.h"
#include "WorkbenchNavigation/WorkbenchNavigationModel.h"
#include "WorkbenchShell/WorkbenchEntryButton.h"
#include "WorkbenchShell/WorkbenchLaunchView.h"
#include "WorkbenchShell/WorkbenchShellDesignLabView.h"
#include "WorkbenchShell/WorkbenchShellView.h"
#include "WorkbenchShell/WorkbenchWorkspaceRail.h"

#include "AppProcess.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSystemTrayIcon>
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
    // Runs after the members, the app included, are built. The store is opened only by start(), so
    // setting XDG_DATA_HOME here still decides that it lands in data/Quillbrae under the temporary
    // home. Every switch is cleared, so neither the shell nor an earlier test can leak one in.
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        for (const char* name :
             {"QUILLBRAE_LOCAL_ANALYSIS_CLI_ACCEPTANCE", "QUILLBRAE_DROP_SHELF_DESIGN_LAB",
              "QUILLBRAE_WORKBENCH_DESIGN_LAB", "QUILLBRAE_TALVIK_WORKBENCH", "QUILLBRAE_TALVIK_DROP_SHELF"})
            qunsetenv(name);
    }

    // The design-lab and acceptance switches are left to the tests that set them; SetUp clears
    // them all again anyway.
    void TearDown() override
    {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("QUILLBRAE_TALVIK_WORKBENCH");
        qunsetenv("QUILLBRAE_TALVIK_DROP_SHELF");
    }

    // The object name of the central widget, compared below with a class name such as "RootView".
    static QString contentName(const MainWindow* window) { return window->centralWidget()->objectName(); }

    // Accepts the message box the code under test shows next, keeping its text.
    static void acceptNextMessageBox(QString& text)
    {
        // The box is shown modally inside start(), which blocks. A zero timer runs from inside
        // that modal loop, so by then the box is the active modal widget. A failed ASSERT here
        // leaves only this lambda.
        QTimer::singleShot(0, [&text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            text = box->text();
            box->accept();
        });
    }

    void startAppProcess(QProcess& process, const QString& acceptanceSwitch = {})
    {
        // The switch value is passed to the child; an empty value leaves the acceptance check off.
        ASSERT_TRUE(testing::startApp(process, home.path(), acceptanceSwitch));
    }

    // A copy of the app that has taken the data folder and opened its store.
    void startFirstCopy(QProcess& process)
    {
        startAppProcess(process);
        // The "-wal" file is SQLite's write-ahead log, present once the child has the store open.
        // Its presence shows the first copy holds the data folder, waiting up to 30 seconds.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return QFile::exists(home.filePath("data/Quillbrae/Quillbrae.sqlite-wal")); }, 30000));
    }

    // Declared first: the settings file path below is taken from it.
    QTemporaryDir home;
    QSettings defaults{home.filePath("settings.ini"), QSettings::IniFormat};
    LocalAnalysisServiceCalls localAnalysis;
    ResolutionScanPasses scanPasses;
    int dropShelfInstalls = 0;
    // Declared last, so it is built after everything it references and destroyed before them, as
    // its constructor requires. The installer only counts calls, so no test touches the real
    // desktop.
    QuillbraeApp app{defaults, localAnalysis, scanPasses, [this] { ++dropShelfInstalls; }};
};

TEST_F(QuillbraeAppTest, OpensTheStoreAndTheWorkbenchOnItsLaunchViewAtTheDefaultSize)
{
    ASSERT_TRUE(app.start());
    EXPECT_NE(app.context(), nullptr);
    EXPECT_TRUE(QFile::exists(home.filePath("data/Quillbrae/Quillbrae.sqlite")));
    ASSERT_EQ(app.mainWindows().size(), 1);
    MainWindow* window = app.mainWindows().first();
    // The size is checked only once the window is exposed and its geometry applied.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->size(), QSize(1280, 800));
    auto* shell = qobject_cast<WorkbenchShellView*>(window->centralWidget());
    ASSERT_NE(shell, nullptr);
    EXPECT_NE(qobject_cast<WorkbenchLaunchView*>(shell->content()), nullptr);
    EXPECT_TRUE(shell->content()->isVisible());
    EXPECT_TRUE(shell->rail()->isVisible());
    EXPECT_EQ(window->findChild<RootView*>(), nullptr) << "no workspace is built before one is chosen";
    EXPECT_EQ(window->windowTitle(), "Talvik Workbench");
    // One appearance of the first window gives one install.
    EXPECT_EQ(dropShelfInstalls, 1);
}

TEST_F(QuillbraeAppTest, TheFourContentsOfTheMainWindowFollowTheirSwitches)
{
    ASSERT_TRUE(app.start());
    EXPECT_NE(qobject_cast<WorkbenchShellView*>(app.mainWindows().first()->centralWidget()), nullptr);

    // "0" gives the classic RootView and "1" the workbench shell, read at each opening.
    qputenv("QUILLBRAE_TALVIK_WORKBENCH", "0");
    EXPECT_NE(qobject_cast<RootView*>(app.openMainWindow()->centralWidget()), nullptr);
    qputenv("QUILLBRAE_TALVIK_WORKBENCH", "1");
    EXPECT_NE(qobject_cast<WorkbenchShellView*>(app.openMainWindow()->centralWidget()), nullptr);

    qputenv("QUILLBRAE_TALVIK_WORKBENCH", "0");
    // The workbench design lab wins while QUILLBRAE_TALVIK_WORKBENCH is "0".
    qputenv("QUILLBRAE_WORKBENCH_DESIGN_LAB", "1");
    EXPECT_NE(qobject_cast<WorkbenchShellDesignLabView*>(app.openMainWindow()->centralWidget()), nullptr);
    // With both design-lab switches set, the drop shelf lab wins.
    qputenv("QUILLBRAE_DROP_SHELF_DESIGN_LAB", "1");
    EXPECT_NE(qobject_cast<DropShelfDesignLabView*>(app.openMainWindow()->centralWidget()), nullptr);
    qunsetenv("QUILLBRAE_DROP_SHELF_DESIGN_LAB");
    qunsetenv("QUILLBRAE_WORKBENCH_DESIGN_LAB");
}

TEST_F(QuillbraeAppTest, EveryWorkspaceReachableFromTheRailShowsItsContent)
{
    app.settings().setHasCompletedWelcome(true);
    ASSERT_TRUE(app.start());
    MainWindow* window = app.mainWindows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* shell = qobject_cast<WorkbenchShellView*>(window->centralWidget());
    ASSERT_NE(shell, nullptr);
    // Delivers pending deleteLater calls, so a workspace view the shell has replaced is actually
    // destroyed.
    const auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };

    shell->rail()->entry(WorkbenchWorkspace::papers)->click();
    auto* papers = qobject_cast<RootView*>(shell->content());
    ASSERT_NE(papers, nullptr) << "the classic views, hosted whole";
    EXPECT_TRUE(papers->isVisible());
    EXPECT_FALSE(papers->selection());

    shell->rail()->entry(WorkbenchWorkspace::filesMedia)->click();
    auto* filesMedia = qobject_cast<FilesMediaWorkspaceView*>(shell->content());
    ASSERT_NE(filesMedia, nullptr);
    EXPECT_TRUE(filesMedia->isVisible());

    shell->rail()->entry(WorkbenchWorkspace::dataVisualize)->click();
    auto* data = qobject_cast<DataVisualizeWorkspaceView*>(shell->content());
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isVisible());
    // It works in the app's one store and navigation: a project made there opens there.
    data->createProject();
    // The project page appears later, so the test waits for it rather than checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return data->projectPage() != nullptr; }));
    ASSERT_EQ(data->activeProjects().size(), 1u);
    // The destination is recorded in the app's own navigation model, not a per-window one.
    EXPECT_EQ(app.workbenchNavigation().dataDestination(),
              DataVisualizeWorkspaceDestination::project(data->activeProjects().front()->id()));

    // Every workspace shows content of its own: none is left empty.
    shell->rail()->entry(WorkbenchWorkspace::filesMedia)->click();
    EXPECT_NE(qobject_cast<FilesMediaWorkspaceView*>(shell->content()), nullptr);

    // Back to papers: the classic views anew, with no selection and a model of their own.
    QPointer<RootView> firstPapers = window->findChild<RootView*>();
    settle();
    // The first papers view was deleted when another workspace replaced it, so the next papers
    // click must build a new one.
    EXPECT_TRUE(firstPapers.isNull());
    shell->rail()->entry(WorkbenchWorkspace::papers)->click();
    ASSERT_NE(qobject_cast<RootView*>(shell->content()), nullptr);
    EXPECT_FALSE(qobject_cast<RootView*>(shell->content())->selection());

    // The settings entry opens the one settings window.
    shell->rail()->settingsEntry()->click();
    // Returns the window the rail click already opened; a second click must not make another.
    SettingsWindow* settings = app.openSettingsWindow();
    EXPECT_TRUE(settings->isVisible());
    shell->rail()->settingsEntry()->click();
    EXPECT_EQ(app.openSettingsWindow(), settings);

    shell->rail()->homeEntry()->click();
    EXPECT_NE(qobject_cast<WorkbenchLaunchView*>(shell->content()), nullptr);
}

// Route choices live as long as the app, not as long as the Files & Media workspace shows them,
// and every main window's workbench shares them.
TEST_F(QuillbraeAppTest, SwitchingWorkspacesKeepsTheRouteReview)
{
    ASSERT_TRUE(app.start());
    auto* shell = qobject_cast<WorkbenchShellView*>(app.mainWindows().first()->centralWidget());
    ASSERT_NE(shell, nullptr);
    app.dropShelfStore().capture({QUrl("https://example.org/notes")}, CaptureIntake::drop);
    // Intake finishes asynchronously; ready means the batch is there to read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.dropShelfStore().phase() == DropShelfPhase::ready(); }));
    const CaptureBatch batch = *app.dropShelfStore().batch();
    const UUID item = batch.items()[0].id();

    shell->rail()->entry(WorkbenchWorkspace::filesMedia)->click();
    auto* filesMedia = qobject_cast<FilesMediaWorkspaceView*>(shell->content());
    ASSERT_NE(filesMedia, nullptr);
    filesMedia->reviewRoutes(batch);
    ASSERT_NE(filesMedia->routeReview(), nullptr);
    // The route is set on the app's shared model, and the confirmation then goes through the
    // view's own button.
    app.captureRouteReview().setRoute(WorkbenchRoute::papers, item);
    filesMedia->routeReview()->confirmButton()->click();
    ASSERT_TRUE(app.captureRouteReview().isConfirmed(batch));

    shell->rail()->entry(WorkbenchWorkspace::dataVisualize)->click();
    shell->rail()->homeEntry()->click();
    // Leaving and returning rebuilds the Files & Media view, so a confirmed status here must come
    // from the shared model.
    shell->rail()->entry(WorkbenchWorkspace::filesMedia)->click();
    filesMedia = qobject_cast<FilesMediaWorkspaceView*>(shell->content());
    ASSERT_NE(filesMedia, nullptr);
    ASSERT_NE(filesMedia->routeReview(), nullptr);
    EXPECT_EQ(app.captureRouteReview().route(batch.items()[0]), WorkbenchRoute::papers);
    EXPECT_EQ(filesMedia->routeReview()->status(), CaptureRouteReviewView::Status::confirmed);

    // A second window's workbench shows the same review.
    auto* second = qobject_cast<WorkbenchShellView*>(app.openMainWindow()->centralWidget());
    ASSERT_NE(second, nullptr);
    // A new window's shell opens on the workspace last shown in the shared navigation.
    EXPECT_EQ(second->shownWorkspace(), WorkbenchWorkspace::filesMedia) << "one navigation model";
    auto* secondFilesMedia = qobject_cast<FilesMediaWorkspaceView*>(second->content());
    ASSERT_NE(secondFilesMedia, nullptr);
    ASSERT_NE(secondFilesMedia->routeReview(), nullptr);
    EXPECT_EQ(secondFilesMedia->routeReview()->status(), CaptureRouteReviewView::Status::confirmed);
}

// The installer of the real app, which puts the shelf on the desktop: however many times windows
// appear, the desktop holds one item of it.
TEST_F(QuillbraeAppTest, RepeatedInstallsLeaveOneDropShelfItem)
{
    // Mirrors the real app's installer: every call asks the app's own controller for its status
    // item.
    QuillbraeApp desktopApp{defaults, localAnalysis, scanPasses,
                            [&desktopApp] { desktopApp.dropShelfStatusController().installStatusItem(); }};
    ASSERT_TRUE(desktopApp.start());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desktopApp.mainWindows().first()));
    DropShelfStatusDropView* item = desktopApp.dropShelfStatusController().dropView();
    ASSERT_NE(item, nullptr);
    for (int window = 0; window < 3; ++window)
        ASSERT_TRUE(QTest::qWaitForWindowExposed(desktopApp.openMainWindow()));
    desktopApp.mainWindows().first()->hide();
    desktopApp.mainWindows().first()->show();
    // Hiding and showing the first window, then calling installDropShelf directly, adds further
    // installs.
    desktopApp.installDropShelf();

    // Every later install kept the drop view object made by the first one.
    EXPECT_EQ(desktopApp.dropShelfStatusController().dropView(), item);
    int items = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        items += qobject_cast<DropShelfStatusDropView*>(widget) && widget->isVisible();
    EXPECT_EQ(items, 1);
    // The status item exists only where the platform has a system tray.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        EXPECT_NE(desktopApp.dropShelfStatusController().statusItem(), nullptr);
    else
        EXPECT_EQ(desktopApp.dropShelfStatusController().statusItem(), nullptr) << "offscreen has no status area";
}

TEST_F(QuillbraeAppTest, EachNewWindowReadsTheSwitchesAgainAndInstallsTheShelfAgain)
{
    ASSERT_TRUE(app.start());
    qputenv("QUILLBRAE_TALVIK_WORKBENCH", "0");
    MainWindow* classic = app.openMainWindow();
    EXPECT_EQ(contentName(classic), "RootView");
    // The second window's appearance ran the counting installer once more.
    EXPECT_EQ(dropShelfInstalls, 2) << "the installer itself adds no second item";

    qputenv("QUILLBRAE_TALVIK_DROP_SHELF", "0");
    qputenv("QUILLBRAE_WORKBENCH_DESIGN_LAB", "1");
    MainWindow* lab = app.openMainWindow();
    EXPECT_NE(qobject_cast<WorkbenchShellDesignLabView*>(lab->centralWidget()), nullptr);
    // With QUILLBRAE_TALVIK_DROP_SHELF at "0", installDropShelf returns before the installer, so
    // the count stays at 2.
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
        // Bytes at the store's path that are not a database, standing in for a user's own file.
        file.write(notAStore);
    }

    QString shown;
    // Armed before start(), since start() blocks in the box until it is answered.
    acceptNextMessageBox(shown);
    EXPECT_FALSE(app.start());
    EXPECT_TRUE(shown.contains("is not a Quillbrae data store")) << shown.toStdString();
    EXPECT_TRUE(app.mainWindows().isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The failed start left the file byte for byte as it was.
    EXPECT_EQ(file.readAll(), notAStore);
}

TEST_F(QuillbraeAppTest, WhileAnotherCopyRunsTheAppSaysSoAndLeavesTheStoreAlone)
{
    QProcess first;
    // The child now holds the data folder's lock.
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
    // The same app object can start again after a failed start, once the lock is free.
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
    // Acceptance switch "1": the failure must come out as the check's line and exit status, not as
    // a box.
    ASSERT_NO_FATAL_FAILURE(startAppProcess(broken, "1"));
    ASSERT_TRUE(broken.waitForFinished(30000));
    const QString line = QString::fromUtf8(broken.readAllStandardOutput());
    // The start failure's message, quoting the store path, is carried inside the acceptance line.
    EXPECT_TRUE(line.startsWith("QUILLBRAE_ACCEPTANCE: Local analysis failed: Quillbrae can't start because the file \""
                                + store + "\" is not a Quillbrae data store."))
        << line.toStdString();
    // Exactly one line, ending in a newline.
    EXPECT_EQ(line.count('\n'), 1);
    EXPECT_TRUE(line.endsWith("\n"));
    EXPECT_EQ(broken.exitStatus(), QProcess::NormalExit);
    // A normal exit with status 1: the status of a failed check.
    EXPECT_EQ(broken.exitCode(), 1);

    // Removed so the next copy can create a fresh store and take the lock.
    ASSERT_TRUE(QFile::remove(store));
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(startFirstCopy(first));
    QProcess second;
    ASSERT_NO_FATAL_FAILURE(startAppProcess(second, "1"));
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.readAllStandardOutput(),
              "QUILLBRAE_ACCEPTANCE: Local analysis failed: Quillbrae is already running.\n");
    EXPECT_EQ(second.exitCode(), 1);
    // The second copy's failure did not disturb the copy holding the lock.
    EXPECT_EQ(first.state(), QProcess::Running) << "the first copy goes on";
    first.kill();
    EXPECT_TRUE(first.waitForFinished(10000));
}

TEST_F(QuillbraeAppTest, TheCaptureObjectsAreCreatedOnceAndHandedToTheDropShelf)
{
    // These objects exist from construction, before start() and before any window.
    EXPECT_FALSE(app.dropShelfStore().batch());
    EXPECT_EQ(app.dropShelfStore().phase(), DropShelfPhase::idle());
    EXPECT_FALSE(app.workbenchNavigation().selectedWorkspace());
    EXPECT_EQ(app.workbenchNavigation().papersDestination(), PapersWorkspaceDestination::newBatch());
    EXPECT_EQ(app.dropShelfStatusController().store(), nullptr);

    qputenv("QUILLBRAE_TALVIK_DROP_SHELF", "0");
    app.installDropShelf();
    // With the switch off, installDropShelf hands nothing to the controller.
    EXPECT_EQ(app.dropShelfStatusController().store(), nullptr);

    qunsetenv("QUILLBRAE_TALVIK_DROP_SHELF");
    app.installDropShelf();
    EXPECT_EQ(app.dropShelfStatusController().store(), &app.dropShelfStore());
    EXPECT_EQ(app.dropShelfStatusController().navigation(), &app.workbenchNavigation());
    // No window has appeared without start(), so this one direct call is the only install.
    EXPECT_EQ(dropShelfInstalls, 1);
}

TEST_F(QuillbraeAppTest, TheDropShelfDesignLabShowsTheAppsOneCaptureStore)
{
    // Read when start() opens the first window, then cleared so only that window is the lab.
    qputenv("QUILLBRAE_DROP_SHELF_DESIGN_LAB", "1");
    ASSERT_TRUE(app.start());
    qunsetenv("QUILLBRAE_DROP_SHELF_DESIGN_LAB");

    auto* lab = qobject_cast<DropShelfDesignLabView*>(app.mainWindows().first()->centralWidget());
    ASSERT_NE(lab, nullptr);
    // Before any capture, the lab shows the sample batch.
    EXPECT_EQ(lab->displayedBatch(), designLabSampleBatch());
    app.dropShelfStore().capture({QUrl("https://example.org/table.csv")}, CaptureIntake::drop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.dropShelfStore().batch().has_value(); }));
    // Once the app's one capture store has a batch, the lab shows that batch instead.
    EXPECT_EQ(lab->displayedBatch(), *app.dropShelfStore().batch());
}

TEST_F(QuillbraeAppTest, TheFileMenuReachesTheDropShelfUnlessItIsSwitchedOff)
{
    const auto offersShelf = [](MainWindow* window) {
        // Only the first menu found under the menu bar is searched; it is taken as the File menu.
        for (auto* action : window->menuBar()->findChild<QMenu*>()->actions())
            if (action->text() == "Drop Shelf")
                return true;
        return false;
    };
    ASSERT_TRUE(app.start());
    EXPECT_TRUE(offersShelf(app.mainWindows().first()));

    qputenv("QUILLBRAE_TALVIK_DROP_SHELF", "0");
    // The switch is read for each new window, so only this one lacks the entry.
    EXPECT_FALSE(offersShelf(app.openMainWindow()));
}

} // namespace
} // namespace quillbrae
