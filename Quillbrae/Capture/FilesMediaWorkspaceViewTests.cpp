/*
 * Tests FilesMediaWorkspaceView against a real DropShelfStore, a WorkbenchNavigationModel and a
 * CaptureRouteReviewModel that outlive each view. A test can drive the models and check the
 * widgets, or click the widgets and check the models. The store's intake worker reads files
 * through a HashGate, which lets a test hold one file mid-read to see the reading and stopping
 * states. File choosing goes through a ScriptedFileChooser whose answer the test sets. Widgets are
 * found by object name and must be visible, so each view is shown before it is searched.
 */
#include "Capture/FilesMediaWorkspaceView.h"

#include "Capture/CaptureRouteReviewModel.h"
#include "Capture/CaptureRouteReviewView.h"
#include "Capture/DropShelfStore.h"
#include "Capture/RoutingLedgerView.h"
#include "WorkbenchNavigation/WorkbenchNavigationModel.h"

#include "CaptureAccessRecorder.h"
#include "CaptureHashGate.h"
#include "CaptureTestDoubles.h"
#include "TemporaryDirectory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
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

class FilesMediaWorkspaceViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creates, in the temporary folder, the six files that the tests refer to by name through
        // fileURL.
        for (const char* name : {"a.pdf", "b.csv", "c.png", "d.bin", "e.txt", "f.json"})
            writeFile(folder / name, name);
    }

    QUrl fileURL(const char* name) const
    {
        return QUrl::fromLocalFile(QString::fromStdString((folder / name).string()));
    }

    std::unique_ptr<FilesMediaWorkspaceView> makeView()
    {
        // The view is built on the fixture's store, models and chooser, so every view made in one
        // test shares their state; the last test depends on this.
        auto view = std::make_unique<FilesMediaWorkspaceView>(store, navigation, review, chooser);
        // The view is shown because part returns only visible widgets; with a hidden view every
        // lookup would give null.
        view->resize(1100, 800);
        view->show();
        return view;
    }

    void captureAndWait(const QList<QUrl>& urls)
    {
        store.capture(urls, CaptureIntake::drop);
        // Waits for both the ready phase and the end of the operation. An ASSERT here only leaves
        // this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready() && !store.operationID(); }));
    }

    // The visible part of that name; widgets a view adds are shown once the event loop has run.
    template <class Widget = QWidget>
    static Widget* part(const QWidget& within, const char* name)
    {
        QCoreApplication::processEvents();
        const auto found = within.findChildren<Widget*>(QLatin1String(name));
        // Several children may share a name, for example on a page that is not shown. The first
        // visible one wins, and null means none is visible.
        for (Widget* widget : found)
            if (widget->isVisible())
                return widget;
        return nullptr;
    }

    // Returns the text of a label with that name, else of a child label named "text" inside it,
    // else the widget's accessible name. It returns an empty string when no visible widget has the
    // name, so a missing part fails as a text mismatch rather than a crash.
    static QString textOf(const QWidget& within, const char* name)
    {
        const QWidget* widget = part(within, name);
        if (!widget)
            return {};
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            return label->text();
        if (const auto* text = widget->findChild<QLabel*>(QStringLiteral("text")))
            return text->text();
        return widget->accessibleName();
    }

    std::vector<std::string> capturedNames() const
    {
        std::vector<std::string> names;
        // Dereferences the store's batch, so call this only after a capture has reached ready.
        for (const auto& item : store.batch()->items())
            names.push_back(item.originalName());
        return names;
    }

    static void drop(QWidget& target, const QMimeData& data, bool& accepted)
    {
        // The enter event goes first, as in a real drag. Only the drop event's acceptance is
        // reported, since that tells whether the view took the URLs.
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &dropped);
        accepted = dropped.isAccepted();
    }

    TemporaryDirectory folder;
    CaptureAccessRecorder access;
    HashGate gate;
    // Members are built in declaration order, so gate and access must stay above store, whose
    // intake worker is made from them.
    DropShelfStore store{DropShelfIntakeWorker(gate.access(), CaptureRoutingPolicy(), access.makeStore())};
    WorkbenchNavigationModel navigation;
    CaptureRouteReviewModel review;
    // While no answer is set, a choice through this chooser captures nothing, as the choose-files
    // test shows.
    std::shared_ptr<ScriptedFileChooser> chooser = std::make_shared<ScriptedFileChooser>();
};

TEST_F(FilesMediaWorkspaceViewTest, WithNothingCapturedTheInboxIsEmptyAndOnlyTheOverviewIsListed)
{
    const auto view = makeView();
    EXPECT_EQ(view->windowTitle(), "Files & Media");
    ASSERT_NE(view->sidebarRow(FilesMediaWorkspaceDestination::overview()), nullptr);
    EXPECT_TRUE(view->sidebarRow(FilesMediaWorkspaceDestination::overview())->isChecked());
    EXPECT_EQ(part(*view, "current-capture-row"), nullptr);
    EXPECT_EQ(view->detail(), view->overview());
    EXPECT_EQ(textOf(*view->captureStatus(), "title"), "Inbox is empty");
    EXPECT_EQ(textOf(*view->captureStatus(), "description"),
              "Use this window or the Talvik menu-bar tray to capture a batch.");
    EXPECT_NE(part(*view, "media-boundary"), nullptr);

    // A random ID matches no captured batch, so asking for its review shows the unavailable page
    // and unchecks the overview row.
    navigation.setFilesMediaDestination(FilesMediaWorkspaceDestination::captureReview(UUID::random()));
    EXPECT_EQ(view->detail()->objectName(), "capture-unavailable");
    EXPECT_EQ(textOf(*view->detail(), "title"), "Capture no longer available");
    EXPECT_FALSE(view->sidebarRow(FilesMediaWorkspaceDestination::overview())->isChecked());
}

TEST_F(FilesMediaWorkspaceViewTest, TheCaptureControlsCarryTheirShortcuts)
{
    const auto view = makeView();
    auto* choose = part<QPushButton>(*view, "files-media-choose-files");
    auto* paste = part<QPushButton>(*view, "files-media-paste");
    ASSERT_NE(choose, nullptr);
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(choose->text(), "Choose Files…");
    EXPECT_EQ(choose->shortcut(), QKeySequence("Ctrl+Shift+O"));
    EXPECT_EQ(paste->text(), "Paste File or Link");
    EXPECT_EQ(paste->shortcut(), QKeySequence("Ctrl+Shift+V"));
    EXPECT_EQ(part(*view, "drop-zone")->accessibleName(), "Capture files. No files will be changed.");
}

TEST_F(FilesMediaWorkspaceViewTest, ReadingCountsItsItemsAndCancelStopsTheCapture)
{
    const auto view = makeView();
    // Holds the read of a.pdf so the capture stays in the reading phase until letGo.
    gate.hold("a.pdf", HashGate::OnStop::cancel);
    store.capture({fileURL("a.pdf")}, CaptureIntake::drop);
    // Checked at once, with no wait, because the reading text appears as soon as the capture
    // starts.
    EXPECT_EQ(textOf(*view->captureStatus(), "reading-text"), "Capturing 1 item");
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.isWaiting("a.pdf"); }));
    // Cancel while the read is held moves the store to stopping; the operation ends only after the
    // gate lets the file go.
    part<QPushButton>(*view->captureStatus(), "files-media-cancel")->click();
    EXPECT_EQ(store.phase(), DropShelfPhase::stopping());
    EXPECT_EQ(textOf(*view->captureStatus(), "stopping-text"), "Stopping capture and releasing access…");
    gate.letGo("a.pdf");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.operationID(); }));

    // Twelve links plus one file give 13 items, so the count covers links as well as files. The
    // held b.csv keeps the phase at reading while the text is checked.
    QList<QUrl> twelve;
    for (int n = 0; n < 12; ++n)
        twelve << QUrl(QStringLiteral("https://example.org/%1.pdf").arg(n));
    gate.hold("b.csv", HashGate::OnStop::cancel);
    store.capture(twelve << fileURL("b.csv"), CaptureIntake::drop);
    EXPECT_EQ(textOf(*view->captureStatus(), "reading-text"), "Capturing 13 items");
    gate.letGo("b.csv");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready(); }));
}

TEST_F(FilesMediaWorkspaceViewTest, AReadyBatchIsSummarisedListedAndOpensItsReview)
{
    const auto view = makeView();
    // Five files and one web link, so the "6 captured" count includes the link.
    ASSERT_NO_FATAL_FAILURE(captureAndWait({fileURL("a.pdf"), fileURL("b.csv"), fileURL("c.png"), fileURL("d.bin"),
                                            fileURL("e.txt"), QUrl("https://example.org/notes")}));
    const CaptureBatch batch = *store.batch();
    EXPECT_EQ(textOf(*view->captureStatus(), "captured-count"), "6 captured");
    EXPECT_EQ(view->captureStatus()->findChild<RoutingLedgerView*>()->batch(), batch);
    EXPECT_EQ(review.batchID(), batch.id()) << "a new batch is loaded into the review at once";

    const auto reviewDestination = FilesMediaWorkspaceDestination::captureReview(batch.id());
    auto* row = view->sidebarRow(reviewDestination);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), "Current capture");
    EXPECT_FALSE(row->isChecked());

    // The spy starts before the workspace is selected, so its single change comes from
    // setSelectedWorkspace. The review button must add none, because Files & Media is already
    // selected.
    QSignalSpy workspaceChanges(&navigation, &WorkbenchNavigationModel::selectedWorkspaceChanged);
    navigation.setSelectedWorkspace(WorkbenchWorkspace::filesMedia);
    part<QPushButton>(*view->captureStatus(), "files-media-review-routes")->click();
    EXPECT_EQ(navigation.filesMediaDestination(), reviewDestination);
    EXPECT_EQ(workspaceChanges.count(), 1) << "already selected: nothing more is announced";
    EXPECT_TRUE(row->isChecked());
    EXPECT_FALSE(view->sidebarRow(FilesMediaWorkspaceDestination::overview())->isChecked());
    ASSERT_NE(view->routeReview(), nullptr);
    EXPECT_EQ(view->routeReview()->batch(), batch);
    EXPECT_EQ(part(*view, "files-media-choose-files"), nullptr) << "capture controls live in the overview only";

    // Clicking the overview row takes the detail back to the overview page.
    view->sidebarRow(FilesMediaWorkspaceDestination::overview())->click();
    EXPECT_EQ(view->detail(), view->overview());
    EXPECT_TRUE(view->sidebarRow(FilesMediaWorkspaceDestination::overview())->isChecked());
}

TEST_F(FilesMediaWorkspaceViewTest, PressingTheOverviewWhileShownAnnouncesNothing)
{
    const auto view = makeView();
    QSignalSpy changes(&navigation, &WorkbenchNavigationModel::filesMediaDestinationChanged);
    // Overview is already the destination, so this click must not emit
    // filesMediaDestinationChanged.
    view->sidebarRow(FilesMediaWorkspaceDestination::overview())->click();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(view->sidebarRow(FilesMediaWorkspaceDestination::overview())->isChecked());
}

TEST_F(FilesMediaWorkspaceViewTest, ClearingTheBatchTakesItsRowAwayAndKeepsTheReviewModel)
{
    const auto view = makeView();
    ASSERT_NO_FATAL_FAILURE(captureAndWait({fileURL("a.pdf")}));
    const UUID id = store.batch()->id();
    ASSERT_NE(part(*view, "current-capture-row"), nullptr);
    // Clearing leaves the store with no batch. The sidebar row goes, the status returns to empty,
    // and the review model keeps the last batch's ID.
    store.clear();
    EXPECT_EQ(part(*view, "current-capture-row"), nullptr);
    EXPECT_EQ(textOf(*view->captureStatus(), "title"), "Inbox is empty");
    EXPECT_EQ(review.batchID(), id) << "a change to no batch loads nothing";
}

TEST_F(FilesMediaWorkspaceViewTest, ANewCaptureLeavesTheOldReviewUnavailableAndTheNewOneStartsFromItsProposals)
{
    const auto view = makeView();
    ASSERT_NO_FATAL_FAILURE(captureAndWait({fileURL("d.bin")}));
    const CaptureBatch first = *store.batch();
    view->reviewRoutes(first);
    ASSERT_NE(view->routeReview(), nullptr);
    QComboBox* picker = view->routeReview()->picker(first.items()[0].id());
    // setCurrentIndex alone does not emit activated, which Qt sends only on a user's choice. The
    // test emits it so the view passes the route to the review model.
    picker->setCurrentIndex(picker->findData(int(WorkbenchRoute::media)));
    emit picker->activated(picker->currentIndex());
    EXPECT_EQ(review.route(first.items()[0]), WorkbenchRoute::media);

    // The second batch also holds d.bin, so its inbox route shows that the first batch's media
    // choice was not carried over.
    ASSERT_NO_FATAL_FAILURE(captureAndWait({fileURL("d.bin"), fileURL("b.csv")}));
    const CaptureBatch second = *store.batch();
    // The detail still points at the first batch's review, which is no longer available.
    EXPECT_EQ(view->detail()->objectName(), "capture-unavailable");
    auto* row = view->sidebarRow(FilesMediaWorkspaceDestination::captureReview(second.id()));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isChecked());
    row->click();
    ASSERT_NE(view->routeReview(), nullptr);
    EXPECT_EQ(view->routeReview()->batch(), second);
    EXPECT_EQ(review.route(second.items()[0]), WorkbenchRoute::inbox) << "its own proposal";
    EXPECT_EQ(view->routeReview()->picker(second.items()[0].id())->currentText(), "Needs route");
}

TEST_F(FilesMediaWorkspaceViewTest, ADropKeepsFilesAndWebLinksInOrderAndRefusesEverythingElse)
{
    const auto view = makeView();
    // A lone mailto link is refused, so handleDrop reports false and the store stays idle.
    EXPECT_FALSE(view->handleDrop({QUrl("mailto:someone@example.org")}));
    EXPECT_EQ(store.phase(), DropShelfPhase::idle());

    QMimeData mail;
    mail.setUrls({QUrl("mailto:someone@example.org")});
    bool accepted = true;
    drop(*view->overview(), mail, accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(store.phase(), DropShelfPhase::idle());

    QMimeData mixed;
    // The mailto link in the middle is dropped, while the file and the upper-case HTTPS link keep
    // their order. The link is named by its last path segment, here data.csv.
    mixed.setUrls({fileURL("a.pdf"), QUrl("mailto:x@example.org"), QUrl("HTTPS://example.org/data.csv")});
    drop(*view->overview(), mixed, accepted);
    EXPECT_TRUE(accepted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready(); }));
    EXPECT_EQ(store.batch()->intake(), CaptureIntake::drop);
    EXPECT_THAT(capturedNames(), ElementsAre("a.pdf", "data.csv"));
}

TEST_F(FilesMediaWorkspaceViewTest, APasteCapturesAFileOrAWebLinkAndOtherwiseSaysWhatToCopy)
{
    const auto view = makeView();
    QClipboard* clipboard = QGuiApplication::clipboard();

    // The spaces and the newline around the link are ignored.
    clipboard->setText(QStringLiteral("  https://example.org/paper.pdf \n"));
    part<QPushButton>(*view, "files-media-paste")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready(); }));
    EXPECT_EQ(store.batch()->intake(), CaptureIntake::paste);
    EXPECT_THAT(capturedNames(), ElementsAre("paper.pdf"));

    // Text that is not a link, and a link whose scheme is not HTTP, both fail with the same
    // message, which is also shown in the status.
    for (const char* text : {"ordinary words", "ftp://example.org/file.pdf"}) {
        clipboard->setText(QString::fromLatin1(text));
        view->pasteFromPasteboard();
        EXPECT_EQ(store.phase(), DropShelfPhase::failed("Copy a file or an HTTP link, then try again.")) << text;
        EXPECT_EQ(textOf(*view->captureStatus(), "failure"), "Copy a file or an HTTP link, then try again.");
    }

    // The clipboard takes ownership of this QMimeData. With both URLs and text present, the file
    // URL is captured and the text is ignored.
    auto* both = new QMimeData;
    both->setUrls({fileURL("c.png")});
    both->setText(QStringLiteral("https://example.org/ignored"));
    clipboard->setMimeData(both);
    view->pasteFromPasteboard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready(); }));
    EXPECT_THAT(capturedNames(), ElementsAre("c.png"));
    // Cleared so the shared system clipboard carries nothing into later tests.
    clipboard->clear();
}

TEST_F(FilesMediaWorkspaceViewTest, ChosenFilesAreCapturedAsChosenAndACancelledDialogDoesNothing)
{
    const auto view = makeView();
    // With the default chooser the dialog is asked for once. Nothing is captured, and the view is
    // no longer choosing afterwards.
    part<QPushButton>(*view, "files-media-choose-files")->click();
    EXPECT_EQ(chooser->asked, 1);
    EXPECT_FALSE(view->isChoosingFiles());
    EXPECT_EQ(store.phase(), DropShelfPhase::idle());

    // Answered in reverse name order, to show that the batch keeps the order as chosen rather than
    // sorted.
    chooser->answer = {fileURL("f.json"), fileURL("e.txt")};
    view->chooseFiles();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready(); }));
    EXPECT_EQ(store.batch()->intake(), CaptureIntake::open);
    EXPECT_THAT(capturedNames(), ElementsAre("f.json", "e.txt"));
}

// The review lives in the app's model, so a workspace built again finds the choices of the batch.
TEST_F(FilesMediaWorkspaceViewTest, AWorkspaceBuiltAgainShowsTheReviewWithItsChoices)
{
    // The batch is captured, and the destination set, before any view exists, so the first view
    // opens straight on the review.
    ASSERT_NO_FATAL_FAILURE(captureAndWait({fileURL("d.bin")}));
    const CaptureBatch batch = *store.batch();
    navigation.setFilesMediaDestination(FilesMediaWorkspaceDestination::captureReview(batch.id()));
    {
        const auto view = makeView();
        ASSERT_NE(view->routeReview(), nullptr);
        // The route is set through the model and then confirmed through the view's button; leaving
        // the block destroys that view.
        review.setRoute(WorkbenchRoute::data, batch.items()[0].id());
        view->routeReview()->confirmButton()->click();
        ASSERT_TRUE(review.isConfirmed(batch));
    }
    // The second view can show "Data" and the confirmed status only from the review model's state.
    const auto again = makeView();
    ASSERT_NE(again->routeReview(), nullptr);
    EXPECT_EQ(again->routeReview()->picker(batch.items()[0].id())->currentText(), "Data");
    EXPECT_EQ(again->routeReview()->status(), CaptureRouteReviewView::Status::confirmed);
}

} // namespace
} // namespace quillbrae
