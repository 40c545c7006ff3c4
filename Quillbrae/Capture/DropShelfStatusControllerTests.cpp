/*
 * These tests drive the drop shelf's status controller over a real DropShelfStore, a navigation
 * model, a manual delayed-job queue and a scripted file chooser. The base fixture installs
 * nothing, so each test calls install and installStatusItem itself or derives from
 * InstalledDropShelfTest, whose SetUp calls both. Reveal and dismiss jobs never fire on their own.
 * Tests run them through `jobs`, which puts each enter, leave, reveal and dismiss in a fixed
 * order. Captures finish asynchronously, so tests wait with QTest::qWaitFor until the store's
 * phase is ready before reading the batch.
 */
#include "Capture/DropShelfStatusController.h"

#include "Capture/DropShelfDesignLabView.h"
#include "Capture/DropShelfPanelView.h"
#include "Capture/DropShelfPopover.h"
#include "Capture/DropShelfStatusDropView.h"
#include "Capture/DropShelfStore.h"
#include "WorkbenchNavigation/WorkbenchNavigationModel.h"

#include "CaptureAccessRecorder.h"
#include "CaptureTestDoubles.h"
#include "TemporaryDirectory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::CaptureAccessRecorder;
using ::testing::ElementsAre;
using testing::ManualDelayedJobs;
using testing::ScriptedFileChooser;
using testing::TemporaryDirectory;
using testing::writeFile;

// Members are built in declaration order, so `access` exists before makeStore reads it and `jobs`
// and `chooser` exist before the controller is built from them.
class DropShelfStatusControllerTest : public ::testing::Test {
protected:
    std::unique_ptr<DropShelfStore> makeStore()
    {
        // Each store gets its own reference store from the recorder, with system file access and
        // the default routing policy.
        return std::make_unique<DropShelfStore>(
            DropShelfIntakeWorker(DropShelfFileAccess::system(), CaptureRoutingPolicy(), access.makeStore()));
    }

    // Collects the original names of the batch's items in order. It dereferences batch(), so call
    // it only after the phase is ready.
    std::vector<std::string> capturedNames() const
    {
        std::vector<std::string> names;
        for (const auto& item : store->batch()->items())
            names.push_back(item.originalName());
        return names;
    }

    TemporaryDirectory folder;
    CaptureAccessRecorder access;
    std::unique_ptr<DropShelfStore> store = makeStore();
    WorkbenchNavigationModel navigation;
    ManualDelayedJobs jobs;
    std::shared_ptr<ScriptedFileChooser> chooser = std::make_shared<ScriptedFileChooser>();
    // Declared last, so it is destroyed first, while the job queue and chooser it was given still
    // exist.
    DropShelfStatusController controller{jobs.factory(), chooser};
};

TEST_F(DropShelfStatusControllerTest, EachInstallReplacesTheStoreAndNavigationHeld)
{
    // Both pointers start null. A second install then replaces them instead of keeping the first
    // pair.
    EXPECT_EQ(controller.store(), nullptr);
    EXPECT_EQ(controller.navigation(), nullptr);
    controller.install(*store, navigation);

    const auto other = makeStore();
    WorkbenchNavigationModel otherNavigation;
    controller.install(*other, otherNavigation);

    EXPECT_EQ(controller.store(), other.get());
    EXPECT_EQ(controller.navigation(), &otherNavigation);
}

TEST_F(DropShelfStatusControllerTest, ADropCapturesItsFileAndWebURLsInOrder)
{
    writeFile(folder / "paper.pdf", "%PDF");
    controller.install(*store, navigation);
    std::vector<DropShelfPhase> phases;
    QObject::connect(store.get(), &DropShelfStore::phaseChanged, [&] { phases.push_back(store->phase()); });

    // Of these six URLs only three are captured: the upper-case HTTPS one, the local file and the
    // http one, in that order. The mailto, ftp and scheme-less URLs are dropped before the store
    // is called, which is why the phase reads reading(3).
    controller.handleDrop({QUrl("mailto:reader@example.org"), QUrl("HTTPS://example.org/table.csv"),
                           QUrl::fromLocalFile(QString::fromStdString((folder / "paper.pdf").string())),
                           QUrl("ftp://example.org/a.csv"), QUrl("example.org/no-scheme.pdf"),
                           QUrl("http://example.org/photo.png")});

    ASSERT_TRUE(QTest::qWaitFor([&] { return store->phase() == DropShelfPhase::ready(); }));
    EXPECT_EQ(store->batch()->intake(), CaptureIntake::drop);
    EXPECT_THAT(capturedNames(), ElementsAre("table.csv", "paper.pdf", "photo.png"));
    // Every phaseChanged is recorded, and there are exactly two changes: reading three inputs,
    // then ready.
    EXPECT_THAT(phases, ElementsAre(DropShelfPhase::reading(3), DropShelfPhase::ready()));
}

TEST_F(DropShelfStatusControllerTest, ADropWithNothingCapturableDoesNothing)
{
    // Before install the controller holds no store, so the drop goes nowhere and the store stays
    // idle.
    controller.handleDrop({QUrl("https://example.org/a.pdf")});
    EXPECT_EQ(store->phase(), DropShelfPhase::idle()) << "no store installed yet";

    controller.install(*store, navigation);
    // Nothing here is capturable, so the store is never called. DropShelfStore::start with no
    // inputs would set a failed phase, but the phase stays idle and no operation ID appears.
    controller.handleDrop({QUrl("mailto:reader@example.org"), QUrl("ftp://example.org/a.csv")});

    EXPECT_EQ(store->phase(), DropShelfPhase::idle());
    EXPECT_FALSE(store->operationID());
}

TEST_F(DropShelfStatusControllerTest, OpeningTheWorkbenchPointsAtTheBatchsReviewThenSelectsFilesAndMedia)
{
    controller.install(*store, navigation);
    // With no batch, openWorkbench returns false and writes nothing to the navigation model.
    EXPECT_FALSE(controller.openWorkbench()) << "no batch yet";
    EXPECT_FALSE(navigation.selectedWorkspace());
    EXPECT_EQ(navigation.filesMediaDestination(), FilesMediaWorkspaceDestination::overview());

    store->capture({QUrl("https://example.org/table.csv")}, CaptureIntake::drop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->phase() == DropShelfPhase::ready(); }));
    // Records navigation signals in the order they fire, so the test can check that the review
    // destination is written before the workspace is selected.
    std::vector<std::string> writes;
    QObject::connect(&navigation, &WorkbenchNavigationModel::filesMediaDestinationChanged,
                     [&] { writes.push_back("destination"); });
    QObject::connect(&navigation, &WorkbenchNavigationModel::selectedWorkspaceChanged,
                     [&] { writes.push_back("workspace"); });

    EXPECT_TRUE(controller.openWorkbench());

    EXPECT_EQ(navigation.filesMediaDestination(), FilesMediaWorkspaceDestination::captureReview(store->batch()->id()));
    EXPECT_EQ(navigation.selectedWorkspace(), WorkbenchWorkspace::filesMedia);
    EXPECT_THAT(writes, ElementsAre("destination", "workspace"));
}

// The shelf installed on a desktop without a status area, as offscreen.
class InstalledDropShelfTest : public DropShelfStatusControllerTest {
protected:
    // Offscreen there is no status area, so the drop view must exist after installStatusItem.
    // `urls` holds one https link and is the default payload for enter and drop.
    void SetUp() override
    {
        controller.install(*store, navigation);
        controller.installStatusItem();
        ASSERT_NE(controller.dropView(), nullptr);
        urls.setUrls({QUrl("https://example.org/table.csv")});
    }

    // Aliases for the two delays, used to look up the pending reveal and dismiss jobs in `jobs`.
    static constexpr auto reveal = DropShelfStatusDropView::dragRevealDelay;
    static constexpr auto dismiss = DropShelfStatusController::dragDismissDelay;

    bool popoverShows() const { return controller.popover()->isVisible(); }

    // A drag of `urls` entering `target`; gives whether it was accepted.
    bool enter(QWidget* target, const QMimeData& data)
    {
        // Offers a copy at (10, 10). Whether the widget accepted the event after sendEvent is what
        // the helper returns.
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    bool enter(QWidget* target) { return enter(target, urls); }
    void leave(QWidget* target)
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(target, &event);
    }
    bool drop(QWidget* target)
    {
        // A drop always carries `urls`, whatever mime data the preceding enter used.
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &urls, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    // The popover's content widget. It stays null until installStatusItem runs with a store
    // installed.
    QWidget* panel() const { return controller.popover()->content(); }

    QMimeData urls;
};

TEST_F(InstalledDropShelfTest, InstallingBuildsThePanelAndDropWindowOnceAndAddsNoIconWithoutAStatusArea)
{
    // The offscreen platform reports no system tray, so no status item is made. The always-on-top
    // drop window is shown instead.
    EXPECT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_EQ(controller.statusItem(), nullptr);
    EXPECT_TRUE(controller.dropView()->isVisible());
    EXPECT_EQ(controller.dropView()->windowFlags() & Qt::WindowStaysOnTopHint, Qt::WindowStaysOnTopHint);
    EXPECT_EQ(controller.dropView()->button()->accessibleName(), "Talvik Drop Shelf");
    EXPECT_FALSE(popoverShows());
    auto* firstPanel = panel();
    auto* firstDropView = controller.dropView();

    // Installing a second store and calling installStatusItem again switches the store but keeps
    // the same panel and drop view objects.
    const auto other = makeStore();
    controller.install(*other, navigation);
    controller.installStatusItem();

    EXPECT_EQ(panel(), firstPanel) << "the panel built at the first install stays";
    EXPECT_EQ(controller.dropView(), firstDropView);
    EXPECT_EQ(controller.store(), other.get());
}

TEST_F(DropShelfStatusControllerTest, WithoutAStoreNothingIsPutOnTheDesktop)
{
    // With no store installed, installStatusItem builds neither the drop view nor the panel.
    controller.installStatusItem();
    EXPECT_EQ(controller.dropView(), nullptr);
    EXPECT_EQ(controller.popover()->content(), nullptr);
}

TEST_F(InstalledDropShelfTest, AClickOnTheDropWindowOpensThePanelAndTheNextClosesIt)
{
    // Clicks toggle the panel: the first shows it with reason click, the second hides it and
    // clears the reason.
    controller.dropView()->button()->click();
    EXPECT_TRUE(popoverShows());
    EXPECT_EQ(controller.presentationReason(), DropShelfStatusController::PresentationReason::click);

    controller.dropView()->button()->click();
    EXPECT_FALSE(popoverShows());
    EXPECT_FALSE(controller.presentationReason());
}

TEST_F(InstalledDropShelfTest, AHoveringDragRevealsThePanelAndAnAbandonedOneClosesItAgain)
{
    // Entering tints the window at once but only schedules the 180 ms reveal. The popover shows
    // when the test runs that job. Leaving removes the tint and schedules the 800 ms dismiss.
    ASSERT_TRUE(enter(controller.dropView()));
    EXPECT_TRUE(controller.dropView()->isAccentTinted()) << "at once";
    EXPECT_FALSE(popoverShows());
    ASSERT_TRUE(jobs.isPending(reveal));
    EXPECT_EQ(reveal, std::chrono::milliseconds(180));

    jobs.run(reveal);
    EXPECT_TRUE(popoverShows());
    EXPECT_EQ(controller.presentationReason(), DropShelfStatusController::PresentationReason::drag);

    leave(controller.dropView());
    EXPECT_FALSE(controller.dropView()->isAccentTinted());
    ASSERT_TRUE(jobs.isPending(dismiss));
    EXPECT_EQ(dismiss, std::chrono::milliseconds(800));
    jobs.run(dismiss);
    EXPECT_FALSE(popoverShows());
}

TEST_F(InstalledDropShelfTest, ADragThatLeavesWithinTheDelayOpensNothing)
{
    ASSERT_TRUE(enter(controller.dropView()));
    // Leaving before the reveal runs cancels the job and the gate's token and removes the tint. No
    // dismiss is scheduled because the panel never opened.
    leave(controller.dropView());

    EXPECT_FALSE(jobs.isPending(reveal));
    EXPECT_FALSE(controller.dropView()->revealGate().activeToken());
    EXPECT_FALSE(controller.dropView()->isAccentTinted());
    EXPECT_FALSE(jobs.isPending(dismiss));
    EXPECT_FALSE(popoverShows());
}

TEST_F(InstalledDropShelfTest, ADragWithNothingToCaptureIsRefusedAndTintsNothing)
{
    // Plain text offers no capturable URL, so dragEnterEvent refuses it before scheduling or
    // tinting anything.
    QMimeData words;
    words.setText("see the attached table");
    EXPECT_FALSE(enter(controller.dropView(), words));
    EXPECT_FALSE(controller.dropView()->isAccentTinted());
    EXPECT_FALSE(jobs.isPending(reveal));
}

TEST_F(InstalledDropShelfTest, MovingOntoThePanelCancelsTheCloseAndLeavingItSchedulesItAgain)
{
    ASSERT_TRUE(enter(controller.dropView()));
    jobs.run(reveal);
    leave(controller.dropView());
    ASSERT_TRUE(jobs.isPending(dismiss));

    // Entering the panel while the dismiss waits marks the panel as targeted and cancels the
    // dismiss. Leaving the panel schedules the dismiss again.
    ASSERT_TRUE(enter(panel()));
    EXPECT_TRUE(controller.panelIsDropTargeted());
    EXPECT_FALSE(jobs.isPending(dismiss));

    leave(panel());
    EXPECT_FALSE(controller.panelIsDropTargeted());
    ASSERT_TRUE(jobs.isPending(dismiss));
    jobs.run(dismiss);
    EXPECT_FALSE(popoverShows());
}

TEST_F(InstalledDropShelfTest, ADropOnTheDropWindowOpensThePanelAtOnceCapturesAndStaysOpen)
{
    // A drop with no reveal run yet opens the panel immediately with reason drag and cancels the
    // pending reveal. It also commits the drag, so a later scheduleDragDismiss schedules nothing.
    ASSERT_TRUE(enter(controller.dropView()));
    ASSERT_TRUE(drop(controller.dropView()));

    EXPECT_TRUE(popoverShows());
    EXPECT_EQ(controller.presentationReason(), DropShelfStatusController::PresentationReason::drag);
    EXPECT_TRUE(controller.dragCommitted());
    EXPECT_FALSE(jobs.isPending(reveal));
    EXPECT_FALSE(jobs.isPending(dismiss)) << "the end of a drag that dropped schedules no close";
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->phase() == DropShelfPhase::ready(); }));
    EXPECT_EQ(store->batch()->intake(), CaptureIntake::drop);

    controller.scheduleDragDismiss();
    EXPECT_FALSE(jobs.isPending(dismiss));
    EXPECT_TRUE(popoverShows());
}

TEST_F(InstalledDropShelfTest, ADropOnThePanelCommitsTheDragItRevealed)
{
    // The drag is revealed on the drop view and then carried onto the panel. A drop there commits
    // it just like a drop on the window.
    ASSERT_TRUE(enter(controller.dropView()));
    jobs.run(reveal);
    leave(controller.dropView());
    ASSERT_TRUE(enter(panel()));
    ASSERT_TRUE(drop(panel()));

    EXPECT_TRUE(controller.dragCommitted());
    EXPECT_FALSE(jobs.isPending(dismiss));
    EXPECT_TRUE(popoverShows());
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->phase() == DropShelfPhase::ready(); }));
    EXPECT_EQ(store->batch()->items().size(), 1U);
}

TEST_F(InstalledDropShelfTest, TheRevealOfAnEarlierDragNeverFiresOnceANewerOneBegan)
{
    ASSERT_TRUE(enter(controller.dropView()));
    // Keeps the first drag's reveal callback. After a leave and a new enter, the gate holds a
    // newer token, so calling the old callback shows nothing. Only the second drag's job reveals
    // the panel.
    const auto firstReveal = jobs.job(reveal).pending;
    leave(controller.dropView());
    ASSERT_TRUE(enter(controller.dropView()));

    firstReveal();
    EXPECT_FALSE(popoverShows());
    jobs.run(reveal);
    EXPECT_TRUE(popoverShows());
}

TEST_F(InstalledDropShelfTest, APanelOpenedByAClickNeverClosesByItself)
{
    // A panel opened by a click keeps reason click through a later drag, and leaving schedules no
    // dismiss.
    controller.dropView()->button()->click();
    ASSERT_TRUE(enter(controller.dropView()));
    jobs.run(reveal);
    leave(controller.dropView());

    EXPECT_EQ(controller.presentationReason(), DropShelfStatusController::PresentationReason::click);
    EXPECT_FALSE(jobs.isPending(dismiss));
    EXPECT_TRUE(popoverShows());
}

TEST_F(InstalledDropShelfTest, ThePanelStepsAsideForTheFileDialogAndComesBack)
{
    controller.dropView()->button()->click();
    QSignalSpy closings(controller.popover(), &DropShelfPopover::closed);
    // The chooser will answer with one link. Pressing choose-files closes the popover exactly once
    // for the dialog, then reopens it with reason click, and the capture runs with the open
    // intake.
    chooser->answer = {QUrl("https://example.org/table.csv")};

    panel()->findChild<QPushButton*>("drop-shelf-choose-files")->click();

    EXPECT_EQ(closings.count(), 1);
    EXPECT_TRUE(popoverShows());
    EXPECT_EQ(controller.presentationReason(), DropShelfStatusController::PresentationReason::click);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->phase() == DropShelfPhase::ready(); }));
    EXPECT_EQ(store->batch()->intake(), CaptureIntake::open);
}

TEST_F(InstalledDropShelfTest, TheMenuBringsBackAClosedDropWindowWithThePanel)
{
    // After the drop window is closed, showShelf shows both the window and the panel, with reason
    // click.
    controller.dropView()->close();

    controller.showShelf();

    EXPECT_TRUE(controller.dropView()->isVisible());
    EXPECT_TRUE(popoverShows());
    EXPECT_EQ(controller.presentationReason(), DropShelfStatusController::PresentationReason::click);
}

TEST_F(DropShelfStatusControllerTest, AClosedDropWindowStaysClosedAtTheNextStartsUntilTheMenuBringsItBack)
{
    // Settings live in an INI file in the temporary folder, and every simulated start reads and
    // writes the same file.
    QSettings defaults(QString::fromStdString((folder / "settings.ini").string()), QSettings::IniFormat);
    // One start of the app: a controller over the same user defaults, installed as a window appears.
    const auto start = [&] {
        auto started = std::make_unique<DropShelfStatusController>(jobs.factory(), chooser, &defaults);
        started->install(*store, navigation);
        started->installStatusItem();
        return started;
    };

    // A closed window is remembered: the next start builds the window but keeps it hidden.
    // showShelf shows it and records that, so the third start shows it again.
    auto first = start();
    EXPECT_TRUE(first->dropView()->isVisible()) << "shown until the user closes it";
    first->dropView()->close();
    // Destroying each controller before the next start means every start reads the settings
    // afresh.
    first.reset();

    auto second = start();
    ASSERT_NE(second->dropView(), nullptr) << "built, so that the menu can bring it back";
    EXPECT_FALSE(second->dropView()->isVisible());
    second->showShelf();
    EXPECT_TRUE(second->dropView()->isVisible());
    second.reset();

    EXPECT_TRUE(start()->dropView()->isVisible()) << "brought back, it shows at the next start again";
}

TEST_F(InstalledDropShelfTest, TheDesignLabOpensInOneWindowThatIsKept)
{
    controller.dropView()->button()->click();
    // The compare button closes the popover and opens a 1040 by 720 design lab. Opening the lab
    // again after closing it reuses the same window.
    panel()->findChild<QPushButton*>("drop-shelf-compare")->click();

    EXPECT_FALSE(popoverShows());
    DropShelfDesignLabView* lab = controller.designLabWindow();
    ASSERT_NE(lab, nullptr);
    EXPECT_TRUE(lab->isVisible());
    EXPECT_EQ(lab->windowTitle(), "Drop Shelf Design Lab");
    EXPECT_EQ(lab->size(), QSize(1040, 720));

    lab->close();
    controller.openDesignLab();
    EXPECT_EQ(controller.designLabWindow(), lab);
    EXPECT_TRUE(lab->isVisible());
}

TEST_F(InstalledDropShelfTest, OpenInWorkbenchBringsTheMainWindowNotTheDesignLabToTheFront)
{
    // The main window is exposed and the design lab is made active first. Opening the workbench
    // from the panel must then activate the main window rather than the lab.
    QMainWindow main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    controller.openDesignLab();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.designLabWindow()));
    store->capture({QUrl("https://example.org/table.csv")}, CaptureIntake::drop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->phase() == DropShelfPhase::ready(); }));
    controller.dropView()->button()->click();

    panel()->findChild<QPushButton*>("drop-shelf-open-workbench")->click();

    EXPECT_FALSE(popoverShows());
    EXPECT_EQ(navigation.selectedWorkspace(), WorkbenchWorkspace::filesMedia);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
}

} // namespace
} // namespace quillbrae
