/*
 * Checks that a LiveStoreQuery over documents lists the same objects, in the same order, as a
 * whole fetch stably sorted by category. It does so after saves from its own context or another
 * one, with work left unsaved, after a first fetch read in slices, after a failed fetch, and while
 * its viewers are hidden. The fixture saves one batch and twelve documents, four in "b" and eight
 * in "c", before the query's first fetch. Each check waits for changed(), since the query fetches
 * on a later turn of the event loop, not inside the save.
 */
#include "Foundation/LiveStoreQuery.h"

#include "BatchStoreSchema.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Store/ObjectStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

// Documents ordered by category only: most of them tie, so the store's order decides among them.
bool byCategory(const DocumentEntity& left, const DocumentEntity& right)
{
    return left.category() < right.category();
}

class LiveStoreQueryTest : public ::testing::Test {
public:
    LiveStoreQueryTest()
    {
        batch_ = std::make_shared<BatchEntity>("Batch", "archive", "destination");
        context_.insert(batch_);
        for (int i = 0; i < 12; ++i)
            add(context_, "paper " + QString::number(i) + ".pdf", i % 3 == 0 ? "b" : "c");
        context_.save();
        query_.start();
    }

    std::shared_ptr<DocumentEntity> add(StoreContext& context, const QString& path, const QString& category)
    {
        auto document = std::make_shared<DocumentEntity>(path, "com.adobe.pdf", category, 1, QString(64, 'a'), 0);
        // The batch comes from the context passed in, so a document added through `other` points
        // at that context's own batch object.
        document->setBatch(context.fetchAll<BatchEntity>().front());
        context.insert(document);
        return document;
    }

    // In the store's order; the cases index into this order, not the query's.
    std::vector<std::shared_ptr<DocumentEntity>> documents() { return context_.fetchAll<DocumentEntity>(); }

    // What a whole fetch of the context gives now, in the query's order.
    std::vector<std::shared_ptr<DocumentEntity>> wholeFetch()
    {
        auto fetched = context_.fetchAll<DocumentEntity>();
        // A stable sort keeps fetchAll's order among documents of one category, which is how the
        // query breaks ties too.
        std::ranges::stable_sort(fetched,
                                 [](const auto& left, const auto& right) { return byCategory(*left, *right); });
        return fetched;
    }

    // Category and path together, so a failed comparison shows which document moved and where.
    static std::vector<std::string> paths(const std::vector<std::shared_ptr<DocumentEntity>>& documents)
    {
        std::vector<std::string> result;
        for (const auto& document : documents)
            result.push_back(document->category().toStdString() + ' ' + document->relativePath().toStdString());
        return result;
    }

    // Members are built in the order declared: the store needs the folder, the context the store,
    // and the query both, so this order has to stay.
    QTemporaryDir folder_;
    ObjectStore store_{folder_.filePath("Quillbrae.sqlite"), batchStoreSchema()};
    StoreContext context_{store_};
    std::shared_ptr<BatchEntity> batch_;
    LiveStoreQuery<DocumentEntity> query_{context_, store_.changeNotifier(), byCategory};
};

struct SaveCase {
    const char* name;
    // Changes the store through the query's context, or through `other`, a context of its own.
    std::function<void(LiveStoreQueryTest& test, StoreContext& context, StoreContext& other)> change;
};

TEST_F(LiveStoreQueryTest, AfterEachSaveListsWhatAWholeFetchLists)
{
    // The cases run one after another on the same store, so each starts from what the previous one
    // left, including the unsaved work that the rollback case undoes.
    const SaveCase cases[] = {
        {"a change moves one document",
         [](auto& test, StoreContext& context, StoreContext&) {
             // "a" sorts before "b" and "c", so this document leaves the ties and goes to the
             // front.
             test.documents()[4]->setCategory("a");
             context.save();
         }},
        {"a change to a tie keeps the store's order",
         [](auto& test, StoreContext& context, StoreContext&) {
             // Both end in "c", among the ties, where only the store's order places them.
             test.documents()[0]->setCategory("c");
             test.documents()[11]->setCategory("c");
             context.save();
         }},
        {"inserts among ties",
         [](auto& test, StoreContext& context, StoreContext&) {
             test.add(context, "new 1.pdf", "c");
             test.add(context, "new 2.pdf", "a");
             context.save();
         }},
        {"deletes",
         [](auto& test, StoreContext& context, StoreContext&) {
             context.remove(test.documents()[1]);
             context.remove(test.documents()[5]);
             context.save();
         }},
        {"the last row deleted and its key given to a new one",
         [](auto& test, StoreContext& context, StoreContext&) {
             // Two saves before the loop turns, so the query fetches once over rows in which the
             // same key may be both deleted and inserted; the new document must still be listed.
             context.remove(test.documents().back());
             context.save();
             test.add(context, "reused.pdf", "a");
             context.save();
         }},
        {"another context inserts, deletes and changes",
         [](auto& test, StoreContext&, StoreContext& other) {
             // `other` fetches its own copies of the rows; the query must read them again from the
             // store and still hold its own context's objects.
             auto theirs = other.fetchAll<DocumentEntity>();
             other.remove(theirs[2]);
             theirs[3]->setRelativePath("renamed elsewhere.pdf");
             test.add(other, "theirs.pdf", "b");
             other.save();
         }},
        {"work left unsaved counts as the whole fetch counts it",
         [](auto& test, StoreContext& context, StoreContext&) {
             test.documents()[6]->setCategory("a");
             context.save();
             // Still pending when the query fetches.
             test.add(context, "pending.pdf", "a");
             // Category "d" sorts after every other, and this change and the removal below stay
             // unsaved, so the query has to take them from the context rather than the store.
             test.documents()[2]->setCategory("d");
             context.remove(test.documents()[7]);
         }},
        {"unsaved work rolled back, then another context's save",
         [](auto&, StoreContext& context, StoreContext& other) {
             // The query's last fetch saw pending work that this drops; the save that makes it
             // fetch, from another context, touches none of those objects, yet they must be placed
             // as they now stand.
             context.rollback();
             // A field that the order ignores: the document's place must not change.
             other.fetchAll<DocumentEntity>()[1]->setSha256(QString(64, 'c'));
             other.save();
         }},
        {"several saves before one fetch",
         [](auto& test, StoreContext& context, StoreContext&) {
             // Three saves before one turn of the loop: the query fetches once, over the rows all
             // three touched.
             test.documents()[3]->setCategory("a");
             context.save();
             test.add(context, "between.pdf", "b");
             context.save();
             context.remove(test.documents()[0]);
             context.save();
         }},
    };
    StoreContext other(store_);
    for (const SaveCase& c : cases) {
        // A spy per case, so wait() counts only this case's changed().
        QSignalSpy refreshed(&query_, &LiveStoreQueryBase::changed);
        c.change(*this, context_, other);
        // wait() runs the event loop, where the fetch scheduled by the save happens.
        ASSERT_TRUE(refreshed.wait(5000)) << c.name;
        EXPECT_EQ(paths(query_.objects()), paths(wholeFetch())) << c.name;
        // Compares pointers: the query must hold the context's own objects, not copies.
        EXPECT_EQ(query_.objects(), wholeFetch()) << c.name << ": the context's own objects";
    }
}

// A table of more rows than one turn of the event loop reads is read in slices; what saves of this
// context and of another change meanwhile, and work left unsaved, end up listed as a whole fetch
// lists them.
TEST_F(LiveStoreQueryTest, ReadInSlicesItListsWhatAWholeFetchListsWithTheSavesMadeMeanwhile)
{
    // 500 more documents and the fixture's twelve make 512 rows, more than two slices of 250, so
    // the first fetch takes three.
    for (std::size_t i = 0; i < 2 * LiveStoreQueryBase::kRowsPerSlice; ++i)
        add(context_, "many " + QString::number(i) + ".pdf", i % 2 == 0 ? "a" : "d");
    context_.save();
    LiveStoreQuery<DocumentEntity> sliced(context_, store_.changeNotifier(), byCategory);
    QSignalSpy changes(&sliced, &LiveStoreQueryBase::changed);
    sliced.startInSlices();
    EXPECT_TRUE(sliced.isLoading());
    EXPECT_TRUE(sliced.objects().empty()) << "nothing is read yet";

    // These saves and the unsaved work below all come before any slice is read, so the fetch that
    // ends the reading must take them in.
    StoreContext other(store_);
    auto theirs = other.fetchAll<DocumentEntity>();
    other.remove(theirs[3]);
    theirs.back()->setCategory("b");
    add(other, "theirs.pdf", "a");
    other.save();
    add(context_, "pending.pdf", "b");
    context_.remove(documents()[5]);

    // Each wait() runs turns of the loop in which slices are read, until the loading ends.
    while (sliced.isLoading())
        ASSERT_TRUE(changes.wait(5000));
    // What the saves touched meanwhile is fetched in a turn after the rows read are put together.
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_FALSE(sliced.isLoading());
    EXPECT_EQ(paths(sliced.objects()), paths(wholeFetch()));
    EXPECT_EQ(sliced.objects(), wholeFetch()) << "the context's own objects";
}

TEST_F(LiveStoreQueryTest, AFailedFetchKeepsTheLastListAndTheNextSaveFetchesEverything)
{
    QSignalSpy failures(&query_, &LiveStoreQueryBase::failed);
    QSignalSpy refreshed(&query_, &LiveStoreQueryBase::changed);
    // A copy of the pointers, to prove the failure leaves the list as it was.
    const auto before = query_.objects();

    StoreContext other(store_);
    // This change and insert are the rows the failed fetch could not read.
    other.fetchAll<DocumentEntity>()[0]->setCategory("a");
    add(other, "inserted.pdf", "a");
    other.save();
    // The table is gone when the query fetches: the rows the save touched cannot be read.
    store_.connection().execute("ALTER TABLE \"DocumentEntity\" RENAME TO \"Moved\"");
    ASSERT_TRUE(failures.wait(5000));
    EXPECT_EQ(query_.objects(), before);

    store_.connection().execute("ALTER TABLE \"Moved\" RENAME TO \"DocumentEntity\"");
    // After the failure the next fetch reads every row, so it also picks up the other context's
    // change and insert that the failed fetch missed.
    documents()[1]->setCategory("a");
    context_.save();
    ASSERT_TRUE(refreshed.wait(5000));
    EXPECT_EQ(paths(query_.objects()), paths(wholeFetch()));
    // The twelve of the fixture and the one inserted by `other`.
    EXPECT_EQ(query_.objects().size(), 13u);
}

TEST_F(LiveStoreQueryTest, WhileEveryViewerIsHiddenSavesWaitForTheFirstToShow)
{
    QSignalSpy refreshed(&query_, &LiveStoreQueryBase::changed);
    // Only their addresses are used, to tell the two viewers apart.
    int first = 0;
    int second = 0;
    // One viewer still shows, so the query is not paused.
    query_.setShown(&first, false);
    query_.setShown(&second, true);
    documents()[0]->setCategory("a");
    context_.save();
    ASSERT_TRUE(refreshed.wait(5000)) << "one viewer shows: the query follows";

    // Now every viewer is hidden: saves are only noted.
    query_.setShown(&second, false);
    documents()[1]->setCategory("a");
    add(context_, "inserted.pdf", "a");
    context_.save();
    documents()[2]->setCategory("a");
    context_.save();
    // The fetch a save schedules runs on the next turns of the loop; none comes while hidden.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_NE(paths(query_.objects()), paths(wholeFetch()));

    // The first viewer to show again has the fetch made at once, so the count rises with no wait.
    query_.setShown(&first, true);
    EXPECT_EQ(refreshed.count(), 2) << "the saves are fetched at once, in one fetch";
    EXPECT_EQ(paths(query_.objects()), paths(wholeFetch()));
    EXPECT_EQ(query_.objects(), wholeFetch());

    // Both hidden again, so this save is missed.
    query_.setShown(&first, false);
    documents()[3]->setCategory("a");
    context_.save();
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    // Forgetting one hidden viewer leaves the other hidden: still paused.
    query_.forget(&first);
    EXPECT_EQ(refreshed.count(), 2) << "the one viewer left is hidden";
    // With no viewer left the query is no longer paused, and the missed save is fetched at once.
    query_.forget(&second);
    EXPECT_EQ(refreshed.count(), 3) << "with no viewer left the query follows again";
    EXPECT_EQ(paths(query_.objects()), paths(wholeFetch()));
}

} // namespace
} // namespace quillbrae
