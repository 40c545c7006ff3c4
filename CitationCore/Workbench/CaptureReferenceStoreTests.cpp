/*
 * Exercises CaptureReferenceStore against a recorder that builds the store, logs each access start
 * and stop by path, and can refuse access for chosen paths. Each test gets its own temporary
 * folder, recorder and store. Batches are built from drafts whose reference ids come from
 * registerFile, and results are compared by item id. The checks cover the form of the ids, which
 * releases stop access and in what order, when items count as unreachable, what the destructor
 * stops, and that starts and stops balance when several threads share the store.
 */
#include "Workbench/CaptureReferenceStore.h"

#include "Platform/UUID.h"

#include "CaptureAccessRecorder.h"
#include "TemporaryDirectory.h"
#include "WorkbenchTestDrafts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace quillbrae {
namespace {

using testing::CaptureAccessRecorder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TemporaryDirectory;
using testing::writeFile;

// Gives the item the test id n and keeps the reference id as given, so an id the store never
// issued can also appear in a batch.
ItemDraft localDraft(std::uint8_t n, std::string referenceID)
{
    ItemDraft draft;
    draft.id = testID(n);
    draft.referenceID = std::move(referenceID);
    return draft;
}

CaptureBatch batchOf(std::vector<ItemDraft> items)
{
    BatchDraft batch;
    batch.items = std::move(items);
    return batch.build();
}

std::vector<UUID> idsOf(const std::vector<CaptureItem>& items)
{
    std::vector<UUID> ids;
    for (const auto& item : items)
        ids.push_back(item.id());
    return ids;
}

// The store is declared last, so it is built after the folder and the recorder and destroyed
// before them; its destructor's stops then reach a recorder that still exists.
class CaptureReferenceStoreTest : public ::testing::Test {
protected:
    TemporaryDirectory folder;
    CaptureAccessRecorder access;
    std::shared_ptr<CaptureReferenceStore> store = access.makeStore();
};

TEST_F(CaptureReferenceStoreTest, ReferenceIDsAreNewUpperCaseUUIDTextsEvenForTheSameFile)
{
    const std::string first = store->registerFile("/data/paper.pdf");
    const std::string second = store->registerFile("/data/paper.pdf");

    EXPECT_NE(first, second);
    for (const auto& referenceID : {first, second}) {
        // The id has 36 characters, and parsing then printing it gives back the same text, so it
        // is exactly the form uuidString produces.
        ASSERT_EQ(referenceID.size(), 36U);
        const auto parsed = UUID::parse(referenceID);
        ASSERT_TRUE(parsed) << referenceID;
        EXPECT_EQ(parsed->uuidString(), referenceID);
    }
    EXPECT_THAT(access.starts(), ElementsAre("/data/paper.pdf", "/data/paper.pdf"));
}

TEST_F(CaptureReferenceStoreTest, ReleaseStopsEachGrantedAccessOnceInListOrder)
{
    access.refuseAccess("/data/refused.csv");
    const auto a = store->registerFile("/data/a.pdf");
    const auto refused = store->registerFile("/data/refused.csv");
    const auto b = store->registerFile("/data/b.png");

    // Traced: b stops first, the unknown id is skipped, refused held no access so nothing stops, a
    // stops, and the second b finds its id already forgotten.
    store->release({b, "never-registered", refused, a, b});
    EXPECT_THAT(access.stops(), ElementsAre("/data/b.png", "/data/a.pdf"))
        << "no stop for the refused access, the unknown id or the repeated one";

    store->release({a, b, refused});
    EXPECT_THAT(access.stops(), ElementsAre("/data/b.png", "/data/a.pdf")) << "released ids are skipped";
}

TEST_F(CaptureReferenceStoreTest, ReleasingABatchReleasesItsLocalItemsOnly)
{
    writeFile(folder / "paper.pdf", "%PDF");
    writeFile(folder / "table.csv", "a,b");
    const auto paper = store->registerFile(folder / "paper.pdf");
    const auto table = store->registerFile(folder / "table.csv");
    const auto batch = batchOf({localDraft(1, paper), linkDraft(2, "https://example.org/a.csv"), localDraft(3, table)});

    // The link in the middle carries no reference, so only the two local files stop, in batch
    // order.
    store->release(batch);

    EXPECT_THAT(access.stops(), ElementsAre(folder / "paper.pdf", folder / "table.csv"));
    EXPECT_THAT(idsOf(store->unreachableItems(batch)), ElementsAre(testID(1), testID(3)))
        << "the files are still there, but no longer reachable through the batch";
}

TEST_F(CaptureReferenceStoreTest, UnreachableItemsFollowTheFilesAndTheRegistrations)
{
    writeFile(folder / "kept.pdf", "%PDF");
    writeFile(folder / "moved.pdf", "%PDF");
    std::filesystem::create_directory(folder / "Fieldwork");
    const auto kept = store->registerFile(folder / "kept.pdf");
    const auto moved = store->registerFile(folder / "moved.pdf");
    // A folder counts as existing, so item 4 stays reachable.
    const auto subfolder = store->registerFile(folder / "Fieldwork");
    const auto batch = batchOf({localDraft(1, kept), localDraft(2, moved), linkDraft(3, "https://example.org/x"),
                                localDraft(4, subfolder), localDraft(5, "never-registered")});

    EXPECT_THAT(idsOf(store->unreachableItems(batch)), ElementsAre(testID(5)));

    // The path is checked again on each call, so moving the file away makes item 2 unreachable and
    // moving it back restores it.
    std::filesystem::rename(folder / "moved.pdf", folder / "elsewhere.pdf");
    EXPECT_THAT(idsOf(store->unreachableItems(batch)), ElementsAre(testID(2), testID(5)));

    std::filesystem::rename(folder / "elsewhere.pdf", folder / "moved.pdf");
    EXPECT_THAT(idsOf(store->unreachableItems(batch)), ElementsAre(testID(5))) << "back at the same path";
}

TEST_F(CaptureReferenceStoreTest, ABatchOfLinksHasNoUnreachableItems)
{
    const auto batch = batchOf({linkDraft(1, "https://example.org/a"), linkDraft(2, "https://example.org/b")});
    EXPECT_THAT(store->unreachableItems(batch), IsEmpty());
}

TEST_F(CaptureReferenceStoreTest, ReleasingOneOfTwoRegistrationsOfAFileKeepsTheOther)
{
    writeFile(folder / "paper.pdf", "%PDF");
    const auto first = store->registerFile(folder / "paper.pdf");
    const auto second = store->registerFile(folder / "paper.pdf");

    // Each registration has its own id and entry, so releasing one stops once and leaves the other
    // registered.
    store->release({first});

    EXPECT_THAT(access.stops(), ElementsAre(folder / "paper.pdf"));
    EXPECT_THAT(idsOf(store->unreachableItems(batchOf({localDraft(1, first), localDraft(2, second)}))),
                ElementsAre(testID(1)));
}

TEST_F(CaptureReferenceStoreTest, TheLastOwnerLettingGoStopsEveryAccessStillHeld)
{
    access.refuseAccess("/data/refused.csv");
    const auto released = store->registerFile("/data/released.pdf");
    store->registerFile("/data/a.pdf");
    store->registerFile("/data/refused.csv");
    store->registerFile("/data/b.png");
    store->release({released});

    // Dropping the fixture's pointer destroys the store, which stops a.pdf and b.png; refused.csv
    // held no access and released.pdf was already stopped.
    store.reset();

    auto stops = access.stops();
    ASSERT_EQ(stops.size(), 3U);
    EXPECT_EQ(stops.front(), "/data/released.pdf");
    // Stops from the destructor follow the hash table's order, so they are compared as a set.
    EXPECT_EQ(std::set(stops.begin() + 1, stops.end()),
              (std::set<std::filesystem::path>{"/data/a.pdf", "/data/b.png"}));
}

// A capture registers and releases on its worker thread while the main thread releases an older
// batch and asks which items can be reopened. Every start gets exactly one stop, whoever releases.
TEST_F(CaptureReferenceStoreTest, RegistrationsAndReleasesFromSeveralThreadsBalance)
{
    constexpr int kThreads = 4;
    constexpr int kFilesPerThread = 200;
    std::vector<std::string> shared;
    for (int index = 0; index < 20; ++index) {
        const std::filesystem::path file = folder / ("shared-" + std::to_string(index));
        writeFile(file, "shared");
        shared.push_back(store->registerFile(file));
    }
    std::vector<ItemDraft> sharedItems;
    for (std::size_t index = 0; index < shared.size(); ++index)
        sharedItems.push_back(localDraft(static_cast<std::uint8_t>(index + 1), shared[index]));
    const auto sharedBatch = batchOf(sharedItems);

    std::vector<std::thread> workers;
    for (int thread = 0; thread < kThreads; ++thread) {
        workers.emplace_back([this, thread] {
            std::vector<std::string> mine;
            // Every tenth registration releases the pending ten, and 200 is a multiple of 10, so
            // nothing is left over: 4 × 200 = 800 worker stops plus 20 shared gives 820.
            for (int index = 0; index < kFilesPerThread; ++index) {
                mine.push_back(store->registerFile("/data/t" + std::to_string(thread) + "-" + std::to_string(index)));
                if (index % 10 == 9) {
                    store->release(mine);
                    mine.clear();
                }
            }
        });
    }
    // While the workers run, the shared files exist and their ids stay registered, so each of the
    // 50 checks should find nothing unreachable.
    std::size_t reachableChecks = 0;
    for (int round = 0; round < 50; ++round)
        reachableChecks += store->unreachableItems(sharedBatch).empty() ? 1 : 0;
    // The release comes before the join, so it also races the workers.
    store->release(sharedBatch);
    for (auto& worker : workers)
        worker.join();

    EXPECT_EQ(reachableChecks, 50U);
    // No path is refused here, so every start must be matched by a stop.
    EXPECT_EQ(access.starts().size(), access.stops().size());
    EXPECT_EQ(access.stops().size(), std::size_t{kThreads * kFilesPerThread + 20});
}

} // namespace
} // namespace quillbrae
