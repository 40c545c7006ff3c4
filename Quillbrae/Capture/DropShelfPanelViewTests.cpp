/*
 * Exercises the drop shelf panel against a real DropShelfStore. Its intake worker reads files in a
 * temporary folder through a HashGate, which can hold a named file's hashing so a capture stays in
 * the reading phase. Each test builds a panel with makePanel, whose callbacks count workbench
 * openings and record targeting and choosing changes. It then drives the panel through sent drag
 * events, button clicks, the clipboard or a scripted file chooser. Status widgets are found by
 * object name after the event loop runs, because focus and size settle there.
 */
#include "Capture/DropShelfPanelView.h"

#include "Capture/DropShelfStore.h"
#include "Capture/RoutingLedgerView.h"

#include "CaptureAccessRecorder.h"
#include "CaptureHashGate.h"
#include "CaptureTestDoubles.h"
#include "TemporaryDirectory.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::CaptureAccessRecorder;
using ::testing::ElementsAre;
using testing::HashGate;
using testing::ScriptedFileChooser;
using testing::TemporaryDirectory;
using testing::writeFile;

class DropShelfPanelViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each file's content is its own name, so the three files hash differently.
        for (const char* name : {"a.pdf", "b.csv", "c.png"})
            writeFile(folder / name, name);
    }

    QUrl fileURL(const char* name) const
    {
        return QUrl::fromLocalFile(QString::fromStdString((folder / name).string()));
    }

    std::unique_ptr<DropShelfPanelView> makePanel(DropShelfPanelView::HostCallbacks callbacks = {})
    {
        // A test's own open actions are kept. The targeting and choosing recorders always replace
        // any that are given.
        if (!callbacks.onOpenWorkbench)
            callbacks.onOpenWorkbench = [this] { ++workbenchOpenings; };
        if (!callbacks.onOpenDesignLab)
            callbacks.onOpenDesignLab = [] {};
        callbacks.onDropTargetedChange = [this](bool targeted) { targetedChanges.push_back(targeted); };
        callbacks.onChoosingFilesChange = [this](bool choosing) { choosingChanges.push_back(choosing); };
        auto panel = std::make_unique<DropShelfPanelView>(store, std::move(callbacks), chooser);
        // The panel is shown so that isHidden and focus checks reflect real visibility.
        panel->show();
        return panel;
    }

    template <class Widget = QWidget>
    static Widget* part(const DropShelfPanelView& panel, const char* name)
    {
        // Returns null when no widget has that name, for example after a status rebuild deleted
        // it.
        return panel.findChild<Widget*>(QLatin1String(name));
    }

    // Widgets that the status adds are shown once the event loop has run.
    static bool isShown(const DropShelfPanelView& panel, const char* name)
    {
        // Runs pending events first, so the queued focus and size work from rebuildStatus has
        // happened.
        QCoreApplication::processEvents();
        const auto* widget = part(panel, name);
        return widget && !widget->isHidden();
    }

    void captureAndWait(QList<QUrl> urls)
    {
        // Captures as a drop and waits for ready, leaving a batch in the store for the test.
        store.capture(urls, CaptureIntake::drop);
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready(); }));
    }

    // A drag of `data` that enters the panel and, when `drops`, is dropped there. Gives whether the
    // panel accepted the drag, and the drop.
    static std::pair<bool, bool> drag(DropShelfPanelView& panel, const QMimeData& data, bool drops = true)
    {
        // Both copy and move are offered, so a passing drop also checks that the panel settles on
        // copy.
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&panel, &enter);
        if (!drops) {
            // Without a drop the drag leaves, which must turn the card off again.
            QDragLeaveEvent leave;
            QApplication::sendEvent(&panel, &leave);
            return {enter.isAccepted(), false};
        }
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&panel, &drop);
        return {enter.isAccepted(), drop.isAccepted()};
    }

    std::vector<std::string> capturedNames() const
    {
        std::vector<std::string> names;
        // Assumes the store holds a batch; callers reach ready first.
        for (const auto& item : store.batch()->items())
            names.push_back(item.originalName());
        return names;
    }

    TemporaryDirectory folder;
    CaptureAccessRecorder access;
    HashGate gate;
    // The worker reads through the gate's access, which is what lets gate.hold keep one file's
    // read pending.
    DropShelfStore store{DropShelfIntakeWorker(gate.access(), CaptureRoutingPolicy(), access.makeStore())};
    std::shared_ptr<ScriptedFileChooser> chooser = std::make_shared<ScriptedFileChooser>();
    std::vector<bool> targetedChanges;
    std::vector<bool> choosingChanges;
    int workbenchOpenings = 0;
};

TEST_F(DropShelfPanelViewTest, EveryControlHasItsIdentifierNameAndShortcut)
{
    const auto panel = makePanel();
    struct Control {
        const char* identifier;
        QString name;
        QKeySequence shortcut;
    };
    // Lists every button outside the status section with its name, accessible name and shortcut.
    // The loop also checks that Tab reaches each one.
    const Control controls[] = {
        {"drop-shelf-choose-files", "Choose Files…", QKeySequence("Ctrl+Shift+O")},
        {"drop-shelf-paste-link", "Paste File or Link", QKeySequence("Ctrl+Shift+V")},
        {"drop-shelf-clear", "Clear", {}},
        {"drop-shelf-open-workbench", "Open in Workbench", {}},
        {"drop-shelf-compare", "Open Design Lab", {}},
    };
    for (const auto& control : controls) {
        auto* button = part<QPushButton>(*panel, control.identifier);
        ASSERT_NE(button, nullptr) << control.identifier;
        EXPECT_EQ(button->text(), control.name);
        EXPECT_EQ(button->accessibleName(), control.name);
        EXPECT_EQ(button->shortcut(), control.shortcut) << control.identifier;
        EXPECT_NE(button->focusPolicy() & Qt::TabFocus, 0) << control.identifier;
    }
}

TEST_F(DropShelfPanelViewTest, IdleWithoutABatchShowsNoStatusAndOnlyTheDesignLabAction)
{
    const auto panel = makePanel();
    // With no batch the status is hidden, Clear and Open in Workbench are hidden, and only the
    // design lab button shows, at the standard width of 420.
    EXPECT_TRUE(panel->captureStatus()->isHidden());
    EXPECT_FALSE(isShown(*panel, "drop-shelf-clear"));
    EXPECT_FALSE(isShown(*panel, "drop-shelf-open-workbench"));
    EXPECT_TRUE(isShown(*panel, "drop-shelf-compare"));
    EXPECT_EQ(panel->width(), 420);
    EXPECT_GE(panel->sizeHint().height(), 330);
    EXPECT_LE(panel->sizeHint().height(), 720);
}

TEST_F(DropShelfPanelViewTest, WithoutTheHostsActionsTheirButtonsAreDisabled)
{
    captureAndWait({QUrl("https://example.org/table.csv")});
    // The panel is built after the capture, so it starts with a batch and Clear is enabled. The
    // empty HostCallbacks leave both open buttons disabled.
    DropShelfPanelView panel(store, {}, chooser);
    EXPECT_FALSE(part<QPushButton>(panel, "drop-shelf-open-workbench")->isEnabled());
    EXPECT_FALSE(part<QPushButton>(panel, "drop-shelf-compare")->isEnabled());
    EXPECT_TRUE(part<QPushButton>(panel, "drop-shelf-clear")->isEnabled());
}

TEST_F(DropShelfPanelViewTest, ADropCapturesItsFileAndWebURLsInOrderAsOneBatch)
{
    const auto panel = makePanel();
    QMimeData data;
    // The mailto link is left out and the upper-case HTTPS scheme is kept, so three of the four
    // URLs are captured in drop order.
    data.setUrls(
        {fileURL("a.pdf"), QUrl("mailto:reader@example.org"), QUrl("HTTPS://example.org/table.csv"), fileURL("b.csv")});

    EXPECT_EQ(drag(*panel, data), std::pair(true, true));

    EXPECT_THAT(targetedChanges, ElementsAre(true, false));
    EXPECT_FALSE(panel->isDropTargeted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready(); }));
    EXPECT_EQ(store.batch()->intake(), CaptureIntake::drop);
    EXPECT_THAT(capturedNames(), ElementsAre("a.pdf", "table.csv", "b.csv"));
}

TEST_F(DropShelfPanelViewTest, ADragWithNothingCapturableIsRefusedAndChangesNothing)
{
    const auto panel = makePanel();
    QMimeData data;
    data.setUrls({QUrl("mailto:reader@example.org")});
    // Text is no help when no URL is capturable. The enter is refused, so the host never hears of
    // targeting and handleDrop reports false.
    data.setText("see the attached table");

    EXPECT_EQ(drag(*panel, data), std::pair(false, false));

    EXPECT_TRUE(targetedChanges.empty());
    EXPECT_EQ(store.phase(), DropShelfPhase::idle());
    EXPECT_FALSE(panel->handleDrop({QUrl("mailto:reader@example.org")}));
}

TEST_F(DropShelfPanelViewTest, AHoveringDragLightsTheCardUpUntilItLeaves)
{
    const auto panel = makePanel();
    QMimeData data;
    // Plain text holding a web link counts as an offer, so the enter is accepted and the card
    // lights until the drag leaves.
    data.setText("https://example.org/report.pdf");

    EXPECT_EQ(drag(*panel, data, false), std::pair(true, false));

    EXPECT_THAT(targetedChanges, ElementsAre(true, false));
    EXPECT_EQ(store.phase(), DropShelfPhase::idle());
    // setDropTargeted also works when called directly, and the card's title follows it.
    panel->setDropTargeted(true);
    EXPECT_TRUE(panel->isDropTargeted());
    EXPECT_TRUE(panel->findChild<QLabel*>("drop-title")->text() == "Release to capture one batch");
}

TEST_F(DropShelfPanelViewTest, AHostsDropActionReceivesTheDropInsteadOfTheStore)
{
    QList<QUrl> received;
    DropShelfPanelView::HostCallbacks callbacks;
    callbacks.onDrop = [&](const QList<QUrl>& urls) { received = urls; };
    const auto panel = makePanel(std::move(callbacks));

    // The ftp URL is filtered out before the host sees the list. Because the host takes the drop,
    // the store stays idle.
    EXPECT_TRUE(panel->handleDrop({QUrl("ftp://example.org/a"), QUrl("https://example.org/b")}));

    EXPECT_EQ(received, QList<QUrl>{QUrl("https://example.org/b")});
    EXPECT_EQ(store.phase(), DropShelfPhase::idle());
}

TEST_F(DropShelfPanelViewTest, ARunningCaptureShowsItsProgressAndCanBeCancelled)
{
    // c.png is captured first so a previous batch exists, and the hold on a.pdf keeps the new
    // capture reading.
    captureAndWait({fileURL("c.png")});
    const auto panel = makePanel();
    gate.hold("a.pdf", HashGate::OnStop::cancel);

    store.capture({fileURL("a.pdf"), fileURL("b.csv"), QUrl("https://example.org/")}, CaptureIntake::drop);

    // No event loop run is needed for the title, since the status rebuild is synchronous; only
    // focus and size wait.
    EXPECT_EQ(part<QLabel>(*panel, "reading-title")->text(), "Capturing 3 items");
    EXPECT_TRUE(isShown(*panel, "previous-capture-note"));
    EXPECT_FALSE(isShown(*panel, "drop-shelf-clear")) << "hidden while a capture may still land";
    EXPECT_FALSE(isShown(*panel, "drop-shelf-open-workbench"));
    EXPECT_FALSE(panel->statusIsFocused());

    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.isWaiting("a.pdf"); }));
    part<QPushButton>(*panel, "drop-shelf-cancel")->click();
    // With the cancel option, stopping ends the held read and the store returns to ready with the
    // old batch.
    EXPECT_EQ(store.phase(), DropShelfPhase::stopping());
    EXPECT_EQ(part(*panel, "stopping")->accessibleName(),
              "Stopping capture. Finishing the current read and releasing file access.");

    ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready(); }));
    EXPECT_THAT(capturedNames(), ElementsAre("c.png")) << "the previous capture stays";
    EXPECT_TRUE(isShown(*panel, "drop-shelf-clear"));
}

TEST_F(DropShelfPanelViewTest, ACaptureOfOneItemReadsInTheSingular)
{
    const auto panel = makePanel();
    gate.hold("a.pdf", HashGate::OnStop::cancel);
    store.capture({fileURL("a.pdf")}, CaptureIntake::drop);
    EXPECT_EQ(part<QLabel>(*panel, "reading-title")->text(), "Capturing 1 item");
    // With no earlier batch the note about the previous capture is absent.
    EXPECT_FALSE(isShown(*panel, "previous-capture-note"));
    gate.letGo("a.pdf");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready(); }));

    EXPECT_EQ(part<QLabel>(*panel, "summary-title")->text(), "1 item captured");
}

TEST_F(DropShelfPanelViewTest, AFinishedCaptureShowsItsLedgerTakesFocusAndCanBeCleared)
{
    const auto panel = makePanel();
    captureAndWait({fileURL("a.pdf"), fileURL("b.csv"), QUrl("https://example.org/photo.png")});

    EXPECT_EQ(part<QLabel>(*panel, "summary-title")->text(), "3 items captured");
    auto* header = part(*panel, "summary-header");
    EXPECT_EQ(header->accessibleName(),
              "Captured 3 items. Papers, 1; Data, 1; Media, 1; Needs route, 0. 1 link was "
              "recorded but not fetched. No files changed.");
    EXPECT_TRUE(panel->statusIsFocused());
    // Lets the queued focus call run before the focus widget is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->focusWidget(), header);
    auto* ledger = panel->findChild<RoutingLedgerView*>();
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->batch(), *store.batch());
    EXPECT_EQ(ledger->rowHeight(), 78);

    part<QPushButton>(*panel, "drop-shelf-open-workbench")->click();
    EXPECT_EQ(workbenchOpenings, 1);

    // Clearing returns the store to idle. That hides the status, drops the focus flag and hides
    // Clear.
    part<QPushButton>(*panel, "drop-shelf-clear")->click();
    EXPECT_EQ(store.phase(), DropShelfPhase::idle());
    EXPECT_FALSE(store.batch());
    EXPECT_TRUE(panel->captureStatus()->isHidden());
    EXPECT_FALSE(panel->statusIsFocused());
    EXPECT_FALSE(isShown(*panel, "drop-shelf-clear"));
}

TEST_F(DropShelfPanelViewTest, APastedLinkIsCapturedAndAPasteOfWordsFailsKeepingThePreviousCapture)
{
    const auto panel = makePanel();
    // The leading spaces and newline around the link are accepted, and the batch is marked as a
    // paste.
    QApplication::clipboard()->setText("  https://example.org/report.pdf\n");
    part<QPushButton>(*panel, "drop-shelf-paste-link")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready(); }));
    EXPECT_EQ(store.batch()->intake(), CaptureIntake::paste);
    EXPECT_THAT(capturedNames(), ElementsAre("report.pdf"));

    QApplication::clipboard()->setText("see the attached table");
    // A paste of plain words fails the phase but keeps the first batch, so focus goes to the
    // failure and the summary reads as preserved.
    panel->pasteFromPasteboard();

    EXPECT_EQ(store.phase(), DropShelfPhase::failed("Copy a file or an HTTP link, then try again."));
    auto* failure = part(*panel, "failure");
    EXPECT_EQ(failure->accessibleName(), "Capture stopped. Copy a file or an HTTP link, then try again.");
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->focusWidget(), failure);
    EXPECT_EQ(part<QLabel>(*panel, "summary-title")->text(), "Previous capture preserved");
    EXPECT_TRUE(isShown(*panel, "drop-shelf-clear"));
    EXPECT_TRUE(isShown(*panel, "drop-shelf-open-workbench"));
}

TEST_F(DropShelfPanelViewTest, AStrayPasteDuringACaptureIsToldWithoutStoppingIt)
{
    const auto panel = makePanel();
    // The hold keeps a.pdf reading, so the paste below arrives while a capture runs and is refused
    // rather than failing the phase.
    gate.hold("a.pdf", HashGate::OnStop::cancel);
    store.capture({fileURL("a.pdf")}, CaptureIntake::drop);

    QApplication::clipboard()->setText("see the attached table");
    panel->pasteFromPasteboard();

    EXPECT_EQ(store.phase(), DropShelfPhase::reading(1));
    EXPECT_TRUE(isShown(*panel, "paste-notice"));
    EXPECT_TRUE(isShown(*panel, "drop-shelf-cancel"));
    gate.letGo("a.pdf");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready(); }));
    EXPECT_THAT(capturedNames(), ElementsAre("a.pdf"));
    // Reaching ready is a phase change, which clears the notice and removes its widget.
    EXPECT_EQ(part(*panel, "paste-notice"), nullptr) << "said until the phase changes";
}

TEST_F(DropShelfPanelViewTest, ChosenFilesAreCapturedUnfilteredAsOpenedAndACancelDoesNothing)
{
    const auto panel = makePanel();
    // The scripted chooser first answers nothing. That means one question, choosing goes true then
    // false, and the store stays idle.
    part<QPushButton>(*panel, "drop-shelf-choose-files")->click();
    EXPECT_EQ(chooser->asked, 1);
    EXPECT_THAT(choosingChanges, ElementsAre(true, false));
    EXPECT_FALSE(panel->isChoosingFiles());
    EXPECT_EQ(store.phase(), DropShelfPhase::idle());

    // With an answer the files are captured unfiltered, in the chooser's order, as an open intake.
    chooser->answer = {fileURL("b.csv"), fileURL("a.pdf")};
    panel->chooseFiles();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready(); }));
    EXPECT_EQ(store.batch()->intake(), CaptureIntake::open);
    EXPECT_THAT(capturedNames(), ElementsAre("b.csv", "a.pdf"));
}

TEST_F(DropShelfPanelViewTest, AtAccessibilityTextSizesThePanelIsWider)
{
    QWidget host;
    QFont large = host.font();
    large.setPointSizeF(20);
    host.setFont(large);
    // The panel is a child of host, so host font changes reach it as FontChange events. At 20
    // points the width is 560, and back at 10 it is 420.
    auto* panel = new DropShelfPanelView(store, {}, chooser, &host);
    EXPECT_EQ(panel->width(), 560);
    large.setPointSizeF(10);
    host.setFont(large);
    EXPECT_EQ(panel->width(), 420);
}

} // namespace
} // namespace quillbrae
