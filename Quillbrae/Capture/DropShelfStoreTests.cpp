/*
 * Exercises DropShelfStore through capture, stop, clear, fail and setSelectedVariant, observing
 * its phase, batch, operationID and hasIntakeTask. The fixture writes three small files into a
 * temporary folder. It builds the store around a worker whose file reads pass through a HashGate
 * and whose reference store comes from a CaptureAccessRecorder. Tests hold a file at the gate to
 * keep a capture running, act on the store while it waits, then let the file go and poll with
 * QTest::qWaitFor until the store settles. The recorder's starts and stops lists show which
 * references a capture took and gave back.
 */
#include "Capture/DropShelfStore.h"

#include "Workbench/CaptureReferenceStore.h"

#include "CaptureAccessRecorder.h"
#include "CaptureHashGate.h"
#include "TemporaryDirectory.h"

#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace quillbrae {
namespace {

using testing::CaptureAccessRecorder;
using ::testing::ElementsAre;
using testing::HashGate;
using ::testing::IsEmpty;
using testing::TemporaryDirectory;
using testing::writeFile;

// Gives the items' original names in batch order. An empty optional yields an empty list, so a
// missing batch shows up as an ElementsAre mismatch rather than a dereference.
std::vector<std::string> namesOf(const std::optional<CaptureBatch>& batch)
{
    std::vector<std::string> names;
    if (batch)
        for (const auto& item : batch->items())
            names.push_back(item.originalName());
    return names;
}

class DropShelfStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each file is written with its own name as its contents, so the three files differ in
        // content.
        for (const char* name : {"a.pdf", "b.csv", "c.png"})
            writeFile(folder / name, name);
    }

    QUrl fileURL(const char* name) const
    {
        // Builds a file: URL from the file's path in the temporary folder; the store reads such
        // URLs as local files and every other URL as a link.
        return QUrl::fromLocalFile(QString::fromStdString((folder / name).string()));
    }

    // Captures and waits until the capture has landed.
    void captureAndWait(QList<QUrl> urls)
    {
        store->capture(urls, CaptureIntake::drop);
        // operationID is cleared whenever a capture ends, in whatever phase. This helper therefore
        // also returns after a refused capture, which ends in a failed phase.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !store->operationID(); }));
    }

    void waitUntilHashing(const QString& name)
    {
        // Returns once the worker is blocked at the gate on this file, so the capture is known to
        // be mid-run before the test acts on the store.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.isWaiting(name); }));
    }

    bool wasReleased(const char* name) const
    {
        // Copies the recorded stops once; a match means the reference for that file in the fixture
        // folder was given back.
        const auto stops = access.stops();
        return std::ranges::find(stops, folder / name) != stops.end();
    }

    bool isFullyReachable(const CaptureBatch& batch) const
    {
        // A batch counts as fully reachable when the worker's reference store reports none of its
        // items as unreachable.
        return store->worker().references().unreachableItems(batch).empty();
    }

    TemporaryDirectory folder;
    CaptureAccessRecorder access;
    HashGate gate;
    // Members are built in declaration order, so folder, access and gate exist before the store
    // that uses the gate's access and the recorder's store. They are destroyed in reverse order,
    // so the store goes first.
    std::unique_ptr<DropShelfStore> store = std::make_unique<DropShelfStore>(
        DropShelfIntakeWorker(gate.access(), CaptureRoutingPolicy(), access.makeStore()));
};

TEST_F(DropShelfStoreTest, ANewStoreIsIdleWithNothingCaptured)
{
    // A fresh store has no batch, is idle, selects routingLedger by default, and has no operation
    // or intake task.
    EXPECT_FALSE(store->batch());
    EXPECT_EQ(store->phase(), DropShelfPhase::idle());
    EXPECT_EQ(store->selectedVariant(), DropShelfVariant::routingLedger);
    EXPECT_FALSE(store->operationID());
    EXPECT_FALSE(store->hasIntakeTask());
}

TEST_F(DropShelfStoreTest, ACaptureReadsFileURLsAsFilesAndEveryOtherURLAsALink)
{
    // With OnStop::cancel, a stopped capture ends at once at the gate; with OnStop::ignore the
    // held hash waits for letGo even after a stop. Here the hold only keeps the capture running
    // long enough to see the reading phase.
    gate.hold("a.pdf", HashGate::OnStop::cancel);
    store->capture({fileURL("a.pdf"), QUrl("https://example.org/table.csv"), QUrl("http://example.org/")},
                   CaptureIntake::paste);

    // capture sets reading synchronously, counting every URL passed: one file plus two links gives
    // reading(3).
    EXPECT_EQ(store->phase(), DropShelfPhase::reading(3));
    EXPECT_TRUE(store->operationID());
    EXPECT_TRUE(store->hasIntakeTask());
    waitUntilHashing("a.pdf");
    gate.letGo("a.pdf");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->phase() == DropShelfPhase::ready(); }));

    EXPECT_FALSE(store->operationID());
    EXPECT_FALSE(store->hasIntakeTask());
    ASSERT_TRUE(store->batch());
    EXPECT_EQ(store->batch()->intake(), CaptureIntake::paste);
    // A file keeps its file name, a link takes the last segment of its path, and a link with no
    // path takes its host.
    EXPECT_THAT(namesOf(store->batch()), ElementsAre("a.pdf", "table.csv", "example.org"));
    const auto& items = store->batch()->items();
    // Only the file: URL becomes a local access reference; the https and http URLs both become
    // remote references.
    EXPECT_EQ(items[0].source().kind(), CaptureSource::Kind::localAccessReference);
    EXPECT_EQ(items[1].source().kind(), CaptureSource::Kind::remoteReference);
    EXPECT_EQ(items[2].source().kind(), CaptureSource::Kind::remoteReference);
}

TEST_F(DropShelfStoreTest, NothingToCaptureFailsWithoutStoppingTheRunningCapture)
{
    gate.hold("a.pdf", HashGate::OnStop::cancel);
    store->capture({fileURL("a.pdf")}, CaptureIntake::drop);
    waitUntilHashing("a.pdf");

    // An empty list fails at once with a message, yet leaves the running capture's operationID in
    // place. That capture still finishes, and its batch becomes the shown batch.
    store->capture({}, CaptureIntake::drop);

    EXPECT_EQ(store->phase(), DropShelfPhase::failed("Choose at least one file or link."));
    EXPECT_TRUE(store->operationID());
    gate.letGo("a.pdf");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->phase() == DropShelfPhase::ready(); }));
    EXPECT_THAT(namesOf(store->batch()), ElementsAre("a.pdf"));
}

TEST_F(DropShelfStoreTest, ASecondCaptureSupersedesTheFirstWhoseBatchIsReleased)
{
    // OnStop::ignore keeps the first capture's hash running after the second supersedes it, so the
    // first still builds its batch later.
    gate.hold("a.pdf", HashGate::OnStop::ignore);
    store->capture({fileURL("a.pdf")}, CaptureIntake::drop);
    waitUntilHashing("a.pdf");

    captureAndWait({fileURL("b.csv"), fileURL("c.png")});
    EXPECT_EQ(store->phase(), DropShelfPhase::ready());
    EXPECT_THAT(namesOf(store->batch()), ElementsAre("b.csv", "c.png"));

    // The first capture still finishes its batch, which is dropped and released.
    const auto second = store->batch();
    gate.letGo("a.pdf");
    // The superseded capture's late batch is released rather than shown: batch and phase stay
    // those of the second capture, and a.pdf's reference is the only one stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return wasReleased("a.pdf"); }));
    EXPECT_EQ(store->batch(), second);
    EXPECT_EQ(store->phase(), DropShelfPhase::ready());
    EXPECT_EQ(access.stops().size(), 1U);
}

TEST_F(DropShelfStoreTest, ASecondCaptureWhileTheFirstRunsShowsTheSecondCount)
{
    gate.hold("a.pdf", HashGate::OnStop::cancel);
    store->capture({fileURL("a.pdf")}, CaptureIntake::drop);
    waitUntilHashing("a.pdf");
    // Holding b.csv keeps the second capture in its reading phase while the first one winds down.
    gate.hold("b.csv", HashGate::OnStop::cancel);

    store->capture({fileURL("b.csv"), fileURL("c.png")}, CaptureIntake::drop);

    // The phase shows the second capture's count, 2, as soon as it starts. The first capture's
    // cancellation does not change that count.
    EXPECT_EQ(store->phase(), DropShelfPhase::reading(2));
    // The first capture was cancelled by the second and gave its reference back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return wasReleased("a.pdf"); }));
    EXPECT_EQ(store->phase(), DropShelfPhase::reading(2));
    gate.letGo("b.csv");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->phase() == DropShelfPhase::ready(); }));
    EXPECT_THAT(namesOf(store->batch()), ElementsAre("b.csv", "c.png"));
}

TEST_F(DropShelfStoreTest, StopWithNothingRunningChangesNothing)
{
    captureAndWait({fileURL("b.csv")});
    // The spies are attached after the capture has landed, so they count only signals caused by
    // stop.
    const QSignalSpy phaseChanges(store.get(), &DropShelfStore::phaseChanged);
    const QSignalSpy batchChanges(store.get(), &DropShelfStore::batchChanged);

    store->stop();

    EXPECT_EQ(store->phase(), DropShelfPhase::ready());
    EXPECT_EQ(phaseChanges.count(), 0);
    EXPECT_EQ(batchChanges.count(), 0);
}

TEST_F(DropShelfStoreTest, StoppingTheFirstCaptureEndsIdleWithNothingHeld)
{
    gate.hold("a.pdf", HashGate::OnStop::cancel);
    // b.csv comes before the held a.pdf, so its reference is already taken when stop arrives.
    store->capture({fileURL("b.csv"), fileURL("a.pdf")}, CaptureIntake::drop);
    waitUntilHashing("a.pdf");

    store->stop();

    // stop only moves the store to stopping. The operation stays open until the task itself ends
    // and sets the final phase.
    EXPECT_EQ(store->phase(), DropShelfPhase::stopping());
    EXPECT_TRUE(store->operationID()) << "the task's own ending decides the final phase";
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->phase() == DropShelfPhase::idle(); }));
    EXPECT_FALSE(store->batch());
    EXPECT_FALSE(store->operationID());
    EXPECT_FALSE(store->hasIntakeTask());
    // Both references the stopped capture took are released, in the recorder's order: a.pdf, then
    // b.csv.
    EXPECT_THAT(access.stops(), ElementsAre(folder / "a.pdf", folder / "b.csv"));
}

TEST_F(DropShelfStoreTest, StoppingALaterCaptureKeepsTheEarlierBatch)
{
    captureAndWait({fileURL("b.csv")});
    const auto earlier = store->batch();
    gate.hold("a.pdf", HashGate::OnStop::cancel);
    store->capture({fileURL("a.pdf")}, CaptureIntake::drop);
    waitUntilHashing("a.pdf");

    store->stop();
    // The store goes back to ready rather than idle because the earlier batch is still shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->phase() == DropShelfPhase::ready(); }));

    EXPECT_EQ(store->batch(), earlier);
    EXPECT_TRUE(isFullyReachable(*earlier));
    // The earlier batch keeps every reference; only the stopped capture's a.pdf was released.
    EXPECT_THAT(access.stops(), ElementsAre(folder / "a.pdf"));
}

TEST_F(DropShelfStoreTest, ABatchFinishedJustAsItWasStoppedIsDropped)
{
    gate.hold("a.pdf", HashGate::OnStop::ignore);
    store->capture({fileURL("a.pdf")}, CaptureIntake::drop);
    waitUntilHashing("a.pdf");

    // stop arrives before letGo, so the capture completes a batch after it was stopped. The store
    // drops that batch, ends idle and releases a.pdf.
    store->stop();
    gate.letGo("a.pdf");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->phase() == DropShelfPhase::idle(); }));

    EXPECT_FALSE(store->batch());
    EXPECT_THAT(access.stops(), ElementsAre(folder / "a.pdf"));
}

TEST_F(DropShelfStoreTest, ClearDuringACaptureIsIdleAtOnceAndLeavesNoReference)
{
    captureAndWait({fileURL("b.csv")});
    gate.hold("a.pdf", HashGate::OnStop::cancel);
    store->capture({fileURL("a.pdf")}, CaptureIntake::drop);
    waitUntilHashing("a.pdf");

    // clear acts synchronously: the phase is idle and batch, operation and task are gone before it
    // returns. The shown batch's b.csv is released at once, and the cancelled capture releases
    // a.pdf later.
    store->clear();

    EXPECT_EQ(store->phase(), DropShelfPhase::idle());
    EXPECT_FALSE(store->batch());
    EXPECT_FALSE(store->operationID());
    EXPECT_FALSE(store->hasIntakeTask());
    EXPECT_TRUE(wasReleased("b.csv"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wasReleased("a.pdf"); }));
    EXPECT_EQ(store->phase(), DropShelfPhase::idle());
    // Every reference taken during the test has been matched by a stop.
    EXPECT_EQ(access.stops().size(), access.starts().size());
}

TEST_F(DropShelfStoreTest, ASuccessfulCaptureReplacesTheBatchAndReleasesTheOldOne)
{
    captureAndWait({fileURL("a.pdf"), QUrl("https://example.org/x.csv")});
    // Copies the batch so it can still be checked after the store replaces it.
    const CaptureBatch old = *store->batch();
    EXPECT_TRUE(isFullyReachable(old));

    captureAndWait({fileURL("b.csv"), fileURL("c.png")});

    EXPECT_THAT(namesOf(store->batch()), ElementsAre("b.csv", "c.png"));
    EXPECT_EQ(store->worker().references().unreachableItems(old).size(), 1U) << "the link never was reachable";
    EXPECT_TRUE(isFullyReachable(*store->batch()));
    // Replacing the batch releases only the old batch's file reference, a.pdf; the link has no
    // local reference to release.
    EXPECT_THAT(access.stops(), ElementsAre(folder / "a.pdf"));
}

TEST_F(DropShelfStoreTest, ARefusedCaptureKeepsThePreviousBatchAndSaysWhy)
{
    captureAndWait({fileURL("b.csv")});
    const auto previous = store->batch();

    // A mailto: link makes the whole capture refused, and the a.pdf reference it took is given
    // back.
    captureAndWait({fileURL("a.pdf"), QUrl("mailto:reader@example.org")});

    EXPECT_EQ(store->phase(),
              DropShelfPhase::failed("One of the links isn’t a web address (http or https), so nothing was captured."));
    EXPECT_EQ(store->batch(), previous);
    EXPECT_TRUE(isFullyReachable(*previous));
    EXPECT_THAT(access.stops(), ElementsAre(folder / "a.pdf"));
}

TEST_F(DropShelfStoreTest, FailDuringACaptureCancelsItAndKeepsTheBatch)
{
    captureAndWait({fileURL("b.csv")});
    const auto previous = store->batch();
    gate.hold("a.pdf", HashGate::OnStop::cancel);
    store->capture({fileURL("a.pdf")}, CaptureIntake::drop);
    waitUntilHashing("a.pdf");

    // fail sets the failed phase and clears operation and task at once. The cancelled capture's
    // later ending neither overwrites that phase nor touches the previous batch.
    store->fail("The pasteboard holds no file or link.");

    EXPECT_EQ(store->phase(), DropShelfPhase::failed("The pasteboard holds no file or link."));
    EXPECT_FALSE(store->operationID());
    EXPECT_FALSE(store->hasIntakeTask());
    ASSERT_TRUE(QTest::qWaitFor([&] { return wasReleased("a.pdf"); }));
    EXPECT_EQ(store->phase(), DropShelfPhase::failed("The pasteboard holds no file or link."));
    EXPECT_EQ(store->batch(), previous);
}

TEST_F(DropShelfStoreTest, ACaptureOutlivingItsStoreChangesNothingAndLeavesNoReference)
{
    gate.hold("a.pdf", HashGate::OnStop::ignore);
    store->capture({fileURL("a.pdf")}, CaptureIntake::drop);
    waitUntilHashing("a.pdf");

    // The store is destroyed while the hash is held; after letGo the orphaned capture must still
    // release a.pdf.
    store.reset();
    gate.letGo("a.pdf");

    ASSERT_TRUE(QTest::qWaitFor([&] { return wasReleased("a.pdf"); }));
}

TEST_F(DropShelfStoreTest, WritingTheSameValueAgainIsSilent)
{
    const QSignalSpy phaseChanges(store.get(), &DropShelfStore::phaseChanged);
    const QSignalSpy variantChanges(store.get(), &DropShelfStore::selectedVariantChanged);

    // The first fail changes the phase; repeating the same message is silent, and a new message
    // changes it again, giving 2.
    store->fail("No file or link.");
    store->fail("No file or link.");
    store->fail("Another message.");
    // routingLedger is already selected, so only the first switch to custodyTicket emits, giving
    // 1.
    store->setSelectedVariant(DropShelfVariant::routingLedger);
    store->setSelectedVariant(DropShelfVariant::custodyTicket);
    store->setSelectedVariant(DropShelfVariant::custodyTicket);

    EXPECT_EQ(phaseChanges.count(), 2);
    EXPECT_EQ(variantChanges.count(), 1);
}

} // namespace
} // namespace quillbrae
