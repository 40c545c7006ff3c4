/*
 * Exercises CaptureRouteReviewView against a real CaptureRouteReviewModel and a reference store
 * made by CaptureAccessRecorder, using files written into a temporary folder. The fixture writes
 * and registers files, turns them into item drafts, and assembles the drafts into a batch with a
 * fixed ID. It then shows the view, whose appearance loads the batch into the model, and makes
 * route choices through the pickers as a user would. The tests check row texts and accessible
 * names, which status message wins, the confirm button's state and palette, files removed before
 * an appearance, an unreadable FIFO, the recheck on each appearance, and stacked rows at large
 * text sizes.
 */
#include "Capture/CaptureRouteReviewView.h"

#include "Capture/CaptureRouteReviewModel.h"
#include "Capture/DropShelfIntakeWorker.h"
#include "Capture/RoutingLedgerView.h"

#include "CaptureAccessRecorder.h"
#include "TemporaryDirectory.h"
#include "WorkbenchTestDrafts.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace quillbrae {
namespace {

using testing::CaptureAccessRecorder;
using testing::TemporaryDirectory;
using testing::writeFile;

// Members are built before any view a test creates and outlive it, which matters because each view
// holds references to `review` and `*references`.
class CaptureRouteReviewViewTest : public ::testing::Test {
protected:
    // A local file written into the folder and registered, proposed for `route`.
    ItemDraft localFile(std::uint8_t n, const char* name, WorkbenchRoute route)
    {
        // The file holds its own name as its contents, so it exists on disk before it is
        // registered.
        writeFile(folder / name, name);
        ItemDraft draft;
        draft.id = testID(n);
        // The view later uses this reference to check whether the file can be reopened, so
        // removing the file is how tests make an item unreachable.
        draft.referenceID = references->registerFile(folder / name);
        draft.originalName = name;
        draft.route = route;
        // Inbox proposals get an unrouted item's explanation and all other routes get a recognized
        // format's explanation; the row accessible names checked below end with this text.
        draft.explanation =
            route == WorkbenchRoute::inbox ? "No safe automatic route" : "Recognized paper or document format";
        return draft;
    }

    static CaptureBatch batchOf(std::vector<ItemDraft> items)
    {
        BatchDraft draft;
        // A fixed ID keeps the expected batch line stable, because the view shows only its first
        // eight characters, as in "Batch 1F0C2A9B".
        draft.id = *UUID::parse("1F0C2A9B-0000-4000-8000-000000000001");
        draft.items = std::move(items);
        return draft.build();
    }

    std::unique_ptr<CaptureRouteReviewView> show(const CaptureBatch& batch)
    {
        // Showing the view sends the show event that loads the batch into `review` and checks
        // reachability, so tests can read the status and rows right after this call.
        auto view = std::make_unique<CaptureRouteReviewView>(batch, review, *references);
        view->resize(1000, 800);
        view->show();
        return view;
    }

    static void choose(CaptureRouteReviewView& view, const UUID& itemID, WorkbenchRoute route)
    {
        QComboBox* picker = view.picker(itemID);
        ASSERT_NE(picker, nullptr);
        // Picker entries carry the route's integer value as their data, and a route that is not
        // offered gives index -1.
        const int index = picker->findData(int(route));
        picker->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so it
        // is emitted here by hand to reach the view's handler for a user's choice.
        emit picker->activated(index);
    }

    // Looks a part up by object name among all descendants: a label gives its text, any other
    // widget gives its accessible name, and a missing part gives an empty string.
    static QString shown(const QWidget& view, const char* name)
    {
        const auto* part = view.findChild<QWidget*>(QLatin1String(name));
        if (!part)
            return {};
        if (const auto* label = qobject_cast<const QLabel*>(part))
            return label->text();
        return part->accessibleName();
    }

    TemporaryDirectory folder;
    CaptureAccessRecorder access;
    // Shared so that the intake worker in the FIFO test can hold the same store the view checks.
    std::shared_ptr<CaptureReferenceStore> references = access.makeStore();
    CaptureRouteReviewModel review;
};

TEST_F(CaptureRouteReviewViewTest, EachItemShowsItsFingerprintProposalAndChoice)
{
    ItemDraft paper = localFile(1, "paper.pdf", WorkbenchRoute::papers);
    // Seven leading characters plus 57 zeros make 64, the length of a hex SHA-256 digest; the row
    // shows only the first seven.
    paper.sha256 = "3f9a1c2" + std::string(57, '0');
    ItemDraft link = linkDraft(2, "https://example.org/article");
    link.explanation = "Link only; route inferred from its name. Nothing was downloaded.";
    const CaptureBatch batch = batchOf({paper, link});
    const auto view = show(batch);

    EXPECT_EQ(review.batchID(), batch.id()) << "the appearance loads the batch";
    EXPECT_EQ(shown(*view, "batch-line"), "Batch 1F0C2A9B \u00B7 2 items");
    EXPECT_EQ(view->ledger()->batch(), batch);
    EXPECT_EQ(view->ledger()->rowHeight(), 78);

    const QWidget* paperRow = view->row(testID(1));
    ASSERT_NE(paperRow, nullptr);
    EXPECT_EQ(shown(*paperRow, "fingerprint"), "3f9a1c2");
    EXPECT_EQ(shown(*paperRow, "proposal"), "Proposed: Papers");
    EXPECT_EQ(paperRow->accessibleName(),
              "paper.pdf, Proposed Papers, Chosen Papers, 3f9a1c2, Recognized paper or document format");
    EXPECT_EQ(view->picker(testID(1))->currentText(), "Papers");
    EXPECT_EQ(view->picker(testID(1))->accessibleName(), "Chosen workspace for paper.pdf");
    // Four choices are offered, with "Needs route" last at index 3.
    EXPECT_EQ(view->picker(testID(1))->count(), 4);
    EXPECT_EQ(view->picker(testID(1))->itemText(3), "Needs route");

    const QWidget* linkRow = view->row(testID(2));
    EXPECT_EQ(shown(*linkRow, "fingerprint"), "Link only \u00B7 not fetched");
    // The link's row is named after the last piece of its path, and its fingerprint text appears
    // here with a comma where the visible label has a middle dot.
    EXPECT_EQ(linkRow->accessibleName(),
              "article, Proposed Needs route, Chosen Needs route, Link only, not fetched, Link only; route inferred "
              "from its name. Nothing was downloaded.");
    EXPECT_FALSE(view->showsUnreachableWarning(testID(2))) << "links are never unreachable";
    EXPECT_TRUE(view->unreachableItemIDs().empty());
}

TEST_F(CaptureRouteReviewViewTest, AnUnresolvedItemHoldsTheConfirmationBackUntilItIsRouted)
{
    const CaptureBatch batch =
        batchOf({localFile(1, "paper.pdf", WorkbenchRoute::papers), localFile(2, "blob.bin", WorkbenchRoute::inbox)});
    const auto view = show(batch);

    // The blob.bin item is proposed for the inbox, so it counts as unresolved; that outranks the
    // changes status and disables confirming.
    EXPECT_EQ(view->status(), CaptureRouteReviewView::Status::unresolved);
    EXPECT_EQ(view->statusText(), "Choose a workspace for 1 unresolved item before confirming.");
    EXPECT_FALSE(view->confirmButton()->isEnabled());
    EXPECT_EQ(view->confirmButton()->text(), "Confirm Routes");
    EXPECT_EQ(view->confirmButton()->accessibleDescription(),
              "Confirms this session's route choices without changing or handing off files");

    choose(*view, testID(2), WorkbenchRoute::data);
    // The choice reaches the model at once and is looked up by the item taken from the batch.
    EXPECT_EQ(review.route(batch.items()[1]), WorkbenchRoute::data);
    EXPECT_TRUE(view->showsChangedMark(testID(2)));
    EXPECT_FALSE(view->showsChangedMark(testID(1)));
    EXPECT_EQ(view->statusText(), "1 route differs from the original proposal.");
    ASSERT_TRUE(view->confirmButton()->isEnabled());

    view->confirmButton()->click();
    EXPECT_TRUE(review.isConfirmed(batch));
    EXPECT_EQ(view->status(), CaptureRouteReviewView::Status::confirmed);
    EXPECT_EQ(view->statusText(), "Routes confirmed for this preview session. No files were handed off or changed.");
    EXPECT_TRUE(view->confirmButton()->isEnabled()) << "confirming again keeps it confirmed";

    // Any choice afterwards, even the route the item has, withdraws the confirmation.
    choose(*view, testID(1), WorkbenchRoute::papers);
    EXPECT_FALSE(review.isConfirmed(batch));
    EXPECT_EQ(view->status(), CaptureRouteReviewView::Status::changes);

    // Choosing the inbox again makes the item unresolved and clears its changed mark, because it
    // now matches its proposal.
    choose(*view, testID(2), WorkbenchRoute::inbox);
    EXPECT_EQ(view->status(), CaptureRouteReviewView::Status::unresolved);
    EXPECT_FALSE(view->confirmButton()->isEnabled());
    EXPECT_FALSE(view->showsChangedMark(testID(2)));

    // Prominent while it can be pressed, and drawn as the style draws any disabled button while it
    // cannot.
    const QPalette shown = view->confirmButton()->palette();
    // A default button's palette is the reference: the confirm button's active Button and
    // ButtonText must equal that palette's Highlight and HighlightedText, while its disabled
    // colours stay as they are.
    const QPalette plain = QPushButton().palette();
    for (const auto role : {QPalette::Button, QPalette::ButtonText}) {
        EXPECT_EQ(
            shown.color(QPalette::Active, role),
            plain.color(QPalette::Active, role == QPalette::Button ? QPalette::Highlight : QPalette::HighlightedText));
        EXPECT_EQ(shown.color(QPalette::Disabled, role), plain.color(QPalette::Disabled, role));
    }
}

TEST_F(CaptureRouteReviewViewTest, WithNothingChangedTheStatusCountsNoDifference)
{
    const auto view = show(batchOf({localFile(1, "paper.pdf", WorkbenchRoute::papers)}));
    // Zero takes the plural form.
    EXPECT_EQ(view->statusText(), "0 routes differ from the original proposal.");
    EXPECT_TRUE(view->confirmButton()->isEnabled());
    // The batch line's item count is not pluralized, so one item reads "1 items".
    EXPECT_EQ(shown(*view, "batch-line"), "Batch 1F0C2A9B \u00B7 1 items");
}

TEST_F(CaptureRouteReviewViewTest, AFileGoneBeforeTheScreenAppearsBlocksConfirmationAndSaysSo)
{
    const CaptureBatch batch =
        batchOf({localFile(1, "paper.pdf", WorkbenchRoute::papers), localFile(2, "table.csv", WorkbenchRoute::data),
                 localFile(3, "blob.bin", WorkbenchRoute::inbox)});
    // Removing two registered files before the first appearance makes their references fail the
    // reachability check that the show event runs.
    std::filesystem::remove(folder / "paper.pdf");
    std::filesystem::remove(folder / "table.csv");
    const auto view = show(batch);

    EXPECT_EQ(view->unreachableItemIDs(), (std::set<UUID>{testID(1), testID(2)}));
    EXPECT_TRUE(view->showsUnreachableWarning(testID(1)));
    EXPECT_FALSE(view->showsUnreachableWarning(testID(3)));
    EXPECT_EQ(view->status(), CaptureRouteReviewView::Status::unreachable) << "before the unresolved item";
    EXPECT_EQ(view->statusText(), "2 items can no longer be reopened. Capture them again before confirming routes.");
    EXPECT_TRUE(
        view->row(testID(1))->accessibleName().endsWith(", Can\u2019t be reopened. Add it again from its folder"));

    // Routing the last unresolved item satisfies the model, yet the view still holds confirmation
    // back while any item is unreachable.
    choose(*view, testID(3), WorkbenchRoute::media);
    EXPECT_TRUE(review.canConfirm(batch));
    EXPECT_FALSE(view->confirmButton()->isEnabled());
}

TEST_F(CaptureRouteReviewViewTest, AnItemThatCouldNotBeReadIsSetApartAndTheRestCanBeConfirmed)
{
    // Captured as the app captures: a FIFO is never read (even by root, who can read any file).
    writeFile(folder / "paper.pdf", "%PDF-1.4");
    const std::filesystem::path pipe = folder / "stream.pdf";
    // mkfifo returns 0 on success, and 0600 gives only the owner read and write access.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The real intake worker captures both inputs with the fixture's store, so the FIFO item comes
    // out marked as a failed read instead of being built by hand.
    const DropShelfIntakeWorker worker(DropShelfFileAccess::system(), CaptureRoutingPolicy(), references);
    const auto fileURL = [](const std::filesystem::path& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path.string()));
    };
    const CaptureBatch batch = worker.capture(
        {DropShelfInput::localFile(fileURL(folder / "paper.pdf")), DropShelfInput::localFile(fileURL(pipe))},
        CaptureIntake::open, {});
    ASSERT_EQ(batch.items().size(), 2u);
    const UUID paperID = batch.items()[0].id();
    const UUID pipeID = batch.items()[1].id();
    ASSERT_TRUE(isReadFailedItem(batch.items()[1]));
    const auto view = show(batch);

    EXPECT_TRUE(view->unreachableItemIDs().empty()) << "never read is not moved away";
    EXPECT_FALSE(view->showsUnreachableWarning(pipeID));
    EXPECT_TRUE(view->showsUnreadableNote(pipeID));
    EXPECT_FALSE(view->showsUnreadableNote(paperID));
    EXPECT_FALSE(view->picker(pipeID)->isEnabled()) << "nothing of it to route";
    EXPECT_EQ(shown(*view->row(pipeID), "fingerprint"), "Unreadable");
    EXPECT_TRUE(view->row(pipeID)->accessibleName().contains(
        "Couldn\u2019t read this item: It isn\u2019t a regular file, so its contents weren\u2019t read."))
        << view->row(pipeID)->accessibleName().toStdString();
    EXPECT_TRUE(view->row(pipeID)->accessibleName().endsWith(", Not read, it stays out of the routes"));
    // With nothing unresolved or unreachable, the status falls through to changes; the unreadable
    // item is left out of the routes rather than blocking them.
    EXPECT_EQ(view->status(), CaptureRouteReviewView::Status::changes);
    EXPECT_EQ(shown(*view, "unreadable-message"),
              "1 item couldn\u2019t be read and stays where it is, out of the routes.");

    ASSERT_TRUE(view->confirmButton()->isEnabled());
    view->confirmButton()->click();
    EXPECT_TRUE(review.isConfirmed(batch));
    EXPECT_EQ(view->statusText(), "Routes confirmed for this preview session. No files were handed off or changed.");
}

TEST_F(CaptureRouteReviewViewTest, ReachabilityIsCheckedAgainAtEachAppearanceAndChoicesStay)
{
    const CaptureBatch batch = batchOf({localFile(1, "paper.pdf", WorkbenchRoute::papers)});
    const auto view = show(batch);
    // Confirming first lets the test show that the model's confirmation survives the later loss of
    // the file.
    view->confirmButton()->click();
    ASSERT_TRUE(review.isConfirmed(batch));

    std::filesystem::remove(folder / "paper.pdf");
    EXPECT_TRUE(view->unreachableItemIDs().empty()) << "not checked while visible";
    // Hiding and showing again sends a new show event, which reruns the reachability check.
    view->hide();
    view->show();
    EXPECT_EQ(view->statusText(), "1 item can no longer be reopened. Capture it again before confirming routes.");
    EXPECT_TRUE(review.isConfirmed(batch)) << "the model keeps its confirmation";
    EXPECT_FALSE(view->confirmButton()->isEnabled());

    // Writing the file back at the same path makes the reference reopenable at the next
    // appearance, and the kept confirmation shows again.
    writeFile(folder / "paper.pdf", "back");
    view->hide();
    view->show();
    EXPECT_EQ(view->status(), CaptureRouteReviewView::Status::confirmed);
    EXPECT_TRUE(view->confirmButton()->isEnabled());
}

TEST_F(CaptureRouteReviewViewTest, AtAccessibilityTextSizesDetailsStandAboveControls)
{
    const auto view = show(batchOf({localFile(1, "paper.pdf", WorkbenchRoute::papers)}));
    EXPECT_FALSE(view->rowsStacked());
    EXPECT_EQ(view->picker(testID(1))->parentWidget()->width(), 310);
    QFont large = view->font();
    large.setPointSizeF(20);
    // Setting the font sends a font change event, to which the view responds by rechecking the
    // text size; 20 points counts as an accessibility size here.
    view->setFont(large);
    EXPECT_TRUE(view->rowsStacked());
}

} // namespace
} // namespace quillbrae
