/*
 * Tests the shell against a real navigation model, drop-shelf store and route review model. A
 * recording host stands in for the app, and a scripted chooser stands in for the file dialog.
 * Before each test the fixture shows a main window with the shell as its central widget, so
 * visibility and window titles can be checked. Replaced contents are deleted only later, so tests
 * that check a content is gone call settle first. The last two tests check the launch view's cards
 * and the rail's entries on their own, without a shell.
 */
#include "WorkbenchShell/WorkbenchShellView.h"

#include "Capture/CaptureRouteReviewModel.h"
#include "Capture/CaptureRouteReviewView.h"
#include "Capture/DropShelfStatusController.h"
#include "Capture/DropShelfStore.h"
#include "Capture/FilesMediaWorkspaceView.h"
#include "WorkbenchNavigation/WorkbenchNavigationModel.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"
#include "WorkbenchShell/WorkbenchEntryButton.h"
#include "WorkbenchShell/WorkbenchLaunchView.h"
#include "WorkbenchShell/WorkbenchShellHost.h"
#include "WorkbenchShell/WorkbenchWorkspaceRail.h"

#include "CaptureAccessRecorder.h"
#include "CaptureTestDoubles.h"
#include "TemporaryDirectory.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::CaptureAccessRecorder;
using testing::ManualDelayedJobs;
using testing::ScriptedFileChooser;
using testing::TemporaryDirectory;
using testing::writeFile;

// What the host was asked for.
struct HostRecord {
    // The counts let tests check that content is built only when the selection changes, once for
    // each change.
    int papersBuilt = 0;
    int dataBuilt = 0;
    int settingsOpened = 0;
};

// Stands in for the app: each workspace it builds is a plain widget named after it.
class RecordingHost final : public WorkbenchShellHost {
public:
    explicit RecordingHost(HostRecord& record) : record_(record) { }

    QWidget* makePapersWorkspace() override
    {
        ++record_.papersBuilt;
        auto* papers = new QWidget;
        // The object name is how tests tell which workspace's content is showing.
        papers->setObjectName(QStringLiteral("papers-workspace"));
        // No title is set, so with this content the shell puts its fallback "Quillbrae" on the
        // window.
        return papers;
    }
    QWidget* makeDataVisualizeWorkspace() override
    {
        ++record_.dataBuilt;
        auto* data = new QWidget;
        data->setObjectName(QStringLiteral("data-workspace"));
        // A title of its own, so the window shows it instead of the fallback.
        data->setWindowTitle(QStringLiteral("Data & Visualize"));
        return data;
    }
    void openSettings() override { ++record_.settingsOpened; }

private:
    HostRecord& record_;
};

class WorkbenchShellViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window starts with the fallback title; the launch view's own title then replaces it
        // once the shell is shown.
        window.setWindowTitle(QStringLiteral("Quillbrae"));
        // setCentralWidget reparents the shell, so the window deletes it. The models are declared
        // before the window and are destroyed after it, so they outlive the shell as its
        // constructor requires.
        window.setCentralWidget(shell);
        window.resize(1280, 800);
        window.show();
        // Waiting for exposure means the shell's showEvent has run, so isVisible and the window
        // title hold before any test body starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Lets the replaced contents go.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void captureAndWait(const QList<QUrl>& urls)
    {
        store.capture(urls, CaptureIntake::drop);
        // Waits for the intake to finish: the store is back in the ready phase and no operation is
        // in flight.
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready() && !store.operationID(); }));
    }

    // Null whenever the content is something else, so tests also use it to check which workspace
    // is showing.
    FilesMediaWorkspaceView* filesMedia() const { return qobject_cast<FilesMediaWorkspaceView*>(shell->content()); }

    TemporaryDirectory folder;
    CaptureAccessRecorder access;
    DropShelfStore store{
        DropShelfIntakeWorker(DropShelfFileAccess::system(), CaptureRoutingPolicy(), access.makeStore())};
    WorkbenchNavigationModel navigation;
    CaptureRouteReviewModel review;
    HostRecord host;
    QMainWindow window;
    // Built with the fixture, before SetUp. Nothing is selected yet, so its constructor already
    // builds the launch view.
    WorkbenchShellView* shell = new WorkbenchShellView(navigation, store, review, std::make_unique<RecordingHost>(host),
                                                       std::make_shared<ScriptedFileChooser>());
};

TEST_F(WorkbenchShellViewTest, AFreshStartShowsTheRailADividerAndTheLaunchView)
{
    ASSERT_NE(shell->rail(), nullptr);
    EXPECT_TRUE(shell->rail()->isVisible());
    EXPECT_NE(shell->findChild<QFrame*>(QStringLiteral("shell-divider")), nullptr);
    EXPECT_NE(qobject_cast<WorkbenchLaunchView*>(shell->content()), nullptr);
    EXPECT_FALSE(shell->shownWorkspace());
    // The launch view is built without asking the host for anything.
    EXPECT_EQ(host.papersBuilt + host.dataBuilt, 0) << "no workspace content is built";
    EXPECT_EQ(shell->findChild<FilesMediaWorkspaceView*>(), nullptr);
    // The launch view's own title reaches the window, replacing the fixture's "Quillbrae".
    EXPECT_EQ(window.windowTitle(), "Talvik Workbench");

    EXPECT_TRUE(shell->rail()->homeEntry()->isSelected());
    for (const auto workspace :
         {WorkbenchWorkspace::papers, WorkbenchWorkspace::filesMedia, WorkbenchWorkspace::dataVisualize})
        EXPECT_FALSE(shell->rail()->entry(workspace)->isSelected());
}

TEST_F(WorkbenchShellViewTest, EveryWorkspaceReachableFromTheRailShowsItsContent)
{
    // The click reaches the model, whose signal rebuilds the content at once, so the checks can
    // follow straight away.
    shell->rail()->entry(WorkbenchWorkspace::papers)->click();
    EXPECT_EQ(shell->shownWorkspace(), WorkbenchWorkspace::papers);
    EXPECT_EQ(shell->content()->objectName(), "papers-workspace");
    EXPECT_TRUE(shell->content()->isVisible());
    EXPECT_EQ(window.windowTitle(), "Quillbrae") << "the classic content has no title of its own";
    EXPECT_TRUE(shell->rail()->entry(WorkbenchWorkspace::papers)->isSelected());
    EXPECT_FALSE(shell->rail()->homeEntry()->isSelected());

    shell->rail()->entry(WorkbenchWorkspace::filesMedia)->click();
    ASSERT_NE(filesMedia(), nullptr);
    EXPECT_TRUE(filesMedia()->isVisible());
    EXPECT_EQ(window.windowTitle(), "Files & Media");

    shell->rail()->entry(WorkbenchWorkspace::dataVisualize)->click();
    EXPECT_EQ(shell->content()->objectName(), "data-workspace");
    EXPECT_EQ(window.windowTitle(), "Data & Visualize");
    // Each click was a change of selection, so each host workspace was built exactly once.
    EXPECT_EQ(host.papersBuilt, 1);
    EXPECT_EQ(host.dataBuilt, 1);
}

TEST_F(WorkbenchShellViewTest, ALaunchCardOpensItsWorkspaceOnce)
{
    QSignalSpy changes(&navigation, &WorkbenchNavigationModel::selectedWorkspaceChanged);
    auto* launch = qobject_cast<WorkbenchLaunchView*>(shell->content());
    ASSERT_NE(launch, nullptr);
    // One click gives one signal: the card goes through the model once, not also through a second
    // path in the shell.
    launch->card(WorkbenchWorkspace::dataVisualize)->click();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(navigation.selectedWorkspace(), WorkbenchWorkspace::dataVisualize);
    EXPECT_EQ(host.dataBuilt, 1);
    // The launch view was only scheduled with deleteLater; after settle it is gone.
    settle();
    EXPECT_EQ(shell->findChild<WorkbenchLaunchView*>(), nullptr) << "the launch view is gone";
}

TEST_F(WorkbenchShellViewTest, SwitchingBuildsTheContentAnewAndChoosingTheShownWorkspaceKeepsIt)
{
    navigation.open(WorkbenchWorkspace::papers);
    QPointer<QWidget> firstPapers = shell->content();
    QSignalSpy changes(&navigation, &WorkbenchNavigationModel::selectedWorkspaceChanged);
    // Clicking the workspace already shown emits nothing and keeps the same content object.
    shell->rail()->entry(WorkbenchWorkspace::papers)->click();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(shell->content(), firstPapers.data());
    EXPECT_EQ(host.papersBuilt, 1);

    navigation.open(WorkbenchWorkspace::filesMedia);
    // Leaving papers and coming back builds it anew, so the count reaches 2 and the first content
    // is deleted once settled.
    navigation.open(WorkbenchWorkspace::papers);
    settle();
    EXPECT_TRUE(firstPapers.isNull()) << "the first papers content went with its state";
    EXPECT_EQ(host.papersBuilt, 2);
    // The Files & Media content built in between is deleted as well.
    EXPECT_EQ(shell->findChildren<FilesMediaWorkspaceView*>().size(), 0);
}

TEST_F(WorkbenchShellViewTest, TheHomeEntryGoesBackToTheLaunchViewAndAnnouncesNothingWhenThere)
{
    QSignalSpy changes(&navigation, &WorkbenchNavigationModel::selectedWorkspaceChanged);
    // Home while the launch view already shows emits nothing.
    shell->rail()->homeEntry()->click();
    EXPECT_EQ(changes.count(), 0);

    navigation.open(WorkbenchWorkspace::filesMedia);
    QPointer<QWidget> workspace = shell->content();
    // Home clears the selection, and the shell swaps back to a fresh launch view.
    shell->rail()->homeEntry()->click();
    EXPECT_FALSE(navigation.selectedWorkspace());
    EXPECT_NE(qobject_cast<WorkbenchLaunchView*>(shell->content()), nullptr);
    EXPECT_TRUE(shell->rail()->homeEntry()->isSelected());
    EXPECT_EQ(window.windowTitle(), "Talvik Workbench");
    settle();
    EXPECT_TRUE(workspace.isNull());
}

TEST_F(WorkbenchShellViewTest, TheSettingsEntryOpensTheSettingsWindow)
{
    QAbstractButton* settings = shell->rail()->settingsEntry();
    EXPECT_EQ(settings->toolTip(), "Settings");
    EXPECT_EQ(settings->accessibleName(), "Settings");
    // This is the rail's fixed settings size, kSettingsSize.
    EXPECT_EQ(settings->size(), QSize(44, 44));
    settings->click();
    EXPECT_EQ(host.settingsOpened, 1);
    EXPECT_FALSE(navigation.selectedWorkspace());
}

// The decision: the review lives as long as the app, not as long as the workspace shows.
TEST_F(WorkbenchShellViewTest, SwitchingWorkspacesKeepsTheRouteReview)
{
    // A local file and a link make a two-item batch; the link is routed to Papers unless someone
    // changes it.
    writeFile(folder / "blob.bin", "blob");
    ASSERT_NO_FATAL_FAILURE(captureAndWait({QUrl::fromLocalFile(QString::fromStdString((folder / "blob.bin").string())),
                                            QUrl("https://example.org/paper.pdf")}));
    const CaptureBatch batch = *store.batch();
    navigation.open(WorkbenchWorkspace::filesMedia);
    ASSERT_NE(filesMedia(), nullptr);
    filesMedia()->reviewRoutes(batch);
    CaptureRouteReviewView* shownReview = filesMedia()->routeReview();
    ASSERT_NE(shownReview, nullptr);
    QComboBox* picker = shownReview->picker(batch.items()[0].id());
    picker->setCurrentIndex(picker->findData(int(WorkbenchRoute::media)));
    // Setting the index alone emits only currentIndexChanged. activated is emitted here by hand,
    // as a user's pick would emit it.
    emit picker->activated(picker->currentIndex());
    QComboBox* linkPicker = shownReview->picker(batch.items()[1].id());
    EXPECT_EQ(linkPicker->currentText(), "Papers");
    shownReview->confirmButton()->click();
    // The confirmation is held by the review model, which lives longer than any view.
    ASSERT_TRUE(review.isConfirmed(batch));

    shell->rail()->entry(WorkbenchWorkspace::dataVisualize)->click();
    shell->rail()->entry(WorkbenchWorkspace::papers)->click();
    // After two switches away and a settle, the Files & Media view and its review view are
    // deleted.
    settle();
    EXPECT_EQ(shell->findChild<CaptureRouteReviewView*>(), nullptr);
    shell->rail()->entry(WorkbenchWorkspace::filesMedia)->click();

    ASSERT_NE(filesMedia(), nullptr);
    CaptureRouteReviewView* again = filesMedia()->routeReview();
    ASSERT_NE(again, nullptr) << "the destination lives in the navigation model";
    // It is a different view object, so everything checked below has to come from the models.
    EXPECT_NE(again, shownReview);
    // The pick of Media and its changed mark survive only because the review model kept them.
    EXPECT_EQ(again->picker(batch.items()[0].id())->currentText(), "Media");
    EXPECT_TRUE(again->showsChangedMark(batch.items()[0].id()));
    EXPECT_EQ(again->status(), CaptureRouteReviewView::Status::confirmed);
    EXPECT_TRUE(filesMedia()->sidebarRow(FilesMediaWorkspaceDestination::captureReview(batch.id()))->isChecked());
}

TEST_F(WorkbenchShellViewTest, OpenInWorkbenchFromTheDropShelfShowsTheBatchsReview)
{
    ManualDelayedJobs jobs;
    DropShelfStatusController shelf(jobs.factory(), std::make_shared<ScriptedFileChooser>());
    // The shelf is installed on the same store and navigation model that the shell follows.
    shelf.install(store, navigation);
    ASSERT_NO_FATAL_FAILURE(captureAndWait({QUrl("https://example.org/table.csv")}));
    ASSERT_NE(qobject_cast<WorkbenchLaunchView*>(shell->content()), nullptr);

    // While the launch view shows, the shelf's openWorkbench changes the model's selection, and
    // the shell follows it to Files & Media with the batch's review.
    ASSERT_TRUE(shelf.openWorkbench());
    EXPECT_EQ(shell->shownWorkspace(), WorkbenchWorkspace::filesMedia);
    ASSERT_NE(filesMedia(), nullptr);
    ASSERT_NE(filesMedia()->routeReview(), nullptr);
    EXPECT_EQ(filesMedia()->routeReview()->batch(), *store.batch());
    EXPECT_TRUE(shell->rail()->entry(WorkbenchWorkspace::filesMedia)->isSelected());
}

TEST_F(WorkbenchShellViewTest, TheRailAndTheLaunchViewFollowTheTextSize)
{
    window.resize(1000, 800);
    QCoreApplication::processEvents();
    WorkbenchWorkspaceRail* rail = shell->rail();
    // At the default text size the rail is kRailWidth wide and each entry at least
    // kEntryMinimumHeight high.
    EXPECT_EQ(rail->width(), 112);
    EXPECT_GE(rail->entry(WorkbenchWorkspace::papers)->height(), 68);
    auto* launch = qobject_cast<WorkbenchLaunchView*>(shell->content());
    EXPECT_EQ(launch->minimumColumnWidth(), 240);
    EXPECT_EQ(launch->columnCount(), 3);

    QFont large = shell->font();
    large.setPointSizeF(20);
    // A 20 pt font counts as an accessibility text size. It reaches the rail and the launch view
    // as a font change, which widens the rail to 150 and makes the launch columns 300 wide.
    shell->setFont(large);
    QCoreApplication::processEvents();
    EXPECT_EQ(rail->width(), 150);
    EXPECT_GE(rail->entry(WorkbenchWorkspace::papers)->minimumSizeHint().height(), 76);
    EXPECT_EQ(launch->minimumColumnWidth(), 300);
    EXPECT_EQ(launch->columnCount(), 2) << "three columns of 300 no longer fit";
}

TEST(WorkbenchLaunchView, EachCardNamesItsWorkspaceAndOnlyFilesAndMediaIsACaptureReview)
{
    std::vector<WorkbenchWorkspace> opened;
    // A standalone launch view with a recording callback and no navigation model.
    WorkbenchLaunchView launch([&](WorkbenchWorkspace workspace) { opened.push_back(workspace); });
    launch.resize(1100, 800);
    launch.show();
    EXPECT_EQ(launch.windowTitle(), "Talvik Workbench");
    const auto badge = [&](WorkbenchWorkspace workspace) {
        return launch.card(workspace)->findChild<QLabel*>(QStringLiteral("badge"))->text();
    };
    EXPECT_EQ(badge(WorkbenchWorkspace::papers), "READY");
    EXPECT_EQ(badge(WorkbenchWorkspace::filesMedia), "CAPTURE + ROUTE REVIEW");
    EXPECT_EQ(badge(WorkbenchWorkspace::dataVisualize), "READY");
    // Drawn in the workspace's tint, not in a button's text colour.
    const QLabel* mediaBadge = launch.card(WorkbenchWorkspace::filesMedia)->findChild<QLabel*>(QStringLiteral("badge"));
    // The badge colour is the workspace's tint from WorkbenchPalette, which for Files & Media is
    // media().
    EXPECT_EQ(mediaBadge->palette().color(mediaBadge->foregroundRole()), WorkbenchPalette::media());
    EXPECT_EQ(launch.card(WorkbenchWorkspace::papers)->accessibleName(), "Organize academic work");
    EXPECT_EQ(launch.card(WorkbenchWorkspace::filesMedia)->accessibleDescription(),
              "Capture a mixed batch, inspect provenance, and review where each item belongs.");
    EXPECT_EQ(launch.card(WorkbenchWorkspace::dataVisualize)->accessibleName(), "Analyze and visualize data");
    EXPECT_GE(launch.card(WorkbenchWorkspace::papers)->height(), 230);

    launch.card(WorkbenchWorkspace::filesMedia)->click();
    // A card calls its callback exactly once, with its own workspace.
    EXPECT_EQ(opened, std::vector{WorkbenchWorkspace::filesMedia});
}

TEST(WorkbenchWorkspaceRail, EntriesCarryTheirTitlesAndSummaries)
{
    WorkbenchNavigationModel navigation;
    // An empty settings callback: the rail checks it before calling, so a click on settings would
    // do nothing.
    WorkbenchWorkspaceRail rail(navigation, {});
    EXPECT_EQ(rail.accessibleName(), "Workspaces");
    EXPECT_EQ(rail.homeEntry()->accessibleName(), "Talvik workbench home");
    EXPECT_EQ(rail.entry(WorkbenchWorkspace::dataVisualize)->accessibleName(), "Data & Visualize");
    EXPECT_EQ(rail.entry(WorkbenchWorkspace::papers)->accessibleDescription(),
              "Inventory papers, verify citations, review names, consolidate, and export.");

    QSignalSpy changes(&navigation, &WorkbenchNavigationModel::selectedWorkspaceChanged);
    rail.entry(WorkbenchWorkspace::filesMedia)->click();
    // A second click on the entry already selected changes nothing in the model, so it emits no
    // second signal.
    rail.entry(WorkbenchWorkspace::filesMedia)->click();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(rail.entry(WorkbenchWorkspace::filesMedia)->isSelected());
    EXPECT_FALSE(rail.homeEntry()->isSelected());
    int selected = 0;
    for (const auto workspace :
         {WorkbenchWorkspace::papers, WorkbenchWorkspace::filesMedia, WorkbenchWorkspace::dataVisualize})
        selected += rail.entry(workspace)->isSelected();
    // Exactly one workspace entry is selected at a time.
    EXPECT_EQ(selected, 1);
}

} // namespace
} // namespace quillbrae
