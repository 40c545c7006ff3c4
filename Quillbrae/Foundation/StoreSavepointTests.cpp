/*
 * Checks that a StoreContext savepoint lets pending work be undone back to a chosen point. Each
 * test starts from a fixture that has saved one batch holding one document, then changes, inserts
 * or removes entities after taking a savepoint. Rolling back to the savepoint must restore the
 * objects in memory as they were when it was taken, while work done before it stays pending. A
 * save or a full rollback ends the savepoint, so a later rollback to it changes nothing. A
 * savepoint taken from another context is refused with std::invalid_argument. Results on disk are
 * read through a separate context, which sees only what was saved.
 */
#include "Store/StoreContext.h"

#include "BatchDocument.h"
#include "BatchStoreSchema.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Store/ObjectStore.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillbrae {
namespace {

class StoreSavepointTest : public ::testing::Test {
protected:
    // A stored batch with one document.
    void SetUp() override
    {
        batch = std::make_shared<BatchEntity>("Batch", "archive", "destination");
        document = testing::documentInBatch(batch, "a.pdf");
        context.insert(batch);
        context.insert(document);
        // Saving here gives the batch and document stored values, which a rollback falls back to
        // for properties first changed after the savepoint.
        context.save();
    }

    // The stored batch names and document paths, through a fresh context.
    std::vector<QString> storedNames()
    {
        // A separate context over the same store sees only saved rows, not this fixture's pending
        // changes.
        StoreContext reader(store);
        std::vector<QString> names;
        // Batch names go first and document paths after, which is the order the expected vectors
        // in the tests follow.
        for (const auto& stored : reader.fetchAll<BatchEntity>())
            names.push_back(stored->name());
        for (const auto& stored : reader.fetchAll<DocumentEntity>())
            names.push_back(stored->relativePath());
        return names;
    }

    testing::TemporaryDirectory folder;
    // Members are built in the order they are declared, so the folder exists before the store
    // opens a file in it and the store exists before the context that uses it. They are destroyed
    // in the reverse order.
    ObjectStore store{QString::fromStdString((folder / "Quillbrae.sqlite").string()), batchStoreSchema()};
    StoreContext context{store};
    std::shared_ptr<BatchEntity> batch;
    std::shared_ptr<DocumentEntity> document;
};

TEST_F(StoreSavepointTest, RollingBackToASavepointKeepsTheWorkDoneBeforeIt)
{
    batch->setName("Renamed before");
    auto earlier = testing::documentInBatch(batch, "earlier.pdf");
    context.insert(earlier);

    // Taken after the rename and the insert of earlier.pdf, so both belong to the state this
    // savepoint keeps.
    const StoreContext::Savepoint savepoint = context.savepoint();
    batch->setName("Renamed after");
    batch->setSourceBookmarkArchive("changed archive");
    earlier->setRelativePath("earlier renamed.pdf");
    document->setRelativePath("a renamed.pdf");
    auto later = testing::documentInBatch(batch, "later.pdf");
    context.insert(later);

    context.rollback(savepoint);

    EXPECT_EQ(batch->name(), "Renamed before") << "changed before and after: the value of the savepoint";
    EXPECT_EQ(batch->sourceBookmarkArchive(), "archive");
    EXPECT_EQ(earlier->relativePath(), "earlier.pdf") << "inserted before, changed after";
    EXPECT_EQ(document->relativePath(), "a.pdf") << "changed only after: its stored value";
    EXPECT_EQ(later->context(), nullptr) << "inserted after: out of the context";
    // The rename and the earlier insert from before the savepoint are still unsaved.
    EXPECT_TRUE(context.hasChanges());

    context.save();
    EXPECT_EQ(storedNames(), (std::vector<QString>{"Renamed before", "a.pdf", "earlier.pdf"}));
}

TEST_F(StoreSavepointTest, DeletesAndRemovedInsertsAfterASavepointAreUndone)
{
    auto earlier = testing::documentInBatch(batch, "earlier.pdf");
    context.insert(earlier);
    const StoreContext::Savepoint savepoint = context.savepoint();
    context.remove(earlier);
    context.remove(batch); // its documents go with it

    context.rollback(savepoint);

    EXPECT_EQ(earlier->context(), &context) << "the insert removed after the savepoint is pending again";
    // Both a.pdf and earlier.pdf are back, although the batch that held them was removed after the
    // savepoint.
    EXPECT_EQ(context.fetchAll<DocumentEntity>().size(), 2u);
    context.save();
    EXPECT_EQ(storedNames(), (std::vector<QString>{"Batch", "a.pdf", "earlier.pdf"}));
}

TEST_F(StoreSavepointTest, ASaveOrAFullRollbackEndsTheSavepoint)
{
    const StoreContext::Savepoint beforeSave = context.savepoint();
    batch->setName("Saved");
    context.save();
    document->setRelativePath("pending.pdf");
    // The save above ended this savepoint, so rolling back to it leaves the pending path as it is.
    context.rollback(beforeSave);
    EXPECT_EQ(document->relativePath(), "pending.pdf") << "the savepoint ended with the save";

    const StoreContext::Savepoint beforeRollback = context.savepoint();
    // A rollback with no savepoint discards all pending work and ends beforeRollback.
    context.rollback();
    batch->setName("After the rollback");
    context.rollback(beforeRollback);
    EXPECT_EQ(batch->name(), "After the rollback");
}

TEST_F(StoreSavepointTest, ASavepointOfAnotherContextIsRefused)
{
    StoreContext other(store);
    // The savepoint belongs to `other`, so this context must refuse it rather than roll back.
    EXPECT_THROW(context.rollback(other.savepoint()), std::invalid_argument);
}

} // namespace
} // namespace quillbrae
