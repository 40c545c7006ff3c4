/*
 * Runs the pipeline against real files in a temporary folder, with the store kept in that folder,
 * then reads the results back through a fresh context so that only what was saved counts. The
 * cases cover field extraction by file kind, root indexes across several roots, empty input,
 * stopping at each stage, the title pass and its failure, the wording of count texts, the byte
 * limit, and whether the main loop keeps serving events during a scan. The fixture's readiness
 * check keeps the title pass off unless a test turns it on.
 */
#include "Foundation/BatchInventoryPipeline.h"

#include "BatchStoreSchema.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Platform/Cancellation.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include "Citation/ExtractionError.h"
#include "PDFFixtureWriter.h"
#include "Platform/SHA256Hasher.h"
#include "TaskWaiting.h"
#include "TemporaryDirectory.h"

#include <QImage>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace quillbrae {
namespace {

using testing::TemporaryDirectory;
using testing::writeFile;
using testing::writeFiles;

QUrl urlOf(const std::filesystem::path& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

class BatchInventoryPipelineTest : public ::testing::Test {
protected:
    std::shared_ptr<BatchEntity> newBatch()
    {
        // Inserted into the shared context but not saved; only the pipeline's own save puts it in
        // the store.
        auto batch = std::make_shared<BatchEntity>("Batch", QByteArray(), QByteArray());
        context.insert(batch);
        return batch;
    }

    // The pipeline with the on-device model left out unless a test sets it.
    BatchInventoryPipeline pipeline()
    {
        // The returned pipeline holds a reference to the fixture's context, which outlives every
        // test body.
        BatchInventoryPipeline result(context);
        result.isOnDeviceModelReady = [] { return false; };
        return result;
    }

    std::vector<QString> run(BatchInventoryPipeline& runner, const std::shared_ptr<BatchEntity>& batch,
                             const QList<QUrl>& roots, std::stop_token stopToken = {})
    {
        std::vector<QString> texts;
        // waitFor serves the event loop until the task ends, so the pool work and the queued calls
        // complete before the texts are returned, in the order they were reported.
        QCoro::waitFor(runner.inventory(
            batch, roots, [&texts](const QString& text) { texts.push_back(text); }, stopToken));
        return texts;
    }

    // The batch's documents as a fresh context reads them from the store.
    std::map<QString, std::shared_ptr<DocumentEntity>> storedDocuments()
    {
        // A separate context sees only saved rows. It is kept in readers so that it lives as long
        // as the fixture, alongside the documents it returned.
        auto reader = std::make_unique<StoreContext>(store);
        readers.push_back(std::move(reader));
        std::map<QString, std::shared_ptr<DocumentEntity>> byPath;
        for (const auto& document : readers.back()->fetchAll<DocumentEntity>())
            byPath[document->relativePath()] = document;
        return byPath;
    }

    TemporaryDirectory folder;
    // Declaration order matters: the folder exists before the store file is opened in it, and the
    // store exists before the context built on it.
    ObjectStore store{QString::fromStdString((folder / "store.sqlite").string()), batchStoreSchema()};
    StoreContext context{store};
    std::vector<std::unique_ptr<StoreContext>> readers;
};

TEST_F(BatchInventoryPipelineTest, ScansAFolderIntoOneSavedBatchWithTheExtractedFields)
{
    const auto papers = folder / "papers";
    std::filesystem::create_directories(papers);
    // The folder holds a PDF with a title and an author, a plain text file, a hidden file, an
    // archive and a blank image. Three documents are expected, with the archive counted as
    // skipped.
    testing::writePDF({.title = "Quill Feathers in Flight",
                       .author = "Ada Lovelace",
                       .pages = {{.textLines = {"Quill Feathers in Flight", "A long study of the writing quill."}}}},
                      papers / "feathers.pdf");
    const std::string notes = "Some notes on how the quill was cut and held, with no heading at all.\n";
    writeFiles(papers, {{"notes.txt", notes}, {".hidden.txt", "hidden notes\n"}, {"bundle.zip", "PK"}});
    QImage blank(64, 48, QImage::Format_Grayscale8);
    blank.fill(255);
    ASSERT_TRUE(blank.save(QString::fromStdString((papers / "blank.png").string()), "PNG"));

    auto runner = pipeline();
    const auto batch = newBatch();
    const auto texts = run(runner, batch, {urlOf(papers)});

    // There is one count text for the single root, then the extraction text; no title text appears
    // because the model is off.
    EXPECT_EQ(texts, (std::vector<QString>{"Reading 3 files…", "Reading scanned pages…"}));
    EXPECT_EQ(batch->state(), BatchState::inventoried);
    EXPECT_EQ(batch->skippedFileCount(), 1) << "the archive; the hidden file is not even listed";
    EXPECT_FALSE(context.hasChanges()) << "the batch was saved";

    auto documents = storedDocuments();
    ASSERT_EQ(documents.size(), 3u);
    const auto& pdf = documents.at("feathers.pdf");
    EXPECT_EQ(pdf->category(), "pdf");
    EXPECT_EQ(pdf->contentType(), "com.adobe.pdf");
    EXPECT_EQ(pdf->byteCount(), std::int64_t(std::filesystem::file_size(papers / "feathers.pdf")));
    EXPECT_EQ(pdf->sha256().toStdString(), SHA256Hasher::hash(testing::readFile(papers / "feathers.pdf")));
    EXPECT_EQ(pdf->extractedTitle(), "Quill Feathers in Flight");
    EXPECT_EQ(pdf->extractedAuthor(), "Ada Lovelace");
    EXPECT_EQ(pdf->extractionState(), DocumentExtractionState::extracted);
    EXPECT_EQ(pdf->sampleText(), std::nullopt) << "a document with a title keeps no text";
    EXPECT_FALSE(pdf->needsReview());
    EXPECT_EQ(pdf->sourceRootIndex(), 0);
    EXPECT_EQ(pdf->batch()->id(), batch->id());

    const auto& text = documents.at("notes.txt");
    EXPECT_EQ(text->category(), "text");
    EXPECT_EQ(text->extractedTitle(), std::nullopt);
    // With no title, the text file keeps its whole short content as its sample text.
    EXPECT_EQ(text->sampleText(), QString::fromStdString(notes));
    EXPECT_EQ(text->extractionState(), DocumentExtractionState::extracted);

    const auto& image = documents.at("blank.png");
    EXPECT_EQ(image->category(), "image");
    EXPECT_EQ(image->extractionState(), DocumentExtractionState::failed) << "nothing to read in a blank image";
    EXPECT_TRUE(image->needsReview());
}

// Two folders and one plain file make three roots; each document's root index is its root's place
// in the list: 0, 1 and 2.
TEST_F(BatchInventoryPipelineTest, TwoRootsGiveTheirPositionsAsRootIndexes)
{
    writeFiles(folder / "first", {{"a.txt", "alpha\n"}, {"b.txt", "beta\n"}, {"c.txt", "gamma\n"}, {"x.zip", "PK"}});
    writeFiles(folder / "second", {{"d.txt", "delta\n"}, {"y.zip", "PK"}});
    writeFile(folder / "single.txt", "single\n");

    auto runner = pipeline();
    const auto batch = newBatch();
    const auto texts =
        run(runner, batch, {urlOf(folder / "first"), urlOf(folder / "second"), urlOf(folder / "single.txt")});

    // Each root reports its own count text and extraction text in turn: the first root has three
    // readable files, the second has one, and the single file counts as one.
    EXPECT_EQ(texts,
              (std::vector<QString>{"Reading 3 files…", "Reading scanned pages…", "Reading 1 file…",
                                    "Reading scanned pages…", "Reading 1 file…", "Reading scanned pages…"}));
    // The two archives, one from each folder, are the skips, summed across the roots.
    EXPECT_EQ(batch->skippedFileCount(), 2);
    // Each file was read from its own root: its text is its sample.
    const std::map<QString, std::pair<std::int64_t, QString>> expected{{"a.txt", {0, "alpha\n"}},
                                                                       {"b.txt", {0, "beta\n"}},
                                                                       {"c.txt", {0, "gamma\n"}},
                                                                       {"d.txt", {1, "delta\n"}},
                                                                       {"single.txt", {2, "single\n"}}};
    std::map<QString, std::pair<std::int64_t, QString>> found;
    for (const auto& [path, document] : storedDocuments())
        found[path] = {document->sourceRootIndex(), document->sampleText().value_or("(none)")};
    EXPECT_EQ(found, expected);
}

TEST_F(BatchInventoryPipelineTest, AnEmptyRootStillReportsItsCountAndNoRootsGoesStraightToTheSave)
{
    std::filesystem::create_directories(folder / "empty");
    auto runner = pipeline();
    auto batch = newBatch();
    // An empty folder still gets both texts, with its count reading 0.
    EXPECT_EQ(run(runner, batch, {urlOf(folder / "empty")}),
              (std::vector<QString>{"Reading 0 files…", "Reading scanned pages…"}));

    batch = newBatch();
    // With no roots the loop never runs, so no text is reported, yet the batch is still marked
    // inventoried and saved.
    EXPECT_TRUE(run(runner, batch, {}).empty());
    EXPECT_EQ(batch->state(), BatchState::inventoried);
    EXPECT_FALSE(context.hasChanges());
}

// A scan stopped at any point of its reading ends as cancelled and stores nothing of the batch.
TEST_F(BatchInventoryPipelineTest, AStoppedScanEndsCancelledWithNothingSaved)
{
    writeFiles(folder / "first", {{"a.txt", "alpha\n"}, {"b.txt", "beta\n"}});
    writeFiles(folder / "second", {{"c.txt", "gamma\n"}});
    // There are three stop points: before the run begins, when the first root's count is reported
    // after its scan, and when its extraction is about to start.
    for (const char* stopAt : {"", "Reading 2 files…", "Reading scanned pages…"}) {
        std::stop_source stop;
        // An empty stopAt means the stop is requested up front; no reported text is empty, so the
        // callback never requests it again.
        if (!*stopAt)
            stop.request_stop();
        auto runner = pipeline();
        const auto batch = newBatch();
        auto running = runner.inventory(
            batch, {urlOf(folder / "first"), urlOf(folder / "second")},
            [&](const QString& text) {
                if (text == stopAt)
                    stop.request_stop();
            },
            stop.get_token());
        // Every case throws CancellationError. The first throws at the check before the first
        // root; the others throw at the check after the first root's extraction.
        EXPECT_THROW(testing::waitForTask(std::move(running)), CancellationError) << stopAt;
        EXPECT_NE(batch->state(), BatchState::inventoried) << stopAt;
        // A fresh context finds no batch at all, so neither the batch nor any of its documents
        // reached the store.
        EXPECT_TRUE(StoreContext(store).fetchAll<BatchEntity>().empty()) << stopAt;
        // Rolling back drops the unsaved batch and documents, so the next case starts from an
        // empty context.
        context.rollback();
    }
}

TEST_F(BatchInventoryPipelineTest, RunsTheTitlePassWhenTheModelIsReadyAndDropsItsFailure)
{
    struct PassCase {
        bool modelReady;
        bool titlePassFails;
        std::vector<QString> textsAfterSave;
        std::vector<std::string> passesRun;
    };
    // The pass runs only when the model is ready. When it throws, the run still ends normally and
    // reports the same progress text.
    const PassCase cases[] = {
        {false, false, {}, {}},
        {true, false, {"Reading titles on this computer…"}, {"title"}},
        {true, true, {"Reading titles on this computer…"}, {"title"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> passesRun;
        auto runner = pipeline();
        runner.isOnDeviceModelReady = [&c] { return c.modelReady; };
        // The coroutine pass captures by reference, which holds because run waits for the whole
        // inventory before the loop moves on.
        runner.titlePass = [&](std::shared_ptr<BatchEntity> batch) -> QCoro::Task<int> {
            passesRun.push_back("title");
            // The pass sees the batch already inventoried, so it runs after the state change and
            // the save.
            EXPECT_EQ(batch->state(), BatchState::inventoried);
            if (c.titlePassFails)
                throw ExtractionError(ExtractionError::Kind::unreadable);
            co_return 0;
        };
        // With no roots, the only possible text is the title pass's own.
        const auto texts = run(runner, newBatch(), {});
        const std::string row =
            std::string("ready ") + (c.modelReady ? "yes" : "no") + ", failing " + (c.titlePassFails ? "yes" : "no");
        EXPECT_EQ(texts, c.textsAfterSave) << row;
        EXPECT_EQ(passesRun, c.passesRun) << row;
    }
}

TEST(BatchInventoryPipeline, CountTextsSayFileOnlyForOne)
{
    EXPECT_EQ(BatchInventoryPipeline::readingCountText(0), "Reading 0 files…");
    // Only a count of exactly 1 takes the singular wording; 0 uses the plural.
    EXPECT_EQ(BatchInventoryPipeline::readingCountText(1), "Reading 1 file…");
    EXPECT_EQ(BatchInventoryPipeline::readingCountText(2), "Reading 2 files…");
    EXPECT_EQ(BatchInventoryPipeline::readingCountText(12345), "Reading 12345 files…");
}

TEST(BatchInventoryPipeline, FilesAtTheByteLimitAreNotReadAndLongTextsAreCut)
{
    TemporaryDirectory folder;
    const std::string text(5000, 'q');
    writeFile(folder / "long.txt", text);
    const std::int64_t size = std::int64_t(text.size());
    const std::vector<DocumentDescriptor> descriptors{{.id = UUID::random(),
                                                       .relativePath = "long.txt",
                                                       .contentType = "public.plain-text",
                                                       .category = DocumentCategory::text,
                                                       .byteCount = size,
                                                       .sha256 = ""}};

    // A limit equal to the file's 5000 bytes fails it unopened, with no sample text.
    const ExtractedFields atLimit = BatchInventoryPipeline::extractFields(0, descriptors, folder.path(), size);
    EXPECT_EQ(atLimit.state, "failed");
    EXPECT_EQ(atLimit.sampleText, std::nullopt);

    // One byte more lets the file be read; its 5000 characters come back as a 4000-character
    // sample.
    const ExtractedFields belowLimit = BatchInventoryPipeline::extractFields(0, descriptors, folder.path(), size + 1);
    EXPECT_EQ(belowLimit.state, "extracted");
    EXPECT_EQ(belowLimit.sampleText, QString(4000, 'q'));
}

// The scan waits for its inventory and extraction on pool threads, so the main loop keeps running
// while the batch is being inventoried: a chain of events, each posting the next while the scan
// lasts, is served during it. A main loop held for the whole scan would serve the first link only
// once the scan had ended.
TEST_F(BatchInventoryPipelineTest, TheMainLoopKeepsRunningWhileTwoHundredFilesAreScanned)
{
    testing::FileTree files;
    for (int index = 0; index < 200; ++index)
        files["note-" + std::to_string(index) + ".txt"] =
            "A note about quills, number " + std::to_string(index) + ", without a heading.\n";
    writeFiles(folder / "notes", files);

    auto runner = pipeline();
    const auto batch = newBatch();
    int turnsDuringTheScan = 0;
    // Each turn posts the next through a queued call, so the chain advances only when the main
    // loop serves posted events. A turn counts only while the state is inventorying, and the chain
    // stops posting once the state leaves it.
    std::function<void()> postTurn = [&] {
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                if (batch->state() != BatchState::inventorying)
                    return;
                ++turnsDuringTheScan;
                postTurn();
            },
            Qt::QueuedConnection);
    };
    // The first link is queued before the run and is served once run starts the event loop.
    postTurn();
    run(runner, batch, {urlOf(folder / "notes")});
    // The link still waiting ends the chain here, while what it refers to still exists.
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);

    // All two hundred files became documents of the batch, reached through the batch's own
    // context.
    EXPECT_EQ(batch->documents().size(), 200u);
    // At least one turn fell while the state was inventorying, so the loop ran during the scan.
    EXPECT_GT(turnsDuringTheScan, 0);
}

} // namespace
} // namespace quillbrae
