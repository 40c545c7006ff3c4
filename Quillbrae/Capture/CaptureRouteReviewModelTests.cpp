/*
 * Checks CaptureRouteReviewModel against small batches built from drafts with fixed test ids. Each
 * test drives the model through load, setRoute and confirm and reads back its properties and
 * counts. An Announcements object, made only after the setup steps, records which change signals
 * each later call emits.
 */
#include "Capture/CaptureRouteReviewModel.h"
#include "Capture/DropShelfIntakeWorker.h"

#include "WorkbenchTestDrafts.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// Builds an item draft with id `testID(n)`, reference "file-n" and `route` as its proposal.
ItemDraft item(std::uint8_t n, WorkbenchRoute route)
{
    ItemDraft draft;
    draft.id = testID(n);
    draft.referenceID = "file-" + std::to_string(n);
    draft.route = route;
    return draft;
}

// Builds a batch with id `testID(id)` holding the given item drafts in order.
CaptureBatch batch(std::uint8_t id, std::vector<ItemDraft> items)
{
    BatchDraft draft;
    draft.id = testID(id);
    draft.items = std::move(items);
    return draft.build();
}

// Counts every announcement of the model.
struct Announcements {
    explicit Announcements(CaptureRouteReviewModel& model)
        : batchID(&model, &CaptureRouteReviewModel::batchIDChanged),
          chosenRoutes(&model, &CaptureRouteReviewModel::chosenRoutesChanged),
          confirmed(&model, &CaptureRouteReviewModel::confirmedBatchIDChanged),
          loadedItems(&model, &CaptureRouteReviewModel::loadedItemIDsChanged)
    {
    }
    // Sums all four spies, so a total of 0 means the call emitted nothing.
    qsizetype total() const { return batchID.count() + chosenRoutes.count() + confirmed.count() + loadedItems.count(); }

    QSignalSpy batchID;
    QSignalSpy chosenRoutes;
    QSignalSpy confirmed;
    QSignalSpy loadedItems;
};

class CaptureRouteReviewModelTest : public ::testing::Test {
protected:
    CaptureRouteReviewModel model;
    // `mixed` proposes one inbox item, so it starts unresolved. `resolved` proposes none, so it
    // can be confirmed right after loading.
    const CaptureBatch mixed =
        batch(100, {item(1, WorkbenchRoute::papers), item(2, WorkbenchRoute::data), item(3, WorkbenchRoute::inbox)});
    const CaptureBatch resolved = batch(101, {item(11, WorkbenchRoute::papers), item(12, WorkbenchRoute::media)});
};

TEST_F(CaptureRouteReviewModelTest, ANewModelHoldsNothing)
{
    EXPECT_FALSE(model.batchID());
    EXPECT_TRUE(model.chosenRoutes().empty());
    EXPECT_FALSE(model.confirmedBatchID());
    EXPECT_TRUE(model.loadedItemIDs().empty());
    EXPECT_FALSE(model.canConfirm(mixed));
    EXPECT_FALSE(model.isConfirmed(mixed));
}

TEST_F(CaptureRouteReviewModelTest, LoadingTakesTheProposalsAsTheFirstChoices)
{
    Announcements announced(model);
    // The first load moves batch id, item ids and routes from empty to values, one signal each.
    model.load(mixed);
    EXPECT_EQ(model.batchID(), testID(100));
    EXPECT_EQ(model.loadedItemIDs(), (std::set<UUID>{testID(1), testID(2), testID(3)}));
    EXPECT_EQ(model.chosenRoutes(),
              (CaptureRouteReviewModel::RouteChoices{{testID(1), WorkbenchRoute::papers},
                                                     {testID(2), WorkbenchRoute::data},
                                                     {testID(3), WorkbenchRoute::inbox}}));
    EXPECT_FALSE(model.confirmedBatchID());
    EXPECT_EQ(announced.batchID.count(), 1);
    EXPECT_EQ(announced.loadedItems.count(), 1);
    EXPECT_EQ(announced.chosenRoutes.count(), 1);
    EXPECT_EQ(announced.confirmed.count(), 0) << "it was none and stays none";
    // Only item 3, proposed to inbox, is unresolved, and no choice differs from its proposal yet.
    EXPECT_EQ(model.unresolvedCount(mixed), 1);
    EXPECT_EQ(model.changedCount(mixed), 0);
}

TEST_F(CaptureRouteReviewModelTest, LoadingTheLoadedBatchAgainKeepsChoicesAndConfirmationSilently)
{
    model.load(resolved);
    model.setRoute(WorkbenchRoute::data, testID(11));
    model.confirm(resolved);
    ASSERT_TRUE(model.isConfirmed(resolved));

    Announcements announced(model);
    // Loading the loaded id again takes the early return in `load`.
    model.load(resolved);
    EXPECT_EQ(announced.total(), 0);
    EXPECT_EQ(model.route(resolved.items()[0]), WorkbenchRoute::data);
    EXPECT_TRUE(model.isConfirmed(resolved));
}

TEST_F(CaptureRouteReviewModelTest, AnotherBatchStartsFromItsProposalsUnconfirmed)
{
    model.load(resolved);
    model.setRoute(WorkbenchRoute::data, testID(11));
    model.confirm(resolved);

    // Switching batches sets aside `resolved`'s choice and confirmation.
    model.load(mixed);
    EXPECT_EQ(model.batchID(), testID(100));
    EXPECT_EQ(model.loadedItemIDs(), (std::set<UUID>{testID(1), testID(2), testID(3)}));
    EXPECT_EQ(model.chosenRoutes().size(), 3u);
    EXPECT_FALSE(model.chosenRoutes().contains(testID(11)));
    EXPECT_FALSE(model.confirmedBatchID());
    EXPECT_FALSE(model.isConfirmed(resolved));
    // Item 11 has no entry among `mixed`'s choices, so `route` falls back to its proposal.
    EXPECT_EQ(model.route(resolved.items()[0]), WorkbenchRoute::papers) << "no choice of the loaded batch covers it";
}

// The decision: choices and confirmation last as long as the app runs, per batch id.
TEST_F(CaptureRouteReviewModelTest, ABatchLoadedAgainGetsBackWhatWasChosenAndConfirmedForIt)
{
    // Sets up two reviews: `resolved` chosen and confirmed, then `mixed` with item 3 moved out of
    // inbox and left unconfirmed.
    model.load(resolved);
    model.setRoute(WorkbenchRoute::data, testID(11));
    model.confirm(resolved);
    model.load(mixed);
    model.setRoute(WorkbenchRoute::media, testID(3));
    EXPECT_TRUE(model.holdsSetAsideReview(testID(101)));

    Announcements announced(model);
    // Reloading `resolved` restores its confirmation, which moves from none to 101 and emits once.
    model.load(resolved);
    EXPECT_EQ(model.route(resolved.items()[0]), WorkbenchRoute::data);
    EXPECT_TRUE(model.isConfirmed(resolved));
    // Item 11 now routes to data against its papers proposal, so 1 route differs.
    EXPECT_EQ(model.changedCount(resolved), 1);
    EXPECT_EQ(announced.confirmed.count(), 1);
    // Restoring a review removes it from the set-aside store.
    EXPECT_FALSE(model.holdsSetAsideReview(testID(101)));

    // And the other batch's unconfirmed choice waits for it in turn.
    model.load(mixed);
    // Item 3's media choice came back, which leaves nothing in inbox, so `mixed` can be confirmed.
    EXPECT_EQ(model.route(mixed.items()[2]), WorkbenchRoute::media);
    EXPECT_FALSE(model.isConfirmed(mixed));
    EXPECT_TRUE(model.canConfirm(mixed));
}

TEST_F(CaptureRouteReviewModelTest, AChoiceAlwaysAnnouncesItselfAndWithdrawsTheConfirmation)
{
    model.load(resolved);
    model.confirm(resolved);
    ASSERT_TRUE(model.isConfirmed(resolved));

    Announcements announced(model);
    // The same route still counts as a choice: one routes signal and one confirmation signal.
    model.setRoute(WorkbenchRoute::papers, testID(11)); // the route it already had
    EXPECT_EQ(announced.chosenRoutes.count(), 1);
    EXPECT_EQ(announced.confirmed.count(), 1);
    EXPECT_FALSE(model.isConfirmed(resolved));
    EXPECT_FALSE(model.confirmedBatchID());

    // The routes signal fires again, but the confirmation was already none and stays silent.
    model.setRoute(WorkbenchRoute::papers, testID(11));
    EXPECT_EQ(announced.chosenRoutes.count(), 2);
    EXPECT_EQ(announced.confirmed.count(), 1) << "none stays none";
}

TEST_F(CaptureRouteReviewModelTest, AChoiceForAnItemOutsideTheLoadedBatchChangesNothing)
{
    model.load(resolved);
    model.confirm(resolved);
    Announcements announced(model);
    // Item 1 belongs to `mixed`, which is not loaded.
    model.setRoute(WorkbenchRoute::data, testID(1));
    EXPECT_EQ(announced.total(), 0);
    EXPECT_FALSE(model.chosenRoutes().contains(testID(1)));
    EXPECT_TRUE(model.isConfirmed(resolved));
}

TEST_F(CaptureRouteReviewModelTest, AnInboxItemBlocksConfirmationUntilItIsGivenAWorkspace)
{
    const CaptureBatch allInbox = batch(102, {item(21, WorkbenchRoute::inbox), item(22, WorkbenchRoute::inbox)});
    model.load(allInbox);
    // Both items are proposed to inbox, so both are unresolved.
    EXPECT_EQ(model.unresolvedCount(allInbox), 2);
    EXPECT_FALSE(model.canConfirm(allInbox));
    model.confirm(allInbox);
    EXPECT_FALSE(model.isConfirmed(allInbox));

    model.setRoute(WorkbenchRoute::papers, testID(21));
    // One inbox item is still left, so confirmation stays blocked.
    EXPECT_FALSE(model.canConfirm(allInbox));
    model.setRoute(WorkbenchRoute::media, testID(22));
    EXPECT_EQ(model.unresolvedCount(allInbox), 0);
    // Both choices differ from their inbox proposals.
    EXPECT_EQ(model.changedCount(allInbox), 2);
    EXPECT_TRUE(model.canConfirm(allInbox));

    // Moving item 22 back to inbox matches its proposal again, so it is unresolved and no longer
    // changed.
    model.setRoute(WorkbenchRoute::inbox, testID(22));
    EXPECT_EQ(model.unresolvedCount(allInbox), 1);
    EXPECT_EQ(model.changedCount(allInbox), 1);
    EXPECT_FALSE(model.canConfirm(allInbox));
}

TEST_F(CaptureRouteReviewModelTest, AnItemThatCouldNotBeReadNeverHoldsTheOthersBack)
{
    ItemDraft unreadable = item(32, WorkbenchRoute::inbox);
    // Gives the draft the read-failure rule, no digest and zero bytes; the counts below show the
    // model treats it as unread.
    unreadable.ruleIdentifier = std::string(kReadFailedRule);
    unreadable.sha256.reset();
    unreadable.byteCount = 0;
    const CaptureBatch partly = batch(104, {item(31, WorkbenchRoute::papers), unreadable});
    model.load(partly);
    EXPECT_EQ(model.unreadableCount(partly), 1);
    // The unread item's inbox proposal does not count as unresolved.
    EXPECT_EQ(model.unresolvedCount(partly), 0) << "nothing of it to route";
    EXPECT_TRUE(model.canConfirm(partly));
    model.confirm(partly);
    EXPECT_TRUE(model.isConfirmed(partly));

    // With nothing read there is nothing to confirm.
    const CaptureBatch nothingRead = batch(105, {unreadable});
    model.load(nothingRead);
    EXPECT_EQ(model.unresolvedCount(nothingRead), 0);
    // The one item is unread, so `unreadableCount` equals the item count and `canConfirm` fails.
    EXPECT_FALSE(model.canConfirm(nothingRead));
}

TEST_F(CaptureRouteReviewModelTest, ChoosingTheProposalAgainIsNoChange)
{
    model.load(resolved);
    // Media is item 12's proposal, so choosing data makes 1 change and choosing media again makes
    // 0.
    model.setRoute(WorkbenchRoute::data, testID(12));
    EXPECT_EQ(model.changedCount(resolved), 1);
    model.setRoute(WorkbenchRoute::media, testID(12));
    EXPECT_EQ(model.changedCount(resolved), 0);
}

TEST_F(CaptureRouteReviewModelTest, OnlyTheLoadedBatchWithItemsCanBeConfirmed)
{
    model.load(mixed);
    // `mixed` is loaded, so `resolved` fails the batch-id check.
    EXPECT_FALSE(model.canConfirm(resolved)) << "resolved, but not the loaded batch";
    model.confirm(resolved);
    EXPECT_FALSE(model.confirmedBatchID());

    const CaptureBatch empty = batch(103, {});
    // With no items the readable check `0 < 0` fails.
    model.load(empty);
    EXPECT_FALSE(model.canConfirm(empty));

    model.load(resolved);
    model.confirm(resolved);
    EXPECT_EQ(model.confirmedBatchID(), testID(101));
    EXPECT_TRUE(model.isConfirmed(resolved));
    // A second confirm keeps the batch confirmed.
    model.confirm(resolved);
    EXPECT_TRUE(model.isConfirmed(resolved));
}

} // namespace
} // namespace quillbrae
