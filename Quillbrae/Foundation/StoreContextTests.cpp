/*
 * Tests StoreContext against a real database file in a temporary folder, mostly by saving through
 * one context and reading back through a fresh ObjectStore and StoreContext, as a later launch
 * would. Every store opens with the same three-entity schema. Helpers flatten each batch and
 * document into strings, so a whole stored state can be compared with one equality and gtest
 * prints the field that differs. Values the size of kLargePayload land in files in a "-payloads"
 * folder beside the database. The tests follow those files through replacement, deletion, failed
 * and half-failed saves, and each injected file-call failure. The last tests cover change
 * announcements and StoreAutosave's pause wait, longest wait and failure reporting.
 */
#include "Store/StoreContext.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Store/ObjectStore.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreAutosave.h"

#include "BatchDocument.h"
#include "FailingFileOperations.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace quillbrae {

// An entity with a nullifying reference, standing in for the research entities that point at
// other objects without owning them.
struct NoteRecord {
    QUuid id;
    QString text;
    // Declared with the nullify rule in mapping(), so deleting the batch clears this pointer and
    // keeps the note, as DeletingAReferencedObjectClearsNullifyingReferences checks before and
    // after a rollback.
    std::shared_ptr<BatchEntity> batch;
};

class NoteEntity final : public Entity<NoteRecord, NoteEntity> {
public:
    static const EntityType& mapping()
    {
        // A function-local static, built once and returned by reference, so the pointer testSchema
        // takes to it stays valid for every store the tests open.
        static const EntityType type = describe("NoteEntity",
                                                {
                                                    columnField<&NoteRecord::id>("id"),
                                                    columnField<&NoteRecord::text>("text"),
                                                    referenceField<&NoteRecord::batch>("batch", DeleteRule::nullify),
                                                });
        return type;
    }
    NoteEntity(QString text, std::shared_ptr<BatchEntity> batch)
    {
        // Each new note gets a random id, so two notes made from the same text and batch are still
        // told apart.
        values_.id = QUuid::createUuid();
        values_.text = std::move(text);
        values_.batch = std::move(batch);
    }
    // Takes the StoreConstruction tag and sets nothing, leaving every field at its default.
    explicit NoteEntity(StoreConstruction) { }
    const QString& text() const { return values_.text; }
    const std::shared_ptr<BatchEntity>& batch() const { return values_.batch; }
};

namespace {

// 200 * 1024 = 204800 characters or bytes; each test that expects a payload file builds its value
// at this size.
constexpr qsizetype kLargePayload = 200 * 1024; // beyond what stays inline

// Every ObjectStore here, including the ones in storedState and the failing-file cases, must open
// with this same version and entity list to read what the others wrote.
StoreSchema testSchema()
{
    return {"1.0.0", {&BatchEntity::mapping(), &DocumentEntity::mapping(), &NoteEntity::mapping()}};
}

std::string text(const std::optional<QString>& value)
{
    // Quotes present values so that an empty string ("\"\"") stays distinct from a value that was
    // never set ("<absent>").
    return value ? '"' + value->toStdString() + '"' : "<absent>";
}

std::vector<std::string> fieldsOf(const DocumentEntity& d)
{
    // The order is fixed, so two documents compare field by field. The batch appears only by id,
    // which keeps a document's comparison from pulling in the whole batch.
    return {d.id().toString().toStdString(),
            d.relativePath().toStdString(),
            d.contentType().toStdString(),
            d.category().toStdString(),
            std::to_string(d.byteCount()),
            d.sha256().toStdString(),
            text(d.extractedTitle()),
            text(d.extractedAuthor()),
            text(d.extractedYear()),
            text(d.extractedDOI()),
            text(d.extractedArxiv()),
            text(d.extractedPMID()),
            text(d.extractedISBN()),
            text(d.extractedContainer()),
            text(d.extractedPublisher()),
            text(d.enrichmentSource()),
            std::to_string(d.needsReview()),
            std::to_string(d.reviewedByUser()),
            std::to_string(d.excludedFromLibrary()),
            text(d.perceptualHash()),
            text(d.sampleText()),
            d.extractionState().toStdString(),
            std::to_string(d.sourceRootIndex()),
            text(d.consolidatedFilename()),
            text(d.consolidationOutcome()),
            d.batch() ? d.batch()->id().toString().toStdString() : "<no batch>"};
}

std::vector<std::string> fieldsOf(const BatchEntity& b)
{
    const auto bytes = [](const std::optional<QByteArray>& value) {
        return value ? value->toHex().toStdString() : std::string("<absent>");
    };
    return {b.id().toString().toStdString(),
            b.name().toStdString(),
            b.createdAt().toString(Qt::ISODateWithMs).toStdString(),
            b.kind().toStdString(),
            bytes(b.sourceBookmarkArchive()),
            bytes(b.destinationBookmarkData()),
            bytes(b.perceptualGroupsData()),
            std::to_string(b.skippedFileCount()),
            bytes(b.renameJournalData()),
            b.state().toStdString()};
}

class StoreContextTest : public ::testing::Test {
protected:
    // The payload folder is derived from this path by appending "-payloads", and the tests list
    // and open its files directly.
    QString path() const { return folder_.filePath("Quillbrae.sqlite"); }
    QString payloadFolder() const { return path() + "-payloads"; }
    QStringList payloadFiles() const { return QDir(payloadFolder()).entryList(QDir::Files); }

    void reopen()
    {
        // The context was built from *store_, so it is released before the store, in reverse order
        // of creation. Objects fetched before a reopen are unknown to the new context, as in a new
        // launch.
        context_.reset();
        store_.reset();
        store_ = std::make_unique<ObjectStore>(path(), testSchema());
        context_ = std::make_unique<StoreContext>(*store_);
    }
    StoreContext& context() { return *context_; }
    ObjectStore& store() { return *store_; }

    // A stored batch with two documents.
    std::shared_ptr<BatchEntity> saveBatch()
    {
        // The arguments are the name, the source bookmark archive and the destination bookmark
        // data. RollbackDropsPendingInsertsChangesAndDeletes expects "archive" back from
        // sourceBookmarkArchive().
        auto batch = std::make_shared<BatchEntity>("Batch", "archive", "destination");
        context().insert(batch);
        // The documents are inserted in this order, and later tests rely on documents()[0] being
        // "a.pdf" and [1] being "b.pdf".
        context().insert(testing::documentInBatch(batch, "a.pdf"));
        context().insert(testing::documentInBatch(batch, "b.pdf"));
        // One save stores the batch and both documents; EachSaveAnnouncesTheEntityTypesItChanged
        // counts the two announcements it makes.
        context().save();
        return batch;
    }

    // Every stored value, through a fresh store.
    std::vector<std::vector<std::string>> storedState()
    {
        // A separate store and context on the same file see only what has been committed, not the
        // fixture context's pending changes. Batches come first, then documents, so saveBatch
        // alone gives three rows.
        ObjectStore store(path(), testSchema());
        StoreContext context(store);
        std::vector<std::vector<std::string>> state;
        for (const auto& batch : context.fetchAll<BatchEntity>())
            state.push_back(fieldsOf(*batch));
        for (const auto& document : context.fetchAll<DocumentEntity>())
            state.push_back(fieldsOf(*document));
        return state;
    }

private:
    // Each test starts with an open store on an empty database in its own temporary folder.
    void SetUp() override { reopen(); }

    // Members are destroyed in reverse order of declaration, so context_ and store_ close before
    // folder_ deletes the folder.
    QTemporaryDir folder_;
    std::unique_ptr<ObjectStore> store_;
    std::unique_ptr<StoreContext> context_;
};

TEST_F(StoreContextTest, DataSavedInOneLaunchIsFoundUnchangedInTheNext)
{
    // The explicit length 9 keeps the bytes after the leading zero. Without it the array would end
    // at the first zero byte.
    auto batch = std::make_shared<BatchEntity>("Spring review", QByteArray("\x00\x01sources", 9), "library");
    batch->setPerceptualGroupsData(QByteArray());
    batch->setSkippedFileCount(7);
    batch->setRenameJournalData(R"({"entries":[]})");
    batch->setState(BatchState::inventoried);

    // A subfolder path with a non-ASCII letter checks that the text round-trips unchanged.
    auto full = testing::documentInBatch(batch, "sub/dir/Paper é.pdf");
    full->setExtractedTitle("A title");
    full->setExtractedAuthor("Doe, Jane; Roe");
    full->setExtractedYear("2020");
    full->setExtractedDOI("10.1000/xyz");
    full->setExtractedArxiv("2101.00001");
    full->setExtractedPMID("123456");
    full->setExtractedISBN("9780262033848");
    full->setExtractedContainer("Journal");
    full->setExtractedPublisher("Press");
    full->setEnrichmentSource("crossref");
    full->setNeedsReview(true);
    full->setReviewedByUser(true);
    full->setExcludedFromLibrary(true);
    full->setPerceptualHash("ffee");
    full->setSampleText("First page text");
    full->setExtractionState(DocumentExtractionState::extracted);
    full->setSourceRootIndex(2);
    full->setConsolidatedFilename("Doe 2020.pdf");
    full->setConsolidationOutcome("copied");
    auto empty = testing::documentInBatch(batch, "empty.pdf");
    // An empty title and a null sample text check how the store keeps empty values apart from
    // absent ones.
    empty->setExtractedTitle("");
    empty->setSampleText(QString());

    context().insert(full);
    context().insert(empty);
    context().save();
    // Taken from the saved in-memory objects, so after the reopen every field must read back
    // identical.
    const auto expectedBatch = fieldsOf(*batch);
    const auto expectedFull = fieldsOf(*full);
    const auto expectedEmpty = fieldsOf(*empty);

    reopen();
    const auto batches = context().fetchAll<BatchEntity>();
    const auto documents = context().fetchAll<DocumentEntity>();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(fieldsOf(*batches[0]), expectedBatch);
    EXPECT_EQ(fieldsOf(*documents[0]), expectedFull);
    EXPECT_EQ(fieldsOf(*documents[1]), expectedEmpty);
    // Compares pointers: the document's batch must be the very object the fetch returned, not a
    // copy.
    EXPECT_EQ(documents[0]->batch(), batches[0]);
    EXPECT_EQ(batches[0]->documents(), documents);
}

TEST_F(StoreContextTest, OneRowIsOneObject)
{
    saveBatch();
    reopen();
    const auto documents = context().fetchAll<DocumentEntity>();
    // A second fetch returns the same shared pointers, so each row is materialised once per
    // context.
    EXPECT_EQ(context().fetchAll<DocumentEntity>(), documents);
    const auto batches = context().fetchAll<BatchEntity>();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(documents[0]->batch(), batches[0]);
    EXPECT_EQ(documents[1]->batch(), batches[0]);
    EXPECT_EQ(batches[0]->documents(), documents);
}

TEST_F(StoreContextTest, TwoObjectsWithTheSameIdAreBothKept)
{
    auto batch = std::make_shared<BatchEntity>("Batch", "", "");
    auto first = testing::documentInBatch(batch, "a.pdf");
    auto second = testing::documentInBatch(batch, "b.pdf");
    // Two rows with the same id are both stored, so the id is not what identifies a row. EXPECT_NE
    // compares the object pointers.
    second->setId(first->id());
    context().insert(first);
    context().insert(second);
    context().save();
    reopen();
    const auto documents = context().fetchAll<DocumentEntity>();
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[0]->id(), documents[1]->id());
    EXPECT_NE(documents[0], documents[1]);
}

TEST_F(StoreContextTest, PendingObjectsAreListedBeforeTheyAreSaved)
{
    auto stored = saveBatch();
    auto added = testing::documentInBatch(stored, "c.pdf");
    context().insert(added);
    // The insert shows up at once in the stored batch's documents (2 stored + 1 pending = 3), and
    // fetchAll lists it last.
    EXPECT_EQ(stored->documents().size(), 3u);
    EXPECT_EQ(context().fetchAll<DocumentEntity>().back(), added);

    const auto documents = context().fetchAll<DocumentEntity>();
    // A pending removal drops the document from both the batch's list and fetchAll before any
    // save.
    context().remove(documents[0]);
    EXPECT_EQ(stored->documents().size(), 2u);
    EXPECT_EQ(context().fetchAll<DocumentEntity>().size(), 2u);
}

TEST_F(StoreContextTest, DeletingABatchDeletesItsDocumentsAndTheirPayloadFiles)
{
    auto batch = saveBatch();
    auto other = std::make_shared<BatchEntity>("Other", "", "");
    // The "Other" batch is never inserted itself. Inserting its document brings it into the store,
    // as the check that "Other" survives shows.
    auto kept = testing::documentInBatch(other, "kept.pdf");
    context().insert(kept);
    // Only this value is large enough for a file, so exactly one payload file exists before the
    // delete.
    batch->documents()[0]->setSampleText(QString(kLargePayload, 'x'));
    context().save();
    ASSERT_EQ(payloadFiles().size(), 1u);

    reopen();
    const auto batches = context().fetchAll<BatchEntity>();
    context().remove(batches[0]);
    // Removing the batch removes its two documents at once, leaving only "kept.pdf" among the
    // fetched documents; the save then removes their payload file.
    EXPECT_EQ(context().fetchAll<DocumentEntity>().size(), 1u);
    context().save();
    EXPECT_TRUE(payloadFiles().isEmpty());

    reopen();
    const auto documents = context().fetchAll<DocumentEntity>();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0]->relativePath(), "kept.pdf");
    ASSERT_EQ(context().fetchAll<BatchEntity>().size(), 1u);
    EXPECT_EQ(context().fetchAll<BatchEntity>()[0]->name(), "Other");
}

TEST_F(StoreContextTest, DeletingADocumentLeavesItsBatch)
{
    auto batch = saveBatch();
    // Deleting a document leaves its batch, and the batch's list shrinks before and after the
    // reopen, keeping "b.pdf".
    context().remove(batch->documents()[0]);
    context().save();
    EXPECT_EQ(batch->documents().size(), 1u);
    reopen();
    ASSERT_EQ(context().fetchAll<BatchEntity>().size(), 1u);
    const auto documents = context().fetchAll<BatchEntity>()[0]->documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0]->relativePath(), "b.pdf");
}

TEST_F(StoreContextTest, DeletingAReferencedObjectClearsNullifyingReferences)
{
    auto batch = saveBatch();
    auto note = std::make_shared<NoteEntity>("note", batch);
    context().insert(note);
    context().save();

    // The pointer is cleared as soon as the batch is removed, before any save, and rollback
    // restores it.
    context().remove(batch);
    EXPECT_EQ(note->batch(), nullptr);
    context().rollback();
    EXPECT_EQ(note->batch(), batch);

    context().remove(batch);
    context().save();
    reopen();
    const auto notes = context().fetchAll<NoteEntity>();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->text(), "note");
    EXPECT_EQ(notes[0]->batch(), nullptr);
    // The batch's documents went with it; the note stayed, with its batch cleared.
    EXPECT_TRUE(context().fetchAll<DocumentEntity>().empty());
}

TEST_F(StoreContextTest, RollbackDropsPendingInsertsChangesAndDeletes)
{
    auto batch = saveBatch();
    const auto before = storedState();
    const auto documents = batch->documents();

    auto added = testing::documentInBatch(batch, "c.pdf");
    context().insert(added);
    batch->setName("Renamed");
    batch->setSourceBookmarkArchive("changed");
    documents[1]->setExtractedTitle("Changed");
    // Covers all three kinds of pending work together: an insert, field changes on stored objects
    // and a delete.
    context().remove(documents[0]);
    EXPECT_TRUE(context().hasChanges());

    context().rollback();
    EXPECT_FALSE(context().hasChanges());
    // After rollback the inserted document belongs to no context, every field is back to its
    // stored value, and a save with nothing pending leaves the stored state unchanged.
    EXPECT_EQ(added->context(), nullptr);
    EXPECT_EQ(batch->name(), "Batch");
    EXPECT_EQ(batch->sourceBookmarkArchive(), "archive");
    EXPECT_FALSE(documents[1]->extractedTitle().has_value());
    EXPECT_EQ(batch->documents(), documents);
    context().save();
    EXPECT_EQ(storedState(), before);
}

TEST_F(StoreContextTest, AFailedSaveLeavesTheStoreAsBeforeAndNothingPending)
{
    auto batch = saveBatch();
    const auto before = storedState();
    const QStringList filesBefore = payloadFiles();
    QSignalSpy announcements(&store().changeNotifier(), &StoreChangeNotifier::entitiesChanged);

    batch->setName("Renamed");
    auto added = testing::documentInBatch(batch, "c.pdf");
    added->setSampleText(QString(kLargePayload, 'y'));
    context().insert(added);
    context().remove(batch->documents()[0]);

    // query_only makes SQLite refuse writes on this connection, so the save fails inside the
    // database after the payload file for the large sample text may have been written.
    store().connection().execute("PRAGMA query_only = 1");
    try {
        context().save();
        ADD_FAILURE() << "saved";
    } catch (const ObjectStoreError& error) {
        EXPECT_EQ(error.kind(), ObjectStoreError::Kind::databaseFailure);
    }
    store().connection().execute("PRAGMA query_only = 0");

    // A failed save leaves nothing pending, puts the in-memory values back, removes the new
    // payload file and sends no announcement.
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(batch->name(), "Batch");
    EXPECT_EQ(batch->documents().size(), 2u);
    EXPECT_EQ(added->context(), nullptr);
    EXPECT_EQ(payloadFiles(), filesBefore);
    EXPECT_EQ(announcements.count(), 0);

    // Rollback has nothing left to undo here; the save afterwards shows the store still holds the
    // state from before.
    context().rollback();
    context().save();
    EXPECT_EQ(storedState(), before);
}

TEST_F(StoreContextTest, ASaveThatFailsHalfwayUndoesItsRowsAndPayloadFiles)
{
    auto batch = saveBatch();
    const auto before = storedState();
    // The batch is removed first and the document added to it afterwards, so the document is not
    // part of the cascade.
    context().remove(batch);
    // Set after the delete, so no delete rule reached it: the insert fails after the batch's
    // rows are gone and the payload file is written.
    auto late = testing::documentInBatch(batch, "late.pdf");
    late->setSampleText(QString(kLargePayload, 'z'));
    context().insert(late);

    try {
        context().save();
        ADD_FAILURE() << "saved";
    } catch (const ObjectStoreError& error) {
        EXPECT_EQ(error.kind(), ObjectStoreError::Kind::databaseFailure);
    }
    EXPECT_FALSE(context().hasChanges());
    // Rows already deleted in this save come back, the written payload file goes, and the batch
    // again lists its two stored documents.
    EXPECT_TRUE(payloadFiles().isEmpty());
    EXPECT_EQ(batch->documents().size(), 2u);
    EXPECT_EQ(storedState(), before);
}

// Another connection, such as a backup tool's, that holds the database for a moment makes a save
// wait rather than fail.
TEST_F(StoreContextTest, ASaveWaitsForAnotherConnectionThatHoldsTheDatabaseBriefly)
{
    saveBatch();
    std::promise<void> holding;
    // BEGIN IMMEDIATE takes the write lock at once and holds it for 300 ms. The promise makes the
    // main thread save only once the lock is held.
    std::thread other([&] {
        SQLiteConnection connection(path(), SQLiteConnection::Mode::readWrite);
        connection.execute("BEGIN IMMEDIATE");
        holding.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        connection.execute("COMMIT");
    });
    holding.get_future().wait();

    context().insert(std::make_shared<BatchEntity>("While held", "", ""));
    EXPECT_NO_THROW(context().save());
    other.join();
    // Four rows: the two batches and the two documents from saveBatch.
    EXPECT_EQ(storedState().size(), 4u);
}

TEST_F(StoreContextTest, LargePayloadsLiveInFilesThatFollowTheirValue)
{
    auto batch = std::make_shared<BatchEntity>("Batch", "small", QByteArray(kLargePayload, 'a'));
    context().insert(batch);
    context().save();
    const QStringList first = payloadFiles();
    ASSERT_EQ(first.size(), 1u);
    // The file name starts with the row's id without braces and the field's name, so a file
    // belongs to one field of one object.
    EXPECT_TRUE(first[0].startsWith(batch->id().toString(QUuid::WithoutBraces) + "-destinationBookmarkData-"));

    batch->setDestinationBookmarkData(QByteArray(kLargePayload, 'b'));
    context().save();
    const QStringList second = payloadFiles();
    ASSERT_EQ(second.size(), 1u);
    // A new large value is written to a differently named file, and the replaced file is removed,
    // leaving one.
    EXPECT_NE(second, first);

    batch->setDestinationBookmarkData("small again");
    context().save();
    // Once the value is small again no file remains, and after reopening it is read from the row
    // itself.
    EXPECT_TRUE(payloadFiles().isEmpty());
    reopen();
    EXPECT_EQ(context().fetchAll<BatchEntity>()[0]->destinationBookmarkData(), "small again");
}

// Every call the payload files make fails in turn while a large value is replaced and read back.
// A failure of the opening, the save or the read is reported, and a failed save leaves the value
// before it stored and no file of its own; only the removal of the replaced file, after the commit,
// may fail unreported, and what it leaves the next opening removes.
TEST_F(StoreContextTest, FailingAnyOneCallOfThePayloadFilesLosesNothing)
{
    const auto valueNumbered = [](std::size_t number) {
        // Pads the number with dots to kLargePayload bytes, e.g. 3 becomes "3" followed by 204799
        // dots, so each value needs a file and differs from every other.
        return QByteArray::number(qulonglong(number)).leftJustified(kLargePayload, '.');
    };
    auto batch = std::make_shared<BatchEntity>("Batch", "small", valueNumbered(0));
    context().insert(batch);
    context().save();

    // Opens the store through `files`, replaces the value and reads it back; says whether the save
    // succeeded, and rethrows what failed.
    bool saved = false;
    const auto replace = [&](const std::shared_ptr<FileOperations>& files, const QByteArray& value) {
        // Set false before the store opens and true only once save() returns, so after a throw it
        // tells a failure before the commit from one after it.
        saved = false;
        ObjectStore store(path(), testSchema(), files);
        StoreContext writer(store);
        writer.fetchAll<BatchEntity>().front()->setDestinationBookmarkData(value);
        writer.save();
        saved = true;
        StoreContext reader(store);
        EXPECT_EQ(reader.fetchAll<BatchEntity>().front()->destinationBookmarkData(), value);
    };
    // The value a fresh store reads, through the real calls; that opening removes what no row names.
    const auto storedValue = [&] {
        // Opens with the real file calls, so that opening also removes files left behind by an
        // unreported failure.
        ObjectStore store(path(), testSchema());
        StoreContext reader(store);
        return reader.fetchAll<BatchEntity>().front()->destinationBookmarkData();
    };

    // Built with 0, this instance is used only to count the calls one successful replace makes.
    const auto counting = std::make_shared<FailingFileOperations>(0);
    replace(counting, valueNumbered(1));
    const std::size_t callCount = counting->calls();
    // Opening: the folder made or found, opened, listed. Saving: the new file opened, written and
    // flushed, the folder flushed, the replaced file removed. Reading: opened, described, read.
    ASSERT_EQ(callCount, 11u);

    QByteArray before = valueNumbered(1);
    std::size_t unreported = 0;
    // Fails exactly one call per pass, the failAt-th, with EIO, using a new value each time. Every
    // reported failure must carry that EIO.
    for (std::size_t failAt = 1; failAt <= callCount; ++failAt) {
        SCOPED_TRACE("failing call " + std::to_string(failAt) + " of " + std::to_string(callCount));
        const QByteArray value = valueNumbered(failAt + 1);
        bool reported = false;
        try {
            replace(std::make_shared<FailingFileOperations>(failAt, EIO), value);
        } catch (const ObjectStoreError& error) {
            reported = true;
            EXPECT_EQ(error.details().systemError, EIO);
        }
        unreported += reported ? 0 : 1;

        // No file holds anything but a whole value, and a save that failed left no file of its own.
        const QStringList files = payloadFiles();
        // Each remaining file holds either the value stored before or, only if the save committed,
        // the new one; a partly written file would match neither.
        for (const QString& name : files) {
            QFile file(payloadFolder() + '/' + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            EXPECT_TRUE(bytes == before || (saved && bytes == value)) << name.toStdString();
        }
        // A failed save leaves only the file of the previous value.
        if (!saved) {
            EXPECT_EQ(files.size(), 1);
        }

        // A fresh opening reads the new value only if the save committed, and leaves exactly one
        // file even after an unreported removal failure.
        EXPECT_EQ(storedValue(), saved ? value : before);
        EXPECT_EQ(payloadFiles().size(), 1);
        if (saved)
            before = value;
    }
    // Of the 11 calls, only the removal of the replaced file, which runs after the commit, may
    // fail unreported.
    EXPECT_EQ(unreported, 1u) << "only the removal of the replaced file fails unreported";
}

TEST_F(StoreContextTest, ListsLeavePayloadsUnreadUntilFirstUse)
{
    auto batch = std::make_shared<BatchEntity>("Batch", "", "");
    auto document = testing::documentInBatch(batch, "a.pdf");
    document->setSampleText(QString(kLargePayload, 's'));
    context().insert(document);
    context().save();
    reopen();

    // The listing must not read the payload file yet, or the overwrite below would go unseen.
    const auto documents = context().fetchAll<DocumentEntity>();
    ASSERT_EQ(payloadFiles().size(), 1u);
    // Replaced behind the store's back: only a read after the listing can see the new bytes.
    QFile file(payloadFolder() + '/' + payloadFiles()[0]);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("read on first use");
    file.close();
    // The first access of the field reads the file and gets the new bytes, not the bytes saved.
    EXPECT_EQ(documents[0]->sampleText(), "read on first use");
}

TEST_F(StoreContextTest, APayloadFileNameThatLeavesItsFolderIsRefused)
{
    auto batch = std::make_shared<BatchEntity>("Batch", "", "");
    context().insert(batch);
    context().save();
    // Writes the file name straight into the row, bypassing the store. The column name shows a
    // field's payload file name is kept in a column named after the field with "File" appended.
    SQLiteStatement damage =
        store().connection().prepare("UPDATE \"BatchEntity\" SET \"sourceBookmarkArchiveFile\" = ?");
    damage.bindText(1, "../Quillbrae.sqlite");
    damage.step();
    reopen();

    try {
        // Reading must fail with payloadFailure rather than open "../Quillbrae.sqlite", the
        // database file itself.
        context().fetchAll<BatchEntity>()[0]->sourceBookmarkArchive();
        ADD_FAILURE() << "read outside the payload folder";
    } catch (const ObjectStoreError& error) {
        EXPECT_EQ(error.kind(), ObjectStoreError::Kind::payloadFailure);
    }
}

TEST_F(StoreContextTest, A200MegabytePayloadRoundTripsThroughAFile)
{
    // 200 * 1024 * 1024 = 209715200 bytes.
    constexpr qsizetype size = 200 * 1024 * 1024;
    // The i / 4093 term keeps the pattern from repeating every 256 bytes. For example, i = 0 gives
    // 0, i = 1 gives 131 and i = 4093 gives 120, so a shifted or repeated block would not match.
    const auto expectedByte = [](qsizetype i) { return char((i * 131 + i / 4093) & 0xff); };
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = expectedByte(i);
        // The inner block frees the 200 MiB buffer and the first batch object before the store is
        // reopened and the value read back.
        auto batch = std::make_shared<BatchEntity>("Big", std::move(bytes), "");
        context().insert(batch);
        context().save();
    }
    reopen();
    ASSERT_EQ(payloadFiles().size(), 1u);
    EXPECT_EQ(QFileInfo(payloadFolder() + '/' + payloadFiles()[0]).size(), size);

    const QByteArray read = context().fetchAll<BatchEntity>()[0]->sourceBookmarkArchive();
    ASSERT_EQ(read.size(), size);
    qsizetype firstDifference = -1;
    // Stops at the first mismatch, reporting one index instead of millions of failures.
    for (qsizetype i = 0; i < size && firstDifference < 0; ++i) {
        if (read[i] != expectedByte(i))
            firstDifference = i;
    }
    EXPECT_EQ(firstDifference, -1);
}

TEST_F(StoreContextTest, EachSaveAnnouncesTheEntityTypesItChanged)
{
    QSignalSpy announcements(&store().changeNotifier(), &StoreChangeNotifier::entitiesChanged);
    auto batch = saveBatch();
    // One announcement per changed entity type and save, the batch type before the document type.
    ASSERT_EQ(announcements.count(), 2);
    EXPECT_EQ(announcements[0][0].toString(), "BatchEntity");
    EXPECT_EQ(announcements[1][0].toString(), "DocumentEntity");

    context().save();
    // A save with nothing pending announces nothing.
    EXPECT_EQ(announcements.count(), 2);

    batch->documents()[0]->setNeedsReview(true);
    // Setting the same field twice is still one change of one type, so one announcement.
    batch->documents()[0]->setNeedsReview(true);
    context().save();
    ASSERT_EQ(announcements.count(), 3);
    EXPECT_EQ(announcements[2][0].toString(), "DocumentEntity");

    // Writing a value equal to the stored one leaves nothing pending.
    batch->setName("Batch"); // unchanged value: nothing to save
    EXPECT_FALSE(context().hasChanges());
    context().remove(batch);
    context().save();
    // The removal also deletes the batch's documents, so both types are announced.
    ASSERT_EQ(announcements.count(), 5);
    EXPECT_EQ(announcements[3][0].toString(), "BatchEntity");
    EXPECT_EQ(announcements[4][0].toString(), "DocumentEntity");
}

using namespace std::chrono_literals;

// Each kind of change a screen can make is stored by the autosave alone, once the edits pause.
TEST_F(StoreContextTest, AnAutosaveStoresEveryKindOfChangeOnceTheEditsPause)
{
    struct Case {
        const char* change;
        std::function<void(StoreContext&, const std::shared_ptr<BatchEntity>&)> make;
    };
    const Case cases[] = {
        {"a field written in place",
         [](StoreContext&, const auto& batch) { batch->documents()[0]->setExtractedYear("1999"); }},
        {"an object inserted",
         [](StoreContext& context, const auto& batch) { context.insert(testing::documentInBatch(batch, "c.pdf")); }},
        {"an object deleted", [](StoreContext& context, const auto& batch) { context.remove(batch->documents()[1]); }},
    };
    // Each case starts from an empty store: removing every batch also removes its documents, then
    // saveBatch gives three fresh rows.
    for (const Case& c : cases) {
        reopen();
        for (const auto& stored : context().fetchAll<BatchEntity>())
            context().remove(stored);
        context().save();
        auto batch = saveBatch();
        // By the test names, the second argument is the pause wait (20 ms) and the third the
        // longest wait (10 s), so here only a pause triggers the save.
        StoreAutosave autosave(context(), 20ms, 10s);
        c.make(context(), batch);
        const auto expected = [&] {
            // The expected state comes from the in-memory objects after the change, and must
            // differ from the stored state until the autosave runs.
            std::vector<std::vector<std::string>> state{fieldsOf(*batch)};
            for (const auto& document : batch->documents())
                state.push_back(fieldsOf(*document));
            return state;
        }();
        EXPECT_TRUE(autosave.isPending()) << c.change;
        EXPECT_NE(storedState(), expected) << c.change;
        // qWaitFor spins the event loop, with its default five-second limit, so the autosave's
        // timer can fire.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !autosave.isPending(); })) << c.change;
        EXPECT_FALSE(context().hasChanges()) << c.change;
        EXPECT_EQ(storedState(), expected) << c.change;
    }
}

// Edits that never pause are still stored within the longest wait.
TEST_F(StoreContextTest, AnAutosaveStoresEditsThatNeverPauseWithinItsLongestWait)
{
    auto batch = saveBatch();
    // With a 10 s pause wait, edits every 5 ms never let a pause save happen, so only the 50 ms
    // longest wait can store them.
    StoreAutosave autosave(context(), 10s, 50ms);
    int typed = 0;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] { batch->setName(QString("Name %1").arg(++typed)); });
    typing.start(5);
    // The name is stored while the typing timer is still running, so the save happened without a
    // pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedState().front()[1] != "Batch"; }));
    EXPECT_TRUE(typing.isActive());
    typing.stop();
    // Saves the last name immediately, so the final check compares against the last edit.
    EXPECT_TRUE(autosave.saveNow());
    EXPECT_EQ(storedState().front()[1], QString("Name %1").arg(typed).toStdString());
}

TEST_F(StoreContextTest, AnAutosaveThatCannotSaveSaysSoAndLeavesNothingPending)
{
    auto batch = saveBatch();
    const auto before = storedState();
    StoreAutosave autosave(context(), 10s, 10s);
    std::vector<ObjectStoreError::Kind> failures;
    QObject::connect(&autosave, &StoreAutosave::saveFailed,
                     [&](const ObjectStoreError& failure) { failures.push_back(failure.kind()); });
    // saveNow with nothing pending returns true and emits no saveFailed.
    EXPECT_TRUE(autosave.saveNow()) << "nothing to save is no failure";
    EXPECT_TRUE(failures.empty());

    batch->setName("Renamed");
    store().connection().execute("PRAGMA query_only = 1");
    // The refused write makes saveNow return false and emit saveFailed once with databaseFailure.
    // As with context().save(), the change is dropped and the name reverts.
    EXPECT_FALSE(autosave.saveNow());
    store().connection().execute("PRAGMA query_only = 0");
    EXPECT_EQ(failures, std::vector{ObjectStoreError::Kind::databaseFailure});
    EXPECT_FALSE(autosave.isPending());
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(batch->name(), "Batch");
    EXPECT_EQ(storedState(), before);
}

} // namespace
} // namespace quillbrae
