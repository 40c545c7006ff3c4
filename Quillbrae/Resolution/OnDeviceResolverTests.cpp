/*
 * Tests OnDeviceResolver::resolve against a real ObjectStore kept in a temporary folder. The
 * fixture inserts a batch into one working StoreContext and adds documents to it. Each test builds
 * a resolver around a scripted extractor, the model extractor or the page-layout extractor. After
 * a pass, documents are read back through fresh StoreContexts on the same store, so the checks see
 * what was saved and not only what the working context holds. The `sent` list records which sample
 * texts reached an extractor, and in what order, so a test can tell which documents the pass
 * skipped.
 */
#include "Resolution/OnDeviceResolver.h"

#include "BatchStoreSchema.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/BookmarkRecord.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/SourceBookmarkArchive.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include "Platform/Cancellation.h"
#include "Platform/RegularFile.h"
#include "Platform/SHA256Hasher.h"
#include "ScriptedLanguageModel.h"
#include "TaskWaiting.h"
#include "TemporaryDirectory.h"
#include "TitlePageFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <stop_token>

namespace quillbrae {
namespace {

using testing::waitForTask;

// Members are built in declaration order: the folder exists before the store file is opened inside
// it, and the store before the context that refers to it. They are destroyed in reverse, so the
// reader contexts go before the store they read.
class OnDeviceResolverTest : public ::testing::Test {
protected:
    // The batch is inserted but not saved. A test that finds no pending changes afterwards
    // therefore shows that the pass itself saved.
    OnDeviceResolverTest() { context.insert(batch); }

    // Makes an unsaved "text" document of size 10 with an empty hash. A nullopt title means
    // untitled, while QString() is an empty title that is present; the sample text follows the
    // same rule.
    std::shared_ptr<DocumentEntity> addDocument(const QString& path, std::optional<QString> title,
                                                std::optional<QString> sampleText)
    {
        auto document = std::make_shared<DocumentEntity>(path, "public.plain-text", "text", 10, "", 0);
        document->setExtractedTitle(std::move(title));
        document->setSampleText(sampleText);
        document->setBatch(batch);
        context.insert(document);
        return document;
    }

    // An extractor that notes each text it is given and answers from the table; a text missing
    // from the table makes it fail.
    OnDeviceResolver::Extractor scripted(std::map<QString, std::optional<Citation>> answers)
    {
        // The lambda captures `this` to append to `sent`, so it must not outlive the fixture. A
        // table entry of std::nullopt answers "no citation". A text missing from the table throws,
        // which the pass treats as a failed extraction.
        return [this, answers = std::move(answers)](OnDeviceDocument document,
                                                    std::stop_token) -> QCoro::Task<std::optional<Citation>> {
            sent.push_back(document.sampleText);
            const auto found = answers.find(document.sampleText);
            if (found == answers.end())
                throw std::runtime_error("the model could not read this text");
            co_return found->second;
        };
    }

    // The gate answers the same value on every call, so one resolver is either always allowed to
    // run or never.
    OnDeviceResolver resolver(OnDeviceResolver::Extractor extractor, bool available = true)
    {
        return OnDeviceResolver(
            context, [available] { return available; }, std::move(extractor));
    }

    // Each call opens a new context on the store and keeps it in `readers`, so the returned
    // document's context stays alive until the test ends. It finds the first document whose
    // relativePath matches, or gives nullptr.
    std::shared_ptr<DocumentEntity> stored(const QString& path)
    {
        readers.push_back(std::make_unique<StoreContext>(store));
        for (const auto& document : readers.back()->fetchAll<DocumentEntity>()) {
            if (document->relativePath() == path)
                return document;
        }
        return nullptr;
    }

    testing::TemporaryDirectory folder;
    ObjectStore store{QString::fromStdString((folder / "store.sqlite").string()), batchStoreSchema()};
    StoreContext context{store};
    std::shared_ptr<BatchEntity> batch = std::make_shared<BatchEntity>("Batch", QByteArray(), QByteArray());
    std::vector<QString> sent;
    std::vector<std::unique_ptr<StoreContext>> readers;
};

// With the gate off, resolve must give 0 before it sends, merges or saves anything.
TEST_F(OnDeviceResolverTest, WhenTheModelIsNotReadyNothingIsReadWrittenOrSaved)
{
    auto document = addDocument("untitled.txt", std::nullopt, QStringLiteral("Some text"));
    auto pass = resolver(scripted({}), false);
    EXPECT_EQ(waitForTask(pass.resolve(batch)), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(document->enrichmentSource(), std::nullopt);
    // The setup's inserts are still pending, so the pass never reached its save.
    EXPECT_TRUE(context.hasChanges()) << "not even saved";
}

// Of nine documents, five are sent: "titled" and "empty-title" have a title, "no-text" has no
// sample and "empty-text" has an empty one. Only the blank answer and the full answer carry a
// title, so the count is 2.
TEST_F(OnDeviceResolverTest, SendsOnlyUntitledTextsAndMergesEveryAnswerWithATitle)
{
    addDocument("titled.txt", QStringLiteral("Has a Title"), QStringLiteral("titled text"));
    addDocument("empty-title.txt", QString(), QStringLiteral("empty title text"));
    addDocument("no-text.txt", std::nullopt, std::nullopt);
    addDocument("empty-text.txt", std::nullopt, QString());
    // A whitespace-only sample text is still sent; only an absent or empty one is skipped.
    addDocument("blank-text.txt", std::nullopt, QStringLiteral("   \n"));
    addDocument("untitled-answer.txt", std::nullopt, QStringLiteral("untitled answer"));
    addDocument("failing.txt", std::nullopt, QStringLiteral("unreadable"));
    addDocument("no-answer.txt", std::nullopt, QStringLiteral("no answer"));
    auto failedBefore = addDocument("resolved.txt", std::nullopt, QStringLiteral("full answer"));
    // A document marked failed before the pass is still sent and merged.
    failedBefore->setExtractionState(DocumentExtractionState::failed);

    auto pass = resolver(scripted({
        {QStringLiteral("   \n"), Citation("document", std::string("Blank Reading"), std::nullopt, std::nullopt)},
        {QStringLiteral("untitled answer"),
         Citation("document", std::nullopt, std::optional<std::string>("Jane Doe"), 2020)},
        {QStringLiteral("no answer"), std::nullopt},
        {QStringLiteral("full answer"),
         Citation("document", std::string("Quill Feathers"), std::optional<std::string>("Jane Doe"), 2021,
                  std::string("10.1/q"), std::string("Journal of Quills"))},
    }));
    EXPECT_EQ(waitForTask(pass.resolve(batch)), 2);
    // Texts reach the extractor one at a time, in the order the documents were added.
    EXPECT_EQ(sent, (std::vector<QString>{"   \n", "untitled answer", "unreadable", "no answer", "full answer"}));
    // The single save at the end also wrote the batch and documents the setup left pending.
    EXPECT_FALSE(context.hasChanges());

    const auto blank = stored("blank-text.txt");
    EXPECT_EQ(blank->extractedTitle(), "Blank Reading");
    EXPECT_EQ(blank->extractedAuthor(), std::nullopt) << "an answer with a title alone still counts";
    EXPECT_EQ(blank->enrichmentSource(), "foundation-models");
    EXPECT_EQ(blank->extractionState(), DocumentExtractionState::extracted);
    EXPECT_TRUE(blank->needsReview());

    const auto resolved = stored("resolved.txt");
    EXPECT_EQ(resolved->extractedTitle(), "Quill Feathers");
    // The answer's "Jane Doe" is stored in family-first form as "Doe, Jane".
    EXPECT_EQ(resolved->extractedAuthor(), "Doe, Jane");
    // The citation's integer year 2021 is stored as the text "2021".
    EXPECT_EQ(resolved->extractedYear(), "2021");
    EXPECT_EQ(resolved->extractedDOI(), "10.1/q");
    EXPECT_EQ(resolved->extractedContainer(), "Journal of Quills");
    EXPECT_EQ(resolved->enrichmentSource(), "foundation-models");
    EXPECT_EQ(resolved->extractionState(), DocumentExtractionState::extracted) << "even after a failed extraction";
    EXPECT_TRUE(resolved->needsReview());

    // These four are unchanged: a titled document is not sent, an answer without a title is not
    // merged, a throw leaves its document alone, and no answer changes nothing.
    for (const QString path : {"untitled-answer.txt", "failing.txt", "no-answer.txt", "titled.txt"}) {
        const auto untouched = stored(path);
        EXPECT_EQ(untouched->enrichmentSource(), std::nullopt) << path.toStdString();
        EXPECT_FALSE(untouched->needsReview()) << path.toStdString();
    }
}

// Nothing is sent, yet the pass still saves, as the empty change set shows.
TEST_F(OnDeviceResolverTest, ABatchWhoseDocumentsAllHaveTitlesSendsNothingAndStillSaves)
{
    addDocument("a.txt", QStringLiteral("First"), std::nullopt);
    addDocument("b.txt", QStringLiteral("Second"), QStringLiteral("text"));
    auto pass = resolver(scripted({}));
    EXPECT_EQ(waitForTask(pass.resolve(batch)), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(context.hasChanges());
}

// The model extractor asks the on-device model in a session per text, with the whole sample text
// after the fixed prompt; without a model it asks nothing.
TEST_F(OnDeviceResolverTest, TheModelExtractorAsksTheModelWithTheWholeText)
{
    auto document = addDocument("untitled.txt", std::nullopt, QStringLiteral("Quill Feathers\nby Jane Doe, 2020"));
    // Saving first puts the document in the store, so the two passes below work on stored state.
    context.save();
    // This scripted model gives back the given JSON for each request and records each prompt it
    // receives.
    const auto model = std::make_shared<ScriptedLanguageModel>(nlohmann::json{
        {"title", "Quill Feathers"}, {"authors", {"Jane Doe"}}, {"year", 2020}, {"doi", nullptr}, {"venue", nullptr}});

    // Without a model the extractor answers none, so the document stays untitled and is sent again
    // to the second pass.
    auto withoutModel = resolver(OnDeviceResolver::extractor(nullptr));
    EXPECT_EQ(waitForTask(withoutModel.resolve(batch)), 0);
    EXPECT_EQ(document->enrichmentSource(), std::nullopt);

    auto withModel = resolver(OnDeviceResolver::extractor(model));
    EXPECT_EQ(waitForTask(withModel.resolve(batch)), 1);
    ASSERT_EQ(model->requests.size(), 1u);
    // The prompt is the fixed instruction, a blank line, then the sample text unshortened, its
    // newline included.
    EXPECT_EQ(model->requests[0].prompt,
              "Extract the citation fields from this document text:\n\nQuill Feathers\nby Jane Doe, 2020");
    EXPECT_EQ(document->extractedTitle(), "Quill Feathers");
    EXPECT_EQ(document->extractedAuthor(), "Doe, Jane");
    EXPECT_EQ(document->extractedYear(), "2020");
    EXPECT_EQ(document->enrichmentSource(), "foundation-models");
}

// This computer's reader reads the first page of an untitled PDF in the batch's folder. A PDF that
// changed since the scan, one that is gone, and a document of another kind are left as they were.
TEST_F(OnDeviceResolverTest, ThePageLayoutReaderReadsTheFirstPageOfEachUntitledPDF)
{
    // The fixtures are PDFs typeset by pdflatex; the test is skipped when no journal-kind fixture
    // exists.
    const auto fixtures = testing::titlePageFixtures();
    const auto paper = std::ranges::find(fixtures, "journal", &testing::TitlePageFixture::kind);
    if (paper == fixtures.end())
        GTEST_SKIP() << "the title-page fixtures were not typeset: pdflatex is missing (scripts/install-deps)";
    const std::filesystem::path papers = folder / "Papers";
    std::filesystem::create_directories(papers);
    // Three copies of one PDF. Each is recorded with the hash of paper.pdf, taken before
    // changed.pdf is overwritten and gone.pdf removed.
    std::filesystem::copy_file(paper->file, papers / "paper.pdf");
    std::filesystem::copy_file(paper->file, papers / "changed.pdf");
    std::filesystem::copy_file(paper->file, papers / "gone.pdf");
    testing::writeFile(papers / "notes.txt", "Loose notes on cutting quills.\n");
    const auto hash = [&](const char* name) {
        return QString::fromStdString(SHA256Hasher::hashFile(RegularFile::open(papers / name).descriptor(), {}));
    };
    const QString scannedHash = hash("paper.pdf");
    // After this write, changed.pdf's content no longer matches the hash the scan recorded.
    testing::writeFile(papers / "changed.pdf", "%PDF-1.4 written over since the scan\n");
    std::filesystem::remove(papers / "gone.pdf");

    // This batch's source bookmark points at the Papers folder, so the extractor can reach the
    // files; the fixture's own batch has empty bookmark data.
    auto sourced = std::make_shared<BatchEntity>(
        "Papers", SourceBookmarkArchive::encode({BookmarkRecord::make(QFile::decodeName(papers.c_str()))}),
        QByteArray());
    context.insert(sourced);
    // notes.txt gets its real hash, so only its "text" category keeps it from being read.
    const std::tuple<const char*, const char*, QString> files[] = {{"paper.pdf", "pdf", scannedHash},
                                                                   {"changed.pdf", "pdf", scannedHash},
                                                                   {"gone.pdf", "pdf", scannedHash},
                                                                   {"notes.txt", "text", hash("notes.txt")}};
    for (const auto& [name, category, sha] : files) {
        auto document = std::make_shared<DocumentEntity>(name, "", category, 10, sha, 0);
        // Every document has the same sample text, so any title that appears must come from
        // reading the file.
        document->setSampleText(QStringLiteral("The text the scan kept"));
        document->setBatch(sourced);
        context.insert(document);
    }
    context.save();

    auto pass = resolver(OnDeviceResolver::pageLayoutExtractor());
    // Only paper.pdf is a reachable, unchanged PDF, so the count is 1.
    EXPECT_EQ(waitForTask(pass.resolve(sourced)), 1);
    const auto read = stored("paper.pdf");
    EXPECT_EQ(read->extractedTitle(), QString::fromStdString(paper->title));
    // The author is checked by its leading family name only, since the rest of the string is not
    // fixed here.
    EXPECT_TRUE(read->extractedAuthor()->startsWith(QString::fromStdString(paper->authors.front().family)))
        << read->extractedAuthor()->toStdString();
    EXPECT_EQ(read->extractedYear(), QString::number(*paper->year));
    EXPECT_EQ(read->enrichmentSource(), "foundation-models");
    EXPECT_TRUE(read->needsReview()) << "what the page shows is a proposal to review";
    for (const QString path : {"changed.pdf", "gone.pdf", "notes.txt"}) {
        EXPECT_EQ(stored(path)->extractedTitle(), std::nullopt) << path.toStdString();
        EXPECT_EQ(stored(path)->enrichmentSource(), std::nullopt) << path.toStdString();
    }
}

// The extractor requests the stop while reading "second" and still answers. That answer is
// dropped, "third" is never sent, and "first", merged earlier, is saved before CancellationError
// is thrown.
TEST_F(OnDeviceResolverTest, AStopDuringAReadingEndsThePassWithoutAnotherWrite)
{
    addDocument("first.txt", std::nullopt, QStringLiteral("first"));
    auto second = addDocument("second.txt", std::nullopt, QStringLiteral("second"));
    addDocument("third.txt", std::nullopt, QStringLiteral("third"));
    context.save();
    std::stop_source stop;
    auto pass = resolver([&](OnDeviceDocument document, std::stop_token) -> QCoro::Task<std::optional<Citation>> {
        sent.push_back(document.sampleText);
        if (document.sampleText == "second")
            stop.request_stop();
        co_return Citation("document", "Read " + document.sampleText.toStdString(), std::nullopt, std::nullopt);
    });

    EXPECT_THROW(waitForTask(pass.resolve(batch, stop.get_token())), CancellationError);
    EXPECT_EQ(sent, (std::vector<QString>{"first", "second"}));
    EXPECT_EQ(second->extractedTitle(), std::nullopt) << "the answer that came after the stop is dropped";
    // No changes remain pending because the merge of "first" was saved before the throw.
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(stored("first.txt")->extractedTitle(), "Read first") << "what came before the stop is kept";
}

// The extractor deletes the batch during the first reading. The pass then gives 0, does not merge
// that answer and never sends "second".
TEST_F(OnDeviceResolverTest, ABatchDeletedWhileTheModelReadsEndsThePassQuietly)
{
    auto first = addDocument("first.txt", std::nullopt, QStringLiteral("first"));
    addDocument("second.txt", std::nullopt, QStringLiteral("second"));
    context.save();
    auto pass = resolver([&](OnDeviceDocument document, std::stop_token) -> QCoro::Task<std::optional<Citation>> {
        sent.push_back(document.sampleText);
        context.remove(batch);
        co_return Citation("document", std::string("Read"), std::nullopt, std::nullopt);
    });

    EXPECT_EQ(waitForTask(pass.resolve(batch)), 0);
    EXPECT_EQ(sent, (std::vector<QString>{"first"}));
    EXPECT_EQ(first->extractedTitle(), std::nullopt);
}

} // namespace
} // namespace quillbrae
