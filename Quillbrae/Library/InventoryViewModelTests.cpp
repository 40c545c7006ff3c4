/*
 * Checks the inventory screen's view model and its list state under GoogleTest, running a Qt event
 * loop: derived counts and help texts, sorting, search and the needs-attention filter, how saves
 * update the rows, decisions saved in slices, the sheets and their handlers, export, and the
 * lookup and resolution runs. The fixture adds documents through testing::InventoryBatch and calls
 * open(), which saves them and builds an InventoryViewModel. That model's catalogs point at a
 * loopback HTTP server, and a test may replace its pipeline, model status or file layer
 * beforehand. Async work finishes through waitFor, which drives a QCoro task to its end, or
 * through QTest::qWaitFor, which spins the event loop until a condition holds. Gate objects and
 * scripted sheet callbacks hold a coroutine at a chosen point until the test emits a signal.
 */
#include "Library/InventoryViewModel.h"

#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Library/DocumentBibliography.h"
#include "Library/InventoryTexts.h"
#include "Resolution/CorvaneFreeTier.h"
#include "Store/ObjectStore.h"
#include "Store/StoreChangeNotifier.h"
#include "Store/StoreContext.h"

#include "CatalogFakes.h"
#include "FailingFileOperations.h"
#include "HeldReply.h"
#include "InventoryTestBatch.h"
#include "LoopbackHTTPServer.h"
#include "Platform/Cancellation.h"
#include "QStringPrinting.h"
#include "TaskWaiting.h"
#include "TemporaryDirectory.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

using testing::InventoryFields;
using testing::waitForTask;
using Documents = InventoryViewModel::Documents;

// Something a scripted step waits for until the test opens it.
class Gate : public QObject {
    Q_OBJECT

signals:
    // Every coroutine suspended on qCoro(gate, &Gate::opened) resumes when the test emits this, so
    // one emission releases all the steps held on the same gate.
    void opened();
};

// Waits for a task without a value, throwing what it threw.
void waitFor(QCoro::Task<> task)
{
    // waitForTask wants a task with a value, so the void task is wrapped in a coroutine that
    // awaits it and returns true; an exception from the inner task escapes through the co_await.
    // The task is passed in as the lambda's parameter, not captured, so it moves into the
    // coroutine frame and lives on after the temporary lambda object is gone.
    waitForTask([](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await inner;
        co_return true;
    }(std::move(task)));
}

// Turns documents into their relative paths in row order, so a test can compare orders as plain
// vectors and failures print readable paths.
std::vector<QString> pathsOf(const Documents& documents)
{
    std::vector<QString> paths;
    for (const auto& document : documents)
        paths.push_back(document->relativePath());
    return paths;
}

// Each test adds documents to batch, may set pipeline, modelStatus or fileOperations, and then
// calls open(). The fixture owns the model, so a test can reset it to see what outlives the
// screen.
class InventoryViewModelTest : public ::testing::Test {
protected:
    std::shared_ptr<DocumentEntity> add(const InventoryFields& fields) { return batch.add(fields); }
    void save() { batch.context().save(); }

    // The save comes first so the model reads what the test added. Only the hooks a test set
    // replace the environment's defaults. Calling open() again builds a new model and destroys the
    // previous screen when it is assigned to model.
    InventoryViewModel& open(InventorySheets sheets = {})
    {
        save();
        InventoryEnvironment environment = batch.environment(std::move(sheets));
        environment.catalogs = testing::loopbackCatalogs(server);
        if (pipeline)
            environment.makePipeline = pipeline;
        if (modelStatus)
            environment.modelStatus = modelStatus;
        if (fileOperations)
            environment.fileOperations = fileOperations;
        model = std::make_unique<InventoryViewModel>(
            batch.batch, [this] { ++reviewQueueRequests; }, std::move(environment));
        return *model;
    }

    // Reads the three flags as the store holds them, in the order needs review, reviewed by user,
    // excluded. The tests compare this with the in-memory entity to tell a saved change from one
    // the context rolled back.
    std::tuple<bool, bool, bool> storedFlags(const DocumentEntity& document) { return batch.storedFlags(document); }

    // Builds the id set that the list's selection and menu calls take from shared documents.
    static QSet<QUuid> idsOf(std::initializer_list<std::shared_ptr<DocumentEntity>> documents)
    {
        QSet<QUuid> ids;
        for (const auto& document : documents)
            ids.insert(document->id());
        return ids;
    }

    testing::InventoryBatch batch;
    testing::LoopbackHTTPServer server;
    // Replaces the environment's factory for the resolution pipeline when set. The resolution
    // tests use it to put in scripted stages.
    std::function<ResolutionPipeline(StoreContext&, const AppSettings&)> pipeline;
    // Replaces the query for the on-device model's status when set. The lambda is called each time
    // the screen asks, so a test can change the answer later.
    std::function<FoundationModelGate::Status()> modelStatus;
    // Replaces the file layer the export writes through when set. Tests use it to fail a chosen
    // call or to note the thread a write runs on.
    std::shared_ptr<FileOperations> fileOperations;
    // Counts how often the screen asked for the review queue through the callback open() passes
    // in.
    int reviewQueueRequests = 0;
    // Owned here so open() can replace it and a test can destroy the screen while a run is still
    // in flight.
    std::unique_ptr<InventoryViewModel> model;
};

// --- Derived counts and the texts that follow them

TEST_F(InventoryViewModelTest, CountsAndHelpTextsForNoneOneAndThreeDocumentsOfEachKind)
{
    // One case per document count n. Each const char* holds the help or count text expected once n
    // documents of each kind are in the batch.
    struct Case {
        int n;
        const char* rename;
        const char* consolidate;
        const char* resolve;
        const char* exporting;
        const char* attention;
        const char* exact;
    };
    const Case cases[] = {
        {0, "Accept citations first \u2014 rename only touches files you've accepted",
         "Accept citations first \u2014 consolidation copies only accepted citations",
         "Every document has been identified",
         "Nothing to export yet \u2014 exports include only the citations you've accepted", "0 need attention",
         "0 exact duplicates"},
        {1, "Rename the 1 accepted file right where they are", "Copy the 1 accepted citation into your library",
         "Try the on-device model, the scholarly catalogs, and any model provider you've set up on the 1 document "
         "still needing review",
         "Export the 1 accepted citation", "1 need attention", "1 exact duplicate"},
        {3, "Rename the 3 accepted files right where they are", "Copy the 3 accepted citations into your library",
         "Try the on-device model, the scholarly catalogs, and any model provider you've set up on the 3 documents "
         "still needing review",
         "Export the 3 accepted citations", "3 need attention", "3 exact duplicates"},
    };
    // Each case builds its own batch and screen, so documents from an earlier case never add to
    // the counts of the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        testing::InventoryBatch fresh;
        for (int i = 0; i < c.n; ++i) {
            const QString n = QString::number(i);
            // One accepted and verified document, one that needs review with its exact copy, and
            // a dismissed copy that does not count.
            const QString hash = QString(64, QChar(u'a' + i));
            // A title, a catalog source and the user's review together make this one count as
            // accepted and as verified.
            fresh.add({.path = "accepted-" + n + ".pdf",
                       .title = "Accepted " + n,
                       .source = "crossref",
                       .reviewedByUser = true});
            fresh.add({.path = "review-" + n + ".pdf", .needsReview = true, .sha256 = hash});
            fresh.add({.path = "copy-" + n + ".pdf", .sha256 = hash});
            fresh.add({.path = "dismissed-" + n + ".pdf", .title = "Dismissed " + n, .excluded = true, .sha256 = hash});
        }
        fresh.context().save();
        // Built directly from the fresh batch with an empty review-queue callback; the fixture's
        // batch and open() are not used in this test.
        InventoryViewModel screen(fresh.batch, {}, fresh.environment());

        EXPECT_EQ(screen.list().acceptedCount(), c.n);
        EXPECT_EQ(screen.list().needsReviewCount(), c.n);
        EXPECT_EQ(screen.list().inventoryCounts(),
                  (InventoryCounts{.identified = 2 * c.n, .verified = c.n, .needsReview = c.n, .skipped = 0}));
        EXPECT_EQ(screen.list().exactDuplicateCount(), c.n);
        EXPECT_EQ(screen.list().acceptedBatchDocuments().size(), std::size_t(c.n));
        EXPECT_EQ(screen.renameControl().help, QString::fromUtf8(c.rename));
        EXPECT_EQ(screen.consolidateControl().help, QString::fromUtf8(c.consolidate));
        EXPECT_EQ(screen.resolveControl().help, QString::fromUtf8(c.resolve));
        EXPECT_EQ(screen.exportControl().help, QString::fromUtf8(c.exporting));
        EXPECT_EQ(InventoryTexts::needAttentionCount(screen.list().inventoryCounts().needsReview),
                  QString::fromUtf8(c.attention));
        EXPECT_EQ(InventoryTexts::exactDuplicates(screen.list().exactDuplicateCount()), QString::fromUtf8(c.exact));
        // With n = 0 nothing needs review, so both the resolve control and the needs-attention
        // control are disabled. With n = 1 or 3 both are enabled.
        EXPECT_EQ(screen.resolveControl().isEnabled, c.n > 0);
        EXPECT_EQ(screen.needsAttentionControl().isEnabled, c.n > 0);
    }
}

TEST_F(InventoryViewModelTest, CountsFollowTheirOwnRules)
{
    // A title of only blanks is treated as no title, so the user's review doesn't make this one
    // accepted, and its needsReview flag makes its badge needs review.
    add({.path = "blank.pdf", .title = "   ", .needsReview = true, .reviewedByUser = true});
    // An empty title with the user's review has no title to accept, so the badge is not yet
    // accepted rather than accepted.
    add({.path = "empty-title.pdf", .title = "", .reviewedByUser = true});
    // A catalog source doesn't count as verified while the document still needs review, so
    // verified stays 0 here.
    add({.path = "verified-but-review.pdf", .title = "T", .source = "crossref", .needsReview = true});
    // A source other than a catalog is not verified either, so the four documents give verified =
    // 0 and needsReview = 2: the blank-titled one and this one's predecessor.
    add({.path = "other-source.pdf", .title = "T", .source = "foundation-models"});
    // The skipped-file count is stored on the batch and carried into the counts as it is, giving
    // skipped = 2.
    batch.batch->setSkippedFileCount(2);
    InventoryViewModel& screen = open();

    EXPECT_EQ(screen.list().acceptedCount(), 0) << "a title of blanks is not a title";
    EXPECT_EQ(screen.list().inventoryCounts(),
              (InventoryCounts{.identified = 4, .verified = 0, .needsReview = 2, .skipped = 2}));
    EXPECT_EQ(InventoryTexts::skippedCount(2), "2 skipped (unsupported type)");
    // Looks up a visible row by path and returns its decision. A path that isn't shown fails the
    // test; the dismissed value returned then only fills the return type.
    const auto badge = [&](const char* path) {
        for (const auto& document : screen.list().visibleDocuments())
            if (document->relativePath() == QLatin1String(path))
                return document->decision();
        ADD_FAILURE() << path;
        return DocumentDecision::dismissed;
    };
    EXPECT_EQ(badge("blank.pdf"), DocumentDecision::needsReview);
    EXPECT_EQ(badge("empty-title.pdf"), DocumentDecision::notYetAccepted);
}

TEST_F(InventoryViewModelTest, ExactDuplicatesCountSurplusCopiesAndLeaveOutDismissedOnes)
{
    // Two 64-character hashes made of one repeated letter each: two files share a, and one file
    // alone has b.
    const QString a(64, u'a');
    const QString b(64, u'b');
    add({.path = "a1.pdf", .sha256 = a});
    auto second = add({.path = "a2.pdf", .sha256 = a});
    add({.path = "b.pdf", .sha256 = b});
    InventoryViewModel& screen = open();
    // Duplicates count surplus copies, not groups: a1 and a2 make one surplus, and b alone makes
    // none.
    EXPECT_EQ(screen.list().exactDuplicateCount(), 1);

    add({.path = "a3.pdf", .sha256 = a});
    // The new document is saved and the screen is refreshed explicitly before the count is read
    // again, so the test doesn't depend on the store's announcement arriving.
    save();
    screen.refresh();
    EXPECT_EQ(screen.list().exactDuplicateCount(), 2) << "three identical files give two surplus copies";

    // dismissDocuments saves at once, so the count drops right away: of the three copies only two
    // remain, one surplus.
    screen.dismissDocuments({second});
    EXPECT_EQ(screen.list().exactDuplicateCount(), 1) << "a dismissed copy no longer counts";
}

TEST_F(InventoryViewModelTest, LikelyDuplicateGroupsAreCountedInTheBackgroundWithoutDismissedDocuments)
{
    add({.path = "one.pdf", .title = "Quills", .doi = "10.1/SAME"});
    // The DOIs differ only in letter case and the titles differ, yet the two documents form one
    // group, so the DOI comparison ignores case.
    auto copy = add({.path = "two.pdf", .title = "Quills again", .doi = "10.1/same"});
    add({.path = "three.pdf", .title = "Unrelated", .doi = "10.1/other"});
    InventoryViewModel& screen = open();
    // Grouping runs in the background. The list reports that it is counting until the count is
    // ready, so the test spins the event loop until it stops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.list().isCountingLikelyDuplicates(); }));
    EXPECT_EQ(screen.list().likelyDuplicateGroupCount(), 1);
    EXPECT_EQ(InventoryTexts::likelyDuplicateGroups(1), "1 likely-duplicate group");

    // With one of the pair dismissed, the document left has no partner, so a recount gives 0
    // groups.
    screen.dismissDocuments({copy});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.list().isCountingLikelyDuplicates(); }));
    EXPECT_EQ(screen.list().likelyDuplicateGroupCount(), 0);
}

TEST(DocumentBibliography, ReadsTheYearAsAWholeDecimalNumberAndTheFirstAuthorsFamily)
{
    struct Case {
        std::optional<QString> year;
        std::optional<std::int64_t> expected;
    };
    // Only a plain run of decimal digits, with an optional leading sign, gives a year. Leading
    // blanks, trailing letters, an empty or absent value, or a value beyond the 64-bit range give
    // none. So "+12" gives 12, "-5" gives -5, and twenty nines overflow and give nullopt.
    const Case cases[] = {
        {"2021", 2021},
        {" 2021", std::nullopt},
        {"2021a", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
        {"+12", 12},
        {"-5", -5},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        // Built positionally: the fifth value is the title, the sixth the semicolon-separated
        // author list and the seventh the year under test.
        DocumentBibliography document{
            QUuid::createUuid(), {}, {}, {}, "Title", "Lovelace, Ada; Babbage, Charles", c.year};
        const BibliographicItem item = bibliographicItem(document);
        EXPECT_EQ(item.year, c.expected) << c.year.value_or("(absent)").toStdString();
        // The family name is read from the first author before its comma, so "Lovelace, Ada;
        // Babbage, Charles" gives "Lovelace" in every case, whatever the year.
        EXPECT_EQ(item.firstAuthorFamily, std::optional<std::string>("Lovelace"));
    }
    // With no authors at all there is no first author, so the family name is absent.
    EXPECT_EQ(bibliographicItem({QUuid::createUuid(), {}, {}, {}, {}, {}, {}}).firstAuthorFamily, std::nullopt);
}

// --- Filter, search and sort

TEST_F(InventoryViewModelTest, RowsAreInCodePointOrderOfTheirPathsUntilTheUserSorts)
{
    // The paths mix letter case, a composed and a decomposed accent, a fullwidth letter and a
    // character outside the Basic Multilingual Plane, so that code-point order differs from both
    // case-folded order and UTF-16 unit order.
    add({.path = "b.pdf"});
    add({.path = "B.pdf"});
    add({.path = "a.pdf"});
    add({.path = "\u00e9.pdf"});
    add({.path = "e\u0301z.pdf"});
    add({.path = "\U0001F600.pdf"});
    add({.path = "\uFF21.pdf"});
    add({.path = "\u00e9\U0001F600.pdf"});
    add({.path = "\u00e9\uFF21.pdf"});
    InventoryViewModel& screen = open();
    EXPECT_EQ(pathsOf(screen.list().visibleDocuments()),
              (std::vector<QString>{"B.pdf", "a.pdf", "b.pdf", "\u00e9.pdf", "e\u0301z.pdf", "\u00e9\uFF21.pdf",
                                    "\u00e9\U0001F600.pdf", "\uFF21.pdf", "\U0001F600.pdf"}))
        << "upper-case initials first; a decomposed accent compares as its composed form; a character "
           "beyond U+FFFF after U+FF21, as its code point says, though its UTF-16 units come first";
}

// A refresh takes over the order of the paths it worked out before only while no path changed.
TEST_F(InventoryViewModelTest, RowsFollowAPathChangedByASave)
{
    add({.path = "b.pdf"});
    auto renamed = add({.path = "c.pdf"});
    InventoryViewModel& screen = open();
    // Before the rename the rows are in path order, with c.pdf after b.pdf.
    ASSERT_EQ(pathsOf(screen.list().visibleDocuments()), (std::vector<QString>{"b.pdf", "c.pdf"}));

    renamed->setRelativePath(QStringLiteral("a.pdf"));
    save();
    // The save is announced by the store and taken in on the next turn of the event loop. After
    // that turn the renamed row moves to the front.
    QCoreApplication::processEvents();

    EXPECT_EQ(pathsOf(screen.list().visibleDocuments()), (std::vector<QString>{"a.pdf", "b.pdf"}));
}

TEST_F(InventoryViewModelTest, SortingByDecisionUsesItsRank)
{
    add({.path = "1-dismissed.pdf", .title = "D", .excluded = true});
    add({.path = "2-not-yet.pdf"});
    add({.path = "3-review.pdf", .needsReview = true});
    add({.path = "4-accepted.pdf", .title = "A", .reviewedByUser = true});
    // A blank title with the user's review ranks as not yet accepted, equal to 2-not-yet.pdf, so
    // the two keep path order between them.
    add({.path = "5-accepted-blank.pdf", .title = " ", .reviewedByUser = true});
    InventoryViewModel& screen = open();

    screen.list().setSortOrder(InventorySortOrder{InventoryColumn::decision, true});
    EXPECT_EQ(pathsOf(screen.list().visibleDocuments()),
              (std::vector<QString>{"4-accepted.pdf", "3-review.pdf", "2-not-yet.pdf", "5-accepted-blank.pdf",
                                    "1-dismissed.pdf"}))
        << "accepted 0, needs review 1, not yet accepted 2 (equal ranks keep path order), dismissed 3";
    // Descending reverses the ranks but not the path order among equal ranks: 2-not-yet.pdf still
    // comes before 5-accepted-blank.pdf.
    screen.list().setSortOrder(InventorySortOrder{InventoryColumn::decision, false});
    EXPECT_EQ(pathsOf(screen.list().visibleDocuments()),
              (std::vector<QString>{"1-dismissed.pdf", "2-not-yet.pdf", "5-accepted-blank.pdf", "3-review.pdf",
                                    "4-accepted.pdf"}));
    // decisionRank gives the sort ranks directly: accepted 0 up to dismissed 3, as the ascending
    // order above shows.
    EXPECT_EQ(decisionRank(DocumentDecision::accepted), 0);
    EXPECT_EQ(decisionRank(DocumentDecision::dismissed), 3);
}

TEST_F(InventoryViewModelTest, TextColumnsSortAnAbsentValueAsEmptyAndIgnoreLetterCase)
{
    add({.path = "1.pdf", .author = "brontë"});
    add({.path = "2.pdf"});
    add({.path = "3.pdf", .author = "Austen", .year = "1813"});
    add({.path = "4.pdf", .author = "Carroll", .year = "1865"});
    InventoryViewModel& screen = open();
    screen.list().setSortOrder(InventorySortOrder{InventoryColumn::author, true});
    // The absent author sorts as empty, so 2.pdf is first. Letter case is ignored, so "brontë"
    // falls between "Austen" and "Carroll" rather than after them.
    EXPECT_EQ(pathsOf(screen.list().visibleDocuments()), (std::vector<QString>{"2.pdf", "3.pdf", "1.pdf", "4.pdf"}));
    screen.list().setSortOrder(InventorySortOrder{InventoryColumn::year, false});
    // Descending year puts 1865 before 1813. 1.pdf and 2.pdf both have no year, so both sort as
    // empty and keep path order at the end, not reversed.
    EXPECT_EQ(pathsOf(screen.list().visibleDocuments()), (std::vector<QString>{"4.pdf", "3.pdf", "1.pdf", "2.pdf"}));
    screen.list().setSortOrder(InventorySortOrder{InventoryColumn::library, true});
    // Asking to sort by the Library column leaves the rows in plain path order.
    EXPECT_EQ(pathsOf(screen.list().visibleDocuments()), (std::vector<QString>{"1.pdf", "2.pdf", "3.pdf", "4.pdf"}))
        << "the Library column is not sorted by";
}

TEST_F(InventoryViewModelTest, ALargeBatchIsReadASliceAtATimeAndShowsWhatTheContextHoldsOnceRead)
{
    // Two full slices plus one document, so reading needs at least three slices and the screen is
    // still loading right after open().
    const int stored = int(InventoryViewModel::kDocumentsPerSlice) * 2 + 1;
    for (int i = 0; i < stored; ++i)
        add({.path = QStringLiteral("%1.pdf").arg(i, 5, 10, QChar(u'0'))});
    InventoryViewModel& screen = open();
    // Just after construction the screen reports loading, gives the stored count as its loading
    // count and holds no documents yet.
    EXPECT_TRUE(screen.isLoading());
    EXPECT_EQ(screen.loadingCount(), stored);
    EXPECT_TRUE(screen.list().documents().empty());

    // Changed while the batch is read: an unsaved document, and a saved title.
    const auto unsaved = add({.path = "zz unsaved.pdf"});
    // Fetches the first stored document through its row key and retitles it while the slices are
    // still being read; the save below stores it together with the new document.
    auto first = screen.batch()->documentsOfRows({screen.batch()->documentRowKeys().front()}).front();
    first->setExtractedTitle(QStringLiteral("Retitled"));
    save();
    // Counts the polls that found the screen still loading. A count above zero shows the reading
    // took more than the constructor's turn.
    int turns = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        turns += screen.isLoading() ? 1 : 0;
        return !screen.isLoading();
    }));
    EXPECT_GT(turns, 0);
    // Every stored document plus the one added while reading, which sorts last because its path
    // begins with "zz".
    ASSERT_EQ(screen.list().documents().size(), std::size_t(stored) + 1);
    EXPECT_EQ(screen.list().visibleDocuments().back(), unsaved);
    // The row shows the title the context holds after the save, not the title stored when reading
    // began.
    EXPECT_EQ(screen.list().find(first->id())->extractedTitle(), "Retitled");
    EXPECT_EQ(screen.loadingCount(), 0);
}

// --- Saves that change only documents the list holds

// The store's table of documents renamed out of reach, so that any reading of the batch fails,
// until the end of the scope.
class HiddenDocumentTable {
public:
    // Renaming the documents table on the live connection makes every later query on it fail. The
    // destructor renames it back at the end of the scope.
    explicit HiddenDocumentTable(testing::TemporaryAppStore& store) : store_(store)
    {
        store_.store().connection().execute(R"(ALTER TABLE "DocumentEntity" RENAME TO "HiddenDocuments")");
    }
    ~HiddenDocumentTable()
    {
        store_.store().connection().execute(R"(ALTER TABLE "HiddenDocuments" RENAME TO "DocumentEntity")");
    }
    // Not copyable, so the table is renamed back exactly once.
    HiddenDocumentTable(const HiddenDocumentTable&) = delete;
    HiddenDocumentTable& operator=(const HiddenDocumentTable&) = delete;

private:
    testing::TemporaryAppStore& store_;
};

TEST_F(InventoryViewModelTest, ASaveNamingThreeDocumentsUpdatesTheirRowsAndTheCountsAndReadsNothingElse)
{
    auto accepted = add({.path = "a.pdf", .title = "Alpha", .author = "Noether", .needsReview = true});
    auto renamed = add({.path = "b.pdf", .author = "Curie"});
    auto retitled = add({.path = "c.pdf", .title = "Gamma", .author = "Hopper", .sha256 = QString(64, u'7')});
    add({.path = "d.pdf", .title = "Delta", .author = "Lovelace", .needsReview = true});
    add({.path = "e.pdf", .title = "Epsilon", .author = "Turing", .sha256 = QString(64, u'8')});
    InventoryViewModel& screen = open();
    // Sorted by author: Curie (b), Hopper (c), Lovelace (d), Noether (a), Turing (e).
    screen.list().setSortOrder(InventorySortOrder{InventoryColumn::author, true});
    ASSERT_EQ(pathsOf(screen.list().visibleDocuments()),
              (std::vector<QString>{"b.pdf", "c.pdf", "d.pdf", "a.pdf", "e.pdf"}));
    ASSERT_EQ(screen.list().exactDuplicateCount(), 0);

    // Four kinds of change in one save: a decision, a path with an author, a title, and a content
    // hash.
    accepted->setNeedsReview(false);
    accepted->setReviewedByUser(true);
    renamed->setRelativePath(QStringLiteral("z.pdf"));
    renamed->setExtractedAuthor(QStringLiteral("Wu"));
    retitled->setExtractedTitle(QStringLiteral("Gamma Rays"));
    // The new hash equals e.pdf's, so the retitled document becomes an exact copy of it.
    retitled->setSha256(QString(64, u'8'));
    save();
    // Whatever reads the batch from the store from now on fails and shows the alert.
    const HiddenDocumentTable hidden(batch.store);
    // The documents table is hidden from here on, so rows and counts can only change by taking in
    // the saved documents themselves. needsReviewCount falls from 2 to 1 once a.pdf is accepted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.list().needsReviewCount() == 1; }));

    EXPECT_FALSE(screen.errorMessage().has_value()) << screen.errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(screen.list().acceptedCount(), 1);
    EXPECT_EQ(screen.list().exactDuplicateCount(), 1) << "the retitled document's content is now a copy";
    // b.pdf is now z.pdf with author Wu, so it moves from first to last under the author sort. The
    // others keep their relative order.
    EXPECT_EQ(pathsOf(screen.list().visibleDocuments()),
              (std::vector<QString>{"c.pdf", "d.pdf", "a.pdf", "e.pdf", "z.pdf"}));
    // Clearing the sort gives path order over the new paths, with z.pdf last.
    screen.list().setSortOrder(std::nullopt);
    EXPECT_EQ(pathsOf(screen.list().visibleDocuments()),
              (std::vector<QString>{"a.pdf", "c.pdf", "d.pdf", "e.pdf", "z.pdf"}));
    screen.list().setSearchText(QStringLiteral("rays"));
    // The search matches the new title "Gamma Rays" case-insensitively, so only the retitled
    // document is shown.
    EXPECT_EQ(screen.list().visibleDocuments(), Documents{retitled});
}

TEST_F(InventoryViewModelTest, ADocumentAddedOrFailingToSaveHasTheBatchReadWhole)
{
    auto document = add({.path = "a.pdf", .needsReview = true});
    InventoryViewModel& screen = open();

    // Added without a save, then a save of a known document: the whole reading after the next
    // save that adds one finds it.
    add({.path = "b.pdf"});
    // The save stores b.pdf, which the list didn't hold, so the list must read the batch again to
    // show it.
    save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.list().documents().size() == 2; }));

    // Writes are refused only around the accept. The accept fails, the context rolls back, and the
    // screen reads the documents again, so the counts show the stored decision.
    batch.store.refuseWrites(true);
    screen.acceptDocuments({document});
    batch.store.refuseWrites(false);
    ASSERT_TRUE(screen.errorMessage().has_value());
    EXPECT_EQ(screen.list().needsReviewCount(), 1) << "the rolled-back decision, read again";
    EXPECT_EQ(screen.list().acceptedCount(), 0);
}

// Many documents with few distinct values, so that the sort orders hold long runs of equal texts.
void addManyDocuments(testing::InventoryBatch& batch, int count)
{
    // Titles and authors include values that differ only in letter case, and one empty title, so
    // case-folded sort keys give long runs of ties.
    const QString titles[] = {"Graph", "graph", "Ocean", "", "Survey"};
    const QString authors[] = {"Curie", "curie", "Noether", "Hopper"};
    for (int i = 0; i < count; ++i) {
        // Every fifth document, at i % 5 == 3, has no title.
        const bool untitled = i % 5 == 3;
        // Path numbers are i * 7919 modulo count, so the order of insertion differs from path
        // order. The other fields cycle on their own periods: authors over four, absent on every
        // sixth; years over three; DOIs on even i over nine values; needs review on i % 3 == 0 and
        // reviewed on i % 3 == 1; and every tenth shares one hash.
        batch.add({.path = QStringLiteral("%1 paper.pdf").arg((i * 7919) % count, 5, 10, QChar(u'0')),
                   .title = untitled ? std::nullopt : std::optional<QString>(titles[i % 5]),
                   .author = i % 6 == 5 ? std::nullopt : std::optional<QString>(authors[i % 4]),
                   .year = QString::number(2000 + i % 3),
                   .doi = i % 2 == 0 ? std::optional<QString>(QStringLiteral("10.1/%1").arg(i % 9)) : std::nullopt,
                   .needsReview = i % 3 == 0,
                   .reviewedByUser = i % 3 == 1,
                   .sha256 = i % 10 == 0 ? QString(64, u'5') : QString()});
    }
}

// The rows and counts after saves taken in a document at a time match those of the same documents
// derived anew, under every sort order, the search and the needs-attention filter.
TEST_F(InventoryViewModelTest, RowsAndCountsTakenInFromSavesMatchThoseDerivedAnew)
{
    // More than are given sort keys at once: their keys are made on a pool thread.
    const int count = int(InventoryDocuments::kKeysMadeAtOnce) + 200;
    // More documents than keys made at once, so sort keys for this batch are made on a pool
    // thread.
    addManyDocuments(batch, count);
    InventoryViewModel& screen = open();
    // Waits until reading has ended and the keys are in, so the renames below change a fully built
    // list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.isLoading() && !screen.list().isMakingSortKeys(); }));

    // A rename of a third of the documents, slice by slice, with some values changed on the way.
    const Documents documents = screen.list().documents();
    const std::size_t slice = 97;
    // Renames the first 97 of every 291 rows, about a third of the batch, saving after each slice
    // so the list takes in many separate saves.
    for (std::size_t begin = 0; begin < documents.size(); begin += 3 * slice) {
        for (std::size_t i = begin; i < std::min(documents.size(), begin + slice); ++i) {
            const auto& document = documents[i];
            document->setRelativePath(QStringLiteral("renamed/%1").arg(document->relativePath()));
            // Also changes titles, authors, and whether some documents are dismissed, so the saves
            // change counts and sort keys as well as paths.
            if (i % 4 == 0)
                document->setExtractedTitle(QStringLiteral("Graph"));
            if (i % 8 == 1)
                document->setExtractedAuthor(std::nullopt);
            if (i % 5 == 2) {
                document->setNeedsReview(false);
                document->setExcludedFromLibrary(true);
            }
        }
        save();
        // Each save of a changed path sets off new key making, so the test waits for it before the
        // next slice.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.list().isMakingSortKeys(); }));
        // A few turns more for the refresh the save scheduled.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

    // A list built from scratch from the batch's documents as they stand now. The incrementally
    // updated list must match it in counts and in rows.
    InventoryListState anew;
    anew.setDocuments(batch.batch->documents(), batch.batch->skippedFileCount());
    EXPECT_EQ(screen.list().inventoryCounts(), anew.inventoryCounts());
    EXPECT_EQ(screen.list().acceptedCount(), anew.acceptedCount());
    EXPECT_EQ(screen.list().exactDuplicateCount(), anew.exactDuplicateCount());
    EXPECT_EQ(screen.list().canAcceptAllVerified(), anew.canAcceptAllVerified());
    EXPECT_EQ(pathsOf(screen.list().acceptedBatchDocuments()), pathsOf(anew.acceptedBatchDocuments()));

    // Thirteen orders: no sort, plus each of six columns ascending and descending. Each is paired
    // with two search texts and both filter states, 52 combinations in all.
    std::vector<std::optional<InventorySortOrder>> orders = {std::nullopt};
    for (const auto column : {InventoryColumn::proposedName, InventoryColumn::author, InventoryColumn::year,
                              InventoryColumn::doi, InventoryColumn::decision, InventoryColumn::status}) {
        orders.push_back(InventorySortOrder{column, true});
        orders.push_back(InventorySortOrder{column, false});
    }
    for (const auto& order : orders) {
        for (const QString& search : {QString(), QStringLiteral("graph")}) {
            for (const bool onlyNeedsAttention : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << (order ? int(order->column) : -1) << ' ' << (order && order->ascending) << " '"
                             << search.toStdString() << "' " << onlyNeedsAttention);
                // Both lists get the same settings. The filter has only a toggle, so it is flipped
                // only when its state differs from the one wanted.
                for (InventoryListState* list : {&screen.list(), &anew}) {
                    list->setSortOrder(order);
                    list->setSearchText(search);
                    if (list->showOnlyNeedsAttention() != onlyNeedsAttention)
                        list->toggleNeedsAttention();
                }
                // A non-empty result keeps the comparison from passing just because both lists are
                // empty.
                ASSERT_FALSE(screen.list().visibleDocuments().empty());
                ASSERT_EQ(screen.list().visibleDocuments(), anew.visibleDocuments());
            }
        }
    }
}

// Documents out of any store, in the reverse order of their paths, with four authors in turn.
TEST(InventoryListState, ASortOrSearchAskedForWhileTheSortKeysAreMadeGivesTheirOrder)
{
    // Letter case and a leading Å are mixed, so the folded author order (abel, bohr, Curie,
    // Ångström ascending) differs from plain code-point order.
    const QStringList authors{"Curie", "abel", "\u00c5ngstr\u00f6m", "bohr"};
    const int count = int(InventoryDocuments::kKeysMadeAtOnce) + 3;
    std::vector<std::shared_ptr<DocumentEntity>> documents;
    // Built from the highest number down, so the input order is the reverse of path order, and i %
    // 4 picks the author.
    for (int i = count - 1; i >= 0; --i) {
        auto document = std::make_shared<DocumentEntity>(QStringLiteral("%1.pdf").arg(i, 5, 10, QChar(u'0')),
                                                         "com.adobe.pdf", "pdf", 1, QString::number(i), 0);
        document->setExtractedAuthor(authors[i % 4]);
        documents.push_back(std::move(document));
    }
    // Descending by the folded author: Ångström, Curie, bohr, abel; equal authors by path.
    const auto pathsOfAuthors = [&](const QStringList& order) {
        std::vector<QString> paths;
        for (const QString& author : order) {
            for (int i = 0; i < count; ++i) {
                if (authors[i % 4] == author)
                    paths.push_back(QStringLiteral("%1.pdf").arg(i, 5, 10, QChar(u'0')));
            }
        }
        return paths;
    };

    InventoryListState list;
    // More documents than keys made at once, so setDocuments starts making keys off this thread
    // and reports it.
    list.setDocuments(documents, 0);
    ASSERT_TRUE(list.isMakingSortKeys());
    // The order asked for before the keys arrive is already the final descending order. It is
    // checked again once they are in.
    list.setSortOrder(InventorySortOrder{InventoryColumn::author, false});
    EXPECT_EQ(pathsOf(list.visibleDocuments()), pathsOfAuthors({authors[2], authors[0], authors[3], authors[1]}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isMakingSortKeys(); }));
    EXPECT_EQ(pathsOf(list.visibleDocuments()), pathsOfAuthors({authors[2], authors[0], authors[3], authors[1]}));
    // The search is case-folded: "åNG" matches only Ångström.
    list.setSearchText(QStringLiteral("\u00e5NG"));
    EXPECT_EQ(pathsOf(list.visibleDocuments()), pathsOfAuthors({authors[2]}));

    // Taken again with one author changed: the keys are kept and the document moves, by code
    // point of its folded author, past Ångström.
    list.setSearchText({});
    // Ø (U+00D8) folds to ø (U+00F8), which is above å (U+00E5). So the changed document moves
    // before every Ångström in descending order and after it in ascending order.
    documents.back()->setExtractedAuthor(QStringLiteral("\u00d8rsted"));
    list.setDocuments(documents, 0);
    // Only an author changed and no path did, so no new key making starts.
    EXPECT_FALSE(list.isMakingSortKeys());
    ASSERT_EQ(list.visibleDocuments().size(), std::size_t(count));
    EXPECT_EQ(list.visibleDocuments().front(), documents.back());
    list.setSortOrder(InventorySortOrder{InventoryColumn::author, true});
    EXPECT_EQ(list.visibleDocuments().back(), documents.back());

    // Taken again with a path changed, as after a rename: the rows keep their places, and show
    // the new path, until the keys of their new order are handed over; the untitled document's
    // proposed name is its file name.
    list.setSortOrder(InventorySortOrder{InventoryColumn::proposedName, true});
    // Ascending by proposed name: the untitled documents are named by file, and documents.front()
    // has the highest path number, so it is last.
    ASSERT_EQ(list.visibleDocuments().back(), documents.front());
    const Documents before = list.visibleDocuments();
    int rowChanges = 0;
    QObject::connect(&list, &InventoryListState::visibleDocumentsChanged, [&] { ++rowChanges; });
    // "0.pdf" sorts before "00000.pdf", because '.' (U+002E) is below '0' (U+0030). So once its
    // keys are in, this document moves from last to first.
    documents.front()->setRelativePath(QStringLiteral("0.pdf"));
    list.setDocuments(documents, 0);
    // A changed path means keys are made again, and until they are handed over the rows keep their
    // old places.
    ASSERT_TRUE(list.isMakingSortKeys());
    EXPECT_EQ(list.visibleDocuments(), before);
    // One change signal for the new values now and a second when the new order arrives, two in
    // all.
    EXPECT_EQ(rowChanges, 1) << "the rows show the new values at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isMakingSortKeys(); }));
    EXPECT_EQ(rowChanges, 2);
    ASSERT_EQ(list.visibleDocuments().size(), std::size_t(count));
    EXPECT_EQ(list.visibleDocuments().front(), documents.front());
}

// Documents out of any store whose only likely duplicates share a DOI.
TEST(InventoryListState, LikelyDuplicatesAreGroupedAgainOnlyWhenWhatTheGroupingReadsChanged)
{
    // One more document than bibliographies are gathered per turn, so the last one's bibliography
    // is gathered in a later turn.
    const int count = int(InventoryListState::kBibliographiesPerTurn) + 1;
    std::vector<std::shared_ptr<DocumentEntity>> documents;
    for (int i = 0; i < count; ++i) {
        auto document = std::make_shared<DocumentEntity>(QStringLiteral("%1.pdf").arg(i), "com.adobe.pdf", "pdf", 1,
                                                         QString::number(i), 0);
        document->setExtractedDOI(QStringLiteral("10.1/%1").arg(i));
        documents.push_back(std::move(document));
    }
    // The last document takes the first one's DOI, which makes the one likely-duplicate group.
    documents.back()->setExtractedDOI(QStringLiteral("10.1/0"));

    InventoryListState list;
    list.setDocuments(documents, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isCountingLikelyDuplicates(); }));
    EXPECT_EQ(list.likelyDuplicateGroupCount(), 1) << "the last document's bibliography is gathered in a later turn";

    // The needs-review flag is not something the grouping reads, so setting it starts no recount.
    documents.front()->setNeedsReview(true);
    list.setDocuments(documents, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(list.isCountingLikelyDuplicates()) << "nothing the grouping reads changed";

    // A changed DOI is read by the grouping, so this update starts a recount. That recount still
    // runs after one turn of the event loop, and it ends with no group.
    documents.back()->setExtractedDOI(QStringLiteral("10.1/last"));
    list.setDocuments(documents, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(list.isCountingLikelyDuplicates());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isCountingLikelyDuplicates(); }));
    EXPECT_EQ(list.likelyDuplicateGroupCount(), 0);
}

TEST_F(InventoryViewModelTest, SearchTrimsBlanksAndCountsItsResults)
{
    add({.path = "quills.pdf", .title = "On Quills"});
    add({.path = "ink.pdf", .title = "Inkwells", .doi = "10.1/QUILL"});
    add({.path = "paper.pdf", .title = "Paper"});
    InventoryViewModel& screen = open();

    struct Case {
        const char* search;
        std::size_t rows;
        std::optional<QString> resultText;
    };
    // Spaces and tabs around the text are trimmed, and a blank search shows every row with no
    // result text. "  quill  " matches the title "On Quills" and the DOI "10.1/QUILL", giving 2. A
    // leading newline is not trimmed away, so "\nquill" matches nothing.
    const Case cases[] = {
        {"", 3, std::nullopt},    {"  \t ", 3, std::nullopt},  {"  quill  ", 2, "2 results"},
        {"PAPER", 1, "1 result"}, {"nothing", 0, "0 results"}, {"\nquill", 0, "0 results"},
    };
    for (const Case& c : cases) {
        screen.list().setSearchText(QString::fromUtf8(c.search));
        EXPECT_EQ(screen.list().visibleDocuments().size(), c.rows) << c.search;
        EXPECT_EQ(screen.list().resultCountText(), c.resultText) << c.search;
    }
}

TEST_F(InventoryViewModelTest, TheNeedsAttentionFilterShowsOnlyDocumentsThatNeedReview)
{
    add({.path = "a.pdf", .needsReview = true});
    auto dismissed = add({.path = "b.pdf", .needsReview = true, .excluded = true});
    add({.path = "c.pdf"});
    InventoryViewModel& screen = open();
    // A Control pairs whether it is enabled with its help text. The filter control is enabled here
    // because a.pdf needs review.
    EXPECT_EQ(screen.needsAttentionControl(),
              (InventoryViewModel::Control{true, "Show only the documents that need attention"}));
    screen.list().toggleNeedsAttention();
    // The filter follows the needsReview flag alone, so b.pdf is listed although it is dismissed.
    EXPECT_EQ(pathsOf(screen.list().visibleDocuments()), (std::vector<QString>{"a.pdf", "b.pdf"}))
        << "a dismissed document that still carries the flag is listed";
    EXPECT_EQ(screen.needsAttentionControl().help, "Show all documents");

    // Accepts both visible documents. That clears their needs-review flags but, as the decision
    // table below shows, doesn't reinstate b.pdf.
    screen.acceptDocuments(screen.list().visibleDocuments());
    EXPECT_EQ(screen.list().needsReviewCount(), 0);
    // While the filter is on, its control stays enabled so it can be turned off. Once off, with
    // nothing needing review, it is disabled.
    EXPECT_TRUE(screen.needsAttentionControl().isEnabled) << "the filter can still be turned off";
    screen.list().showAllDocuments();
    EXPECT_FALSE(screen.list().showOnlyNeedsAttention());
    EXPECT_FALSE(screen.needsAttentionControl().isEnabled);
    EXPECT_TRUE(dismissed->excludedFromLibrary());
}

// --- Selection and the decisions

TEST_F(InventoryViewModelTest, TheSelectionDecidesWhichDecisionsApply)
{
    auto first = add({.path = "a.pdf", .title = "A", .reviewedByUser = true});
    auto second = add({.path = "b.pdf", .title = "B", .needsReview = true});
    auto dismissed = add({.path = "c.pdf", .title = "C", .excluded = true});
    InventoryViewModel& screen = open();
    using Choices = InventoryViewModel::DecisionChoices;
    struct Case {
        QSet<QUuid> selection;
        Choices expected;
    };
    // In these cases the third choice holds only when a dismissed document is among those
    // selected, the fourth only when exactly one document is selected, and an id that matches no
    // document counts as an empty selection.
    const Case cases[] = {
        {{}, {false, false, false, false}},
        {idsOf({first}), {true, true, false, true}},
        {idsOf({first, second}), {true, true, false, false}},
        {idsOf({first, dismissed}), {true, true, true, false}},
        {{QUuid::createUuid()}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        screen.list().setSelection(c.selection);
        // choicesFor is static and works on the selected documents alone, so the results depend
        // only on each case's selection.
        EXPECT_EQ(InventoryViewModel::choicesFor(screen.list().selectedDocuments()), c.expected) << c.selection.size();
    }
    EXPECT_EQ(InventoryTexts::selectedCount(1), "1 selected");
}

TEST_F(InventoryViewModelTest, EachDecisionSetsItsFlagsSavesThemAndKeepsTheSelection)
{
    using Flags = std::tuple<bool, bool, bool>; // needs review, reviewed by user, excluded
    using Action = void (InventoryViewModel::*)(const Documents&);
    struct Case {
        const char* name;
        std::optional<QString> title;
        Flags before;
        Action action;
        Flags after;
        DocumentDecision decision;
    };
    // Flags are needs review, reviewed by user, excluded. Accept clears needs review and sets
    // reviewed but keeps excluded, so a dismissed document stays dismissed. Dismiss sets reviewed
    // and excluded. Reinstate clears only excluded, so the decision then follows the remaining
    // flags and the title.
    const Case cases[] = {
        {"accept",
         "T",
         {true, false, false},
         &InventoryViewModel::acceptDocuments,
         {false, true, false},
         DocumentDecision::accepted},
        {"accept a dismissed document",
         "T",
         {true, false, true},
         &InventoryViewModel::acceptDocuments,
         {false, true, true},
         DocumentDecision::dismissed},
        {"dismiss",
         "T",
         {true, false, false},
         &InventoryViewModel::dismissDocuments,
         {false, true, true},
         DocumentDecision::dismissed},
        {"reinstate a dismissed document",
         "T",
         {false, true, true},
         &InventoryViewModel::reinstateDocuments,
         {false, true, false},
         DocumentDecision::accepted},
        {"reinstate one without a title",
         std::nullopt,
         {false, true, true},
         &InventoryViewModel::reinstateDocuments,
         {false, true, false},
         DocumentDecision::notYetAccepted},
        {"reinstate keeps the review flags",
         "T",
         {true, false, true},
         &InventoryViewModel::reinstateDocuments,
         {true, false, false},
         DocumentDecision::needsReview},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh batch per case, so each decision starts from that case's flags alone.
        testing::InventoryBatch fresh;
        const auto [needsReview, reviewed, excluded] = c.before;
        auto document = fresh.add({.path = "a.pdf",
                                   .title = c.title,
                                   .needsReview = needsReview,
                                   .reviewedByUser = reviewed,
                                   .excluded = excluded});
        // A second document that needs review and is never selected. It shows that the decision
        // touches only the documents passed in.
        auto other = fresh.add({.path = "b.pdf", .title = "Other", .needsReview = true});
        fresh.context().save();
        InventoryViewModel screen(fresh.batch, {}, fresh.environment());
        screen.list().setSelection({document->id()});

        (screen.*c.action)(screen.list().selectedDocuments());
        // The action is called through a member pointer on the selected documents.
        EXPECT_EQ(Flags(document->needsReview(), document->reviewedByUser(), document->excludedFromLibrary()), c.after);
        EXPECT_EQ(document->decision(), c.decision);
        // No changes left in the context means each decision is saved as soon as it is made.
        EXPECT_FALSE(fresh.context().hasChanges()) << "saved at once";
        EXPECT_TRUE(other->needsReview()) << "only the list is changed";
        EXPECT_EQ(screen.list().selection(), QSet<QUuid>{document->id()});
        EXPECT_FALSE(screen.summary().has_value());
    }
}

TEST_F(InventoryViewModelTest, AFailedSaveShowsTheAlertAndLeavesTheStoredDecision)
{
    auto document = add({.path = "a.pdf", .title = "T", .needsReview = true});
    InventoryViewModel& screen = open();
    // Writes are refused, so the dismiss fails to save and the context rolls the document back.
    batch.store.refuseWrites(true);
    screen.dismissDocuments({document});
    ASSERT_TRUE(screen.errorMessage().has_value());
    EXPECT_TRUE(screen.errorMessage()->startsWith("Quillbrae couldn't save its data store"));
    EXPECT_EQ(screen.list().inventoryCounts().needsReview, 1) << "the context rolled back; the screen shows that";
    EXPECT_FALSE(screen.summary().has_value());
    batch.store.refuseWrites(false);
    // After writes are allowed again, the stored flags are still those the document was added
    // with.
    EXPECT_EQ(storedFlags(*document), std::make_tuple(true, false, false));

    screen.dismissError();
    EXPECT_FALSE(screen.errorMessage().has_value());
    // After the alert is closed, the same dismiss now saves, and the stored flags become not
    // needing review, reviewed and excluded.
    screen.dismissDocuments({document});
    EXPECT_FALSE(screen.errorMessage().has_value());
    EXPECT_EQ(storedFlags(*document), std::make_tuple(false, true, true));
}

TEST_F(InventoryViewModelTest, ADecisionOnManyDocumentsIsSavedASliceAtATimeAndBlocksOtherDecisions)
{
    // Two full slices plus one document, so the decision is saved in three slices of sizes slice,
    // slice and 1.
    constexpr std::size_t count = 2 * InventoryViewModel::kDecisionsPerSlice + 1;
    Documents documents;
    for (std::size_t i = 0; i < count; ++i)
        documents.push_back(add({.path = QStringLiteral("%1.pdf").arg(i), .title = "T", .needsReview = true}));
    InventoryViewModel& screen = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.isLoading(); })) << "a batch this large is read in slices";
    int changes = 0;
    // Counts the screen's change signals to see it report that it is busy.
    QObject::connect(&screen, &InventoryViewModel::changed, [&] { ++changes; });
    std::vector<std::size_t> savedSlices;
    // Records how many rows each save changed. Each save the store announces adds one entry.
    QObject::connect(&batch.store.store().changeNotifier(), &StoreChangeNotifier::rowsChanged,
                     [&](const SavedRowChanges& saved) { savedSlices.push_back(saved.changed.size()); });
    ASSERT_TRUE(screen.resolveControl().isEnabled);

    // The accept returns at once. The first slice is applied on a later turn, and while it is
    // deciding the resolve control is disabled.
    screen.acceptDocuments(screen.list().visibleDocuments());
    EXPECT_TRUE(screen.isDeciding());
    EXPECT_GT(changes, 0) << "the screen learns that it is busy";
    EXPECT_FALSE(screen.resolveControl().isEnabled) << "no run starts while the decision is saved";
    EXPECT_TRUE(documents.front()->needsReview()) << "the first slice waits for the next turn";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !documents.front()->needsReview(); }));
    EXPECT_EQ(storedFlags(*documents.front()), std::make_tuple(false, true, false));
    // The first document is stored as accepted while the last one is not yet, so the slices are
    // saved one after another.
    EXPECT_EQ(storedFlags(*documents.back()), std::make_tuple(true, false, false));
    EXPECT_TRUE(screen.isDeciding());
    // Counts stay as they were until all slices are saved and the documents are read again.
    EXPECT_EQ(screen.list().needsReviewCount(), int(count)) << "the documents are read again after the last slice";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.isDeciding(); }));
    const std::size_t slice = InventoryViewModel::kDecisionsPerSlice;
    EXPECT_EQ(savedSlices, (std::vector<std::size_t>{slice, slice, 1})) << "each slice saved on its own";
    EXPECT_EQ(storedFlags(*documents.back()), std::make_tuple(false, true, false));
    EXPECT_FALSE(batch.context().hasChanges());
    EXPECT_EQ(screen.list().needsReviewCount(), 0);
    EXPECT_EQ(screen.list().acceptedCount(), int(count));
    EXPECT_FALSE(screen.errorMessage().has_value());
}

TEST_F(InventoryViewModelTest, AFailedSliceStopsTheDecisionAndKeepsTheSlicesSavedBeforeIt)
{
    constexpr std::size_t count = 2 * InventoryViewModel::kDecisionsPerSlice;
    Documents documents;
    for (std::size_t i = 0; i < count; ++i)
        documents.push_back(add({.path = QStringLiteral("%1.pdf").arg(i), .title = "T", .needsReview = true}));
    InventoryViewModel& screen = open();

    screen.dismissDocuments(screen.list().visibleDocuments());
    // The first slice is saved before writes are refused, so only the second slice fails.
    ASSERT_TRUE(QTest::qWaitFor([&] { return documents.front()->excludedFromLibrary(); }));
    batch.store.refuseWrites(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.isDeciding(); }));
    batch.store.refuseWrites(false);

    ASSERT_TRUE(screen.errorMessage().has_value());
    EXPECT_TRUE(screen.errorMessage()->startsWith("Quillbrae couldn't save its data store"));
    EXPECT_EQ(storedFlags(*documents.front()), std::make_tuple(false, true, true));
    EXPECT_EQ(storedFlags(*documents.back()), std::make_tuple(true, false, false));
    EXPECT_FALSE(documents.back()->excludedFromLibrary()) << "the failed slice was rolled back";
    // The first slice's documents stay dismissed and the rolled-back second slice still needs
    // review, so the count equals one slice.
    EXPECT_EQ(screen.list().needsReviewCount(), int(InventoryViewModel::kDecisionsPerSlice));
}

TEST_F(InventoryViewModelTest, AcceptAllVerifiedAcceptsOnlyWhatACatalogConfirmedAndNobodyDecided)
{
    // The only document with a catalog source that needs no review, has no decision by the user
    // and isn't dismissed. So it is the only one accepted.
    auto waiting = add({.path = "a.pdf", .title = "A", .source = "crossref"});
    add({.path = "b.pdf", .title = "B", .source = "crossref", .excluded = true});
    add({.path = "c.pdf", .title = "C", .source = "crossref", .reviewedByUser = true});
    auto unsure = add({.path = "d.pdf", .title = "D", .source = "crossref", .needsReview = true});
    InventoryViewModel& screen = open();
    EXPECT_TRUE(screen.list().canAcceptAllVerified());

    screen.acceptAllVerified();
    EXPECT_EQ(screen.summary(), "Accepted 1 verified citation");
    EXPECT_TRUE(waiting->reviewedByUser());
    EXPECT_FALSE(unsure->reviewedByUser());
    EXPECT_FALSE(screen.list().canAcceptAllVerified());
    EXPECT_EQ(storedFlags(*waiting), std::make_tuple(false, true, false));

    // Nothing verified is left undecided, so a second call accepts nothing and says so.
    screen.acceptAllVerified();
    EXPECT_EQ(screen.summary(), "No verified citations were waiting to be accepted");
    EXPECT_EQ(InventoryTexts::acceptedVerified(4), "Accepted 4 verified citations");
}

TEST_F(InventoryViewModelTest, AcceptAllVerifiedOfManyDocumentsIsSavedASliceAtATime)
{
    constexpr std::size_t count = 2 * InventoryViewModel::kDecisionsPerSlice + 1;
    Documents verified;
    for (std::size_t i = 0; i < count; ++i)
        verified.push_back(add({.path = QStringLiteral("%1.pdf").arg(i), .title = "T", .source = "crossref"}));
    // Verified by its source but still needing review, so the accept leaves it stored as it was.
    const auto unsure = add({.path = "unsure.pdf", .title = "U", .source = "crossref", .needsReview = true});
    InventoryViewModel& screen = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.isLoading(); }));
    std::vector<std::size_t> savedSlices;
    QObject::connect(&batch.store.store().changeNotifier(), &StoreChangeNotifier::rowsChanged,
                     [&](const SavedRowChanges& saved) { savedSlices.push_back(saved.changed.size()); });

    screen.acceptAllVerified();
    EXPECT_TRUE(screen.isDeciding());
    // The summary is set only after the last slice, so it counts the whole run.
    EXPECT_FALSE(screen.summary().has_value()) << "the summary waits for the last slice";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.isDeciding(); }));

    const std::size_t slice = InventoryViewModel::kDecisionsPerSlice;
    // Three saves of slice, slice and 1 rows, so the unsure document was never part of any slice.
    EXPECT_EQ(savedSlices, (std::vector<std::size_t>{slice, slice, 1}));
    EXPECT_EQ(screen.summary(), QStringLiteral("Accepted %1 verified citations").arg(count));
    EXPECT_EQ(storedFlags(*verified.back()), std::make_tuple(false, true, false));
    EXPECT_EQ(storedFlags(*unsure), std::make_tuple(true, false, false));
    EXPECT_EQ(screen.list().acceptedCount(), int(count));
    EXPECT_FALSE(screen.list().canAcceptAllVerified());
}

TEST_F(InventoryViewModelTest, SelectAllTakesTheVisibleRowsAndHiddenSelectedRowsStillCount)
{
    auto quills = add({.path = "a.pdf", .title = "Quills"});
    auto ink = add({.path = "b.pdf", .title = "Ink"});
    auto paper = add({.path = "c.pdf", .title = "Paper"});
    InventoryViewModel& screen = open();
    screen.list().setSelection(idsOf({quills, ink}));
    // Only Quills matches "quill", but the selection of two is kept.
    screen.list().setSearchText("quill");
    EXPECT_EQ(screen.list().selection().size(), 2) << "a search changes no selection";
    EXPECT_EQ(screen.list().selectedDocuments().size(), 2u) << "the bar acts on hidden selected rows too";
    // The context menu acts only on the selected rows that are visible, here just Quills.
    EXPECT_EQ(screen.list().menuTargets(idsOf({quills, ink})), Documents{quills}) << "the menu only on visible rows";

    // The search also matches paths: "a" matches Quills through a.pdf and Paper through its title,
    // but not Ink (b.pdf). So select-all replaces the selection with those two.
    screen.list().setSearchText("a");
    screen.list().selectAllVisible();
    EXPECT_EQ(screen.list().selection(), idsOf({quills, paper})) << "the ink row no longer matches";
    screen.list().clearSelection();
    EXPECT_TRUE(screen.list().selection().isEmpty());
}

TEST_F(InventoryViewModelTest, TheEditorOpensForOneDocument)
{
    auto first = add({.path = "a.pdf"});
    auto second = add({.path = "b.pdf"});
    InventoryViewModel& screen = open();
    // Opening by double click needs exactly one id that names a document in the batch.
    screen.openDoubleClickedRow(idsOf({first, second}));
    EXPECT_EQ(screen.reviewingDocument(), nullptr) << "a double click over two rows opens nothing";
    screen.openDoubleClickedRow({QUuid::createUuid()});
    EXPECT_EQ(screen.reviewingDocument(), nullptr);
    screen.list().setSearchText("a.pdf");
    // b.pdf is hidden by the search yet still opens, because the lookup covers the whole batch.
    screen.openDoubleClickedRow(idsOf({second}));
    EXPECT_EQ(screen.reviewingDocument(), second) << "found in the whole batch, not only the visible rows";
    screen.editorClosed();
    // Given two documents, openEditor reviews the first of them.
    screen.openEditor({first, second});
    EXPECT_EQ(screen.reviewingDocument(), first);
}

// --- The header, the sheets and their handlers

TEST_F(InventoryViewModelTest, SheetsThisBuildDoesNotProvideLeaveTheirActionsDisabled)
{
    add({.path = "a.pdf", .title = "A", .reviewedByUser = true, .sha256 = QString(64, u'a')});
    add({.path = "b.pdf", .needsReview = true, .sha256 = QString(64, u'a')});
    InventoryViewModel& screen = open();
    // Rename stays disabled when no rename sheet is provided, but its help text still counts the
    // accepted file.
    EXPECT_EQ(screen.renameControl(),
              (InventoryViewModel::Control{false, "Rename the 1 accepted file right where they are"}));
    EXPECT_FALSE(screen.consolidateControl().isEnabled);
    EXPECT_FALSE(screen.exportControl().isEnabled);
    EXPECT_FALSE(screen.offersDuplicates());
    EXPECT_TRUE(screen.resolveControl().isEnabled) << "the resolve sheet is always there";
    // With no sheets to show, each request is ignored and none of the three sheet flags is set.
    screen.requestRename();
    screen.requestConsolidation();
    screen.requestDuplicates();
    EXPECT_FALSE(screen.showRenameSheet() || screen.showConsolidateSheet() || screen.showDuplicatesSheet());
    screen.requestResolution();
    // The resolve request is always answered, first by asking for consent to use remote services.
    EXPECT_TRUE(screen.showRemoteConsent());
}

TEST_F(InventoryViewModelTest, RenameHandlersReportTheirCounts)
{
    add({.path = "a.pdf", .title = "A", .reviewedByUser = true});
    InventorySheets sheets;
    // A factory that returns no dialog is enough to enable rename, because the test drives the
    // handlers through the request itself.
    sheets.makeRenameSheet = [](RenameSheetRequest, QWidget*) -> QDialog* { return nullptr; };
    InventoryViewModel& screen = open(sheets);
    ASSERT_TRUE(screen.renameControl().isEnabled);
    screen.requestRename();
    ASSERT_TRUE(screen.showRenameSheet());

    const RenameSheetRequest request = screen.renameSheetRequest();
    EXPECT_EQ(request.batch, batch.batch);
    EXPECT_EQ(request.settings, &batch.settings);
    // onUndo sets the summary with singular or plural wording and leaves the sheet open. onDone
    // sets its own summary and closes the sheet.
    request.onUndo(2);
    EXPECT_EQ(screen.summary(), "Restored 2 original filenames");
    EXPECT_TRUE(screen.showRenameSheet()) << "the sheet stays open after an undo";
    request.onUndo(1);
    EXPECT_EQ(screen.summary(), "Restored 1 original filename");
    request.onDone(0);
    EXPECT_EQ(screen.summary(), "Renamed 0 files in place");
    EXPECT_FALSE(screen.showRenameSheet());
    request.onDone(1);
    EXPECT_EQ(screen.summary(), "Renamed 1 file in place");
}

TEST_F(InventoryViewModelTest, ReviewFirstFiltersAndAsksForTheReviewQueue)
{
    add({.path = "a.pdf", .needsReview = true});
    add({.path = "b.pdf", .title = "B", .reviewedByUser = true});
    InventoryViewModel& screen = open();
    const ConsolidateSheetRequest request = screen.consolidateSheetRequest();
    // Turns on the needs-attention filter, leaving only a.pdf visible, and asks for the review
    // queue through the callback once.
    request.onReviewFirst();
    EXPECT_TRUE(screen.list().showOnlyNeedsAttention());
    EXPECT_EQ(screen.list().visibleDocuments().size(), 1u);
    EXPECT_EQ(reviewQueueRequests, 1);
}

TEST_F(InventoryViewModelTest, TheConsolidateSheetGetsTheTemplateAndSchemeOfTheSettings)
{
    InventoryViewModel& screen = open();
    // With no template stored, the default is author, title, year.
    EXPECT_EQ(screen.consolidateSheetRequest().namingTemplate, NamingTemplate::authorTitleYear) << "no template chosen";
    batch.settings.setNamingTemplateRawValue("citekey");
    batch.settings.setFolderSchemeRawValue("year");
    const ConsolidateSheetRequest request = screen.consolidateSheetRequest();
    EXPECT_EQ(request.namingTemplate, NamingTemplate::citekey);
    EXPECT_EQ(request.folderSchemeRawValue, "year");
    // Raw values are matched exactly: "Citekey" differs in case from "citekey", so it falls back
    // to the default.
    batch.settings.setNamingTemplateRawValue("Citekey");
    EXPECT_EQ(screen.consolidateSheetRequest().namingTemplate, NamingTemplate::authorTitleYear);
}

// A consolidation played by the test: the folder answer, the results or a failure, and what it
// was asked.
struct ScriptedConsolidation {
    // What the folder chooser answers: false stands for a cancelled panel.
    bool hasFolder = true;
    std::vector<ConsolidationResult> results;
    bool fails = false;
    // Every request the consolidation received, recorded before any failure is thrown.
    std::vector<ConsolidationRequest> requests;
    // When set, the folder choice waits at this gate, which keeps the screen busy until the test
    // opens it.
    Gate* holdFolderChoice = nullptr;

    // The lambdas capture this, so the script must outlive any screen built from these sheets.
    InventorySheets sheets()
    {
        InventorySheets sheets;
        sheets.makeConsolidateSheet = [](ConsolidateSheetRequest, QWidget*) -> QDialog* { return nullptr; };
        sheets.chooseConsolidationFolder = [this](std::shared_ptr<BatchEntity>) -> QCoro::Task<bool> {
            if (holdFolderChoice)
                co_await qCoro(holdFolderChoice, &Gate::opened);
            co_return hasFolder;
        };
        // The request is recorded before the throw, so a failing run still shows that it was asked
        // once.
        sheets.consolidate = [this](ConsolidationRequest request) -> QCoro::Task<std::vector<ConsolidationResult>> {
            requests.push_back(request);
            if (fails)
                throw std::runtime_error("copy failed");
            co_return results;
        };
        return sheets;
    }
};

// A result with a random id and a fixed name; only the outcome matters to the counts.
ConsolidationResult result(ConsolidationResult::Outcome outcome)
{
    return {UUID::random(), "name.pdf", std::nullopt, std::move(outcome)};
}

TEST_F(InventoryViewModelTest, AConsolidationReportsItsCountsAndItsFailures)
{
    using Outcome = ConsolidationResult::Outcome;
    struct Case {
        const char* name;
        bool hasFolder;
        std::vector<ConsolidationResult> results;
        bool fails;
        std::optional<QString> summary;
        std::optional<QString> error;
    };
    // Stands for keeping whatever summary was shown before the run. Each case compares its
    // expected summary with this value to tell which check to make.
    const std::optional<QString> before = QStringLiteral("Earlier result");
    const std::vector<Case> cases = {
        {"nothing to copy",
         true,
         {},
         false,
         "0 copied, 0 duplicates collapsed, 0 already present, 0 failed",
         std::nullopt},
        {"two copies and a failure",
         true,
         {result(Outcome::copied()), result(Outcome::failed("missing source")), result(Outcome::copied())},
         false,
         "2 copied, 0 duplicates collapsed, 0 already present, 1 failed",
         "Quillbrae couldn't copy 1 file. Completed copies were kept; failed items remain available to retry."},
        {"every kind",
         true,
         {result(Outcome::skippedDuplicate()), result(Outcome::skippedExisting()), result(Outcome::failed("a")),
          result(Outcome::failed("b")), result(Outcome::cancelled())},
         false,
         "0 copied, 1 duplicates collapsed, 1 already present, 3 failed",
         "Quillbrae couldn't copy 3 files. Completed copies were kept; failed items remain available to retry."},
        {"the folder panel cancelled", false, {result(Outcome::copied())}, false, before, std::nullopt},
        {"the run fails", true, {}, true, before, "The operation couldn't be completed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::InventoryBatch fresh;
        ScriptedConsolidation script{.hasFolder = c.hasFolder, .results = c.results, .fails = c.fails};
        InventoryViewModel screen(fresh.batch, {}, fresh.environment(script.sheets()));
        // onUndo(0) sets a summary first, so a case where the run changes nothing can check that
        // this summary was kept.
        screen.onUndo(0);
        const QString earlier = *screen.summary();
        waitFor(screen.consolidateAccepted());
        EXPECT_EQ(screen.summary(), c.summary == before ? std::optional(earlier) : c.summary);
        EXPECT_EQ(screen.errorMessage(), c.error);
        EXPECT_FALSE(screen.runs().isConsolidating());
        // A cancelled folder panel ends the run before the consolidation is asked.
        EXPECT_EQ(script.requests.size(), c.hasFolder ? 1u : 0u);
    }
}

TEST_F(InventoryViewModelTest, AConsolidationKeepsTheScreenBusyUntilItEndsAndReadsTheSettingsThen)
{
    add({.path = "a.pdf", .title = "A", .reviewedByUser = true});
    Gate gate;
    ScriptedConsolidation script{.holdFolderChoice = &gate};
    InventoryViewModel& screen = open(script.sheets());
    // Starts a consolidation that waits at the gate, and while it waits the screen is busy and
    // disables rename and consolidate.
    screen.onConfirm();
    EXPECT_TRUE(screen.runs().isConsolidating());
    EXPECT_TRUE(screen.runs().isBusy());
    EXPECT_FALSE(screen.renameControl().isEnabled);
    EXPECT_FALSE(screen.consolidateControl().isEnabled);
    // Changed while the run waits for the folder. The request made afterwards carries
    // yearAuthorTitle, so the settings are read when the folder is chosen, not when the run
    // starts.
    batch.settings.setNamingTemplateRawValue("yearAuthorTitle");
    emit gate.opened();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.runs().isConsolidating(); }));
    ASSERT_EQ(script.requests.size(), 1u);
    EXPECT_EQ(script.requests.front().namingTemplate, NamingTemplate::yearAuthorTitle);
    EXPECT_EQ(script.requests.front().batch, batch.batch);
}

TEST_F(InventoryViewModelTest, ExportWritesTheAcceptedCitationsInPathOrderToTheChosenFile)
{
    add({.path = "b/x.pdf", .title = "Xylem transport", .author = "Roe, Rita", .reviewedByUser = true});
    add({.path = "a/y.pdf", .title = "Yeast genetics", .author = "Doe, Jane", .reviewedByUser = true});
    add({.path = "a/z.pdf", .title = "Not accepted"});
    const testing::TemporaryDirectory folder;
    const auto destination = folder / "batch.ris";
    // The old file is longer than any export here, so leftover bytes would show if the file were
    // not replaced whole.
    testing::writeFile(destination, std::string(5000, '#'));
    std::vector<std::pair<QString, CitationExportFormat>> asked;
    std::optional<QString> answer;
    InventorySheets sheets;
    sheets.chooseExportDestination = [&](QString suggestedName,
                                         CitationExportFormat format) -> QCoro::Task<std::optional<QString>> {
        asked.emplace_back(suggestedName, format);
        // The first call returns no path, which stands for a cancelled panel.
        co_return answer;
    };
    InventoryViewModel& screen = open(sheets);
    ASSERT_TRUE(screen.exportControl().isEnabled);

    waitFor(screen.exportAccepted(CitationExportFormat::ris));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "Spring papers");
    EXPECT_EQ(asked[0].second, CitationExportFormat::ris);
    // A cancelled choice writes nothing and leaves both the summary and the alert empty.
    EXPECT_EQ(testing::readFile(destination), std::string(5000, '#')) << "a cancelled panel writes nothing";
    EXPECT_FALSE(screen.summary().has_value());
    EXPECT_FALSE(screen.errorMessage().has_value());

    answer = QString::fromStdString(destination.string());
    waitFor(screen.exportAccepted(CitationExportFormat::ris));
    const std::string written = testing::readFile(destination);
    const std::vector<Citation> expected = {screen.list().acceptedBatchDocuments()[0]->citation(),
                                            screen.list().acceptedBatchDocuments()[1]->citation()};
    // The written file equals rendering the two accepted citations in the list's accepted order,
    // and the third document is left out because it isn't accepted.
    EXPECT_EQ(written, CitationExportFormat(CitationExportFormat::ris).render(expected))
        << "the whole file replaced, nothing of the longer old content left";
    EXPECT_LT(written.find("Yeast genetics"), written.find("Xylem transport")) << "a/y.pdf before b/x.pdf";
    EXPECT_EQ(written.find("Not accepted"), std::string::npos);
    EXPECT_EQ(screen.summary(), "Exported RIS as batch.ris");
}

TEST_F(InventoryViewModelTest, AnExportThatCannotBeWrittenShowsWhyAndKeepsTheResultLine)
{
    add({.path = "a.pdf", .title = "A", .reviewedByUser = true});
    const testing::TemporaryDirectory folder;
    // A directory where a file would be written, so opening it for writing fails with "Is a
    // directory".
    std::filesystem::create_directory(folder / "refs.bib");
    const struct {
        std::filesystem::path destination;
        QString message;
    } cases[] = {
        {folder / "missing" / "refs.json",
         "Quillbrae couldn't write the export to \u201crefs.json\u201d (No such file or directory)."},
        {folder / "refs.bib", "Quillbrae couldn't write the export to \u201crefs.bib\u201d (Is a directory)."},
    };
    QString answer;
    InventorySheets sheets;
    sheets.chooseExportDestination = [&](QString, CitationExportFormat) -> QCoro::Task<std::optional<QString>> {
        co_return answer;
    };
    InventoryViewModel& screen = open(sheets);
    // Sets a summary first, so each failed export can be seen to leave it in place.
    screen.onUndo(2);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.destination.string());
        answer = QString::fromStdString(row.destination.string());
        waitFor(screen.exportAccepted(CitationExportFormat::cslJSON));
        // The message names only the file, and the system's reason follows in parentheses.
        EXPECT_EQ(screen.errorMessage(), row.message);
        EXPECT_EQ(screen.summary(), "Restored 2 original filenames");
        screen.dismissError();
    }
    // The export doesn't create the missing parent directory.
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// Each call of the export's write fails in turn: the file chosen keeps what it held, and nothing
// is left beside it.
TEST_F(InventoryViewModelTest, AnExportThatFailsPartWayKeepsTheOldFile)
{
    add({.path = "a.pdf", .title = "A", .reviewedByUser = true});
    const testing::TemporaryDirectory folder;
    const auto destination = folder / "refs.bib";
    const std::string old = "the export of last week, which the user keeps";
    InventorySheets sheets;
    sheets.chooseExportDestination = [&](QString, CitationExportFormat) -> QCoro::Task<std::optional<QString>> {
        co_return QString::fromStdString(destination.string());
    };

    testing::writeFile(destination, old);
    // Built with 0, it fails no call and only counts them; this first export succeeds and gives
    // how many calls one export makes.
    auto counting = std::make_shared<FailingFileOperations>(0);
    fileOperations = counting;
    waitFor(open(sheets).exportAccepted(CitationExportFormat::bibtex));
    ASSERT_FALSE(model->errorMessage().has_value());
    EXPECT_NE(testing::readFile(destination), old);
    const std::size_t callCount = counting->calls();
    ASSERT_GT(callCount, 0u);

    // Fails each call in turn with ENOSPC. Whichever call fails, the folder must hold only
    // refs.bib with its old content and no leftover file beside it.
    for (std::size_t failAt = 1; failAt <= callCount; ++failAt) {
        SCOPED_TRACE("failing call " + std::to_string(failAt) + " of " + std::to_string(callCount));
        testing::writeFile(destination, old);
        fileOperations = std::make_shared<FailingFileOperations>(failAt, ENOSPC);
        waitFor(open(sheets).exportAccepted(CitationExportFormat::bibtex));
        EXPECT_EQ(model->errorMessage(),
                  "Quillbrae couldn't write the export to \u201crefs.bib\u201d (No space left on device).");
        EXPECT_FALSE(model->summary().has_value());
        EXPECT_EQ(testing::filesBelow(folder.path()), (testing::FileTree{{"refs.bib", old}}));
    }
}

// The system's calls, each noting whether it ran on the thread that draws the window.
class ThreadNotingFileOperations final : public SystemFileOperations {
public:
    // Counts each write by the thread it runs on, then hands the write to the system's own
    // operation.
    std::size_t write(int descriptor, std::span<const std::byte> bytes) override
    {
        (QThread::currentThread() == QCoreApplication::instance()->thread() ? onWindowThread : elsewhere) += 1;
        return SystemFileOperations::write(descriptor, bytes);
    }

    // Atomic because writes may run on a pool thread while the test reads the counts on the main
    // thread.
    std::atomic<int> onWindowThread = 0;
    std::atomic<int> elsewhere = 0;
};

// A library of many thousands of citations takes a while to render and write; the window must
// not stop for it.
TEST_F(InventoryViewModelTest, AnExportIsWrittenOffTheWindowsThread)
{
    add({.path = "a.pdf", .title = "A", .reviewedByUser = true});
    const testing::TemporaryDirectory folder;
    InventorySheets sheets;
    sheets.chooseExportDestination = [&](QString, CitationExportFormat) -> QCoro::Task<std::optional<QString>> {
        co_return QString::fromStdString((folder / "refs.csv").string());
    };
    auto noting = std::make_shared<ThreadNotingFileOperations>();
    fileOperations = noting;

    waitFor(open(sheets).exportAccepted(CitationExportFormat::csv));

    EXPECT_EQ(model->summary(), "Exported CSV as refs.csv");
    // At least one write ran elsewhere and none on the main thread, so the export is written off
    // the thread that draws the window.
    EXPECT_GT(noting->elsewhere, 0);
    EXPECT_EQ(noting->onWindowThread, 0);
}

TEST_F(InventoryViewModelTest, TheOnDeviceNoteShowsUntilClosedWhileTheModelIsNotReady)
{
    FoundationModelGate::Status status = FoundationModelGate::Status::ready;
    // Reads status by reference on each call, so changing status later changes what the screen
    // sees.
    modelStatus = [&status] { return status; };
    InventoryViewModel& screen = open();
    EXPECT_FALSE(screen.showsModelNote());
    status = FoundationModelGate::Status::unsupported;
    EXPECT_TRUE(screen.showsModelNote());
    screen.dismissModelNote();
    EXPECT_FALSE(screen.showsModelNote());
    status = FoundationModelGate::Status::downloading;
    // Once dismissed, the note stays hidden even when the status later stops being ready.
    EXPECT_FALSE(screen.showsModelNote()) << "closed for the life of the screen";
    EXPECT_EQ(FoundationModelGate::status(), FoundationModelGate::Status::ready)
        << "this computer's page-layout reader is always ready, so a new screen shows no note";
}

TEST_F(InventoryViewModelTest, TheBatchNameIsSavedWhenItsEditEnds)
{
    InventoryViewModel& screen = open();
    screen.setBatchName("Autumn papers");
    screen.saveBatchName();
    // A new context reads from the store, so this checks what was saved and not what the screen's
    // context holds.
    const auto fresh = batch.store.freshContext();
    EXPECT_EQ(fresh->fetchAll<BatchEntity>().front()->name(), "Autumn papers");

    screen.setBatchName("Winter papers");
    batch.store.refuseWrites(true);
    screen.saveBatchName();
    EXPECT_TRUE(screen.errorMessage().has_value());
}

TEST_F(InventoryViewModelTest, ASaveElsewhereIsShownAfterTheStoreAnnouncesIt)
{
    add({.path = "a.pdf"});
    InventoryViewModel& screen = open();
    // A second context, separate from the screen's, adds a document that needs review and saves
    // it.
    const auto other = batch.store.freshContext();
    auto otherBatch = other->fetchAll<BatchEntity>().front();
    auto added = std::make_shared<DocumentEntity>("b.pdf", "com.adobe.pdf", "pdf", 1, QString(64, u'9'), 0);
    added->setNeedsReview(true);
    added->setBatch(otherBatch);
    other->insert(added);
    other->save();
    // The screen learns of the other context's save only through the store's announcement,
    // delivered as the event loop turns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.list().visibleDocuments().size() == 2; }));
    EXPECT_EQ(screen.list().needsReviewCount(), 1);
}

// --- The lookup run

class InventoryLookupTest : public InventoryViewModelTest {
protected:
    // Lookups are allowed for every test in this group; without this, no lookup runs.
    InventoryLookupTest() { batch.settings.setAllowOnlineLookups(true); }

    // Serves a catalog record for the DOI on the loopback server, which the catalogs in open() are
    // pointed at.
    void serveRecord(const std::string& doi)
    {
        server.serve(
            "GET", "/works/" + doi,
            testing::crossrefRecord({.title = "Quill Feathers", .family = "Lovelace", .year = 1843, .doi = doi}));
    }

    // Idle means both the run flag and the controller have stopped. The run can end before its
    // controller is done, or the other way round.
    static bool waitUntilIdle(InventoryViewModel& screen)
    {
        return QTest::qWaitFor(
            [&] { return !screen.runs().isEnriching() && !screen.runs().enrichmentController().isBusy(); });
    }
};

TEST_F(InventoryLookupTest, ALookupRunReportsHowManyDocumentsTheCatalogsConfirmed)
{
    add({.path = "a.pdf", .title = "Quill Feathers", .doi = "10.1/a", .needsReview = true});
    serveRecord("10.1/a");
    InventoryViewModel& screen = open();
    ASSERT_TRUE(screen.runs().canRerunLookups());
    EXPECT_EQ(screen.moreHelp(), "Check the scholarly catalogs again for this batch");
    screen.rerunLookups();
    EXPECT_TRUE(screen.runs().isEnriching());
    ASSERT_TRUE(waitUntilIdle(screen));
    EXPECT_EQ(screen.summary(), "Confirmed 1 document against the catalogs");
    // Progress reaches 1.0 when the run ends.
    EXPECT_DOUBLE_EQ(screen.runs().enrichmentProgress(), 1.0);
    // The verified count changes only after the store announces the save of the results, which can
    // come after the run itself has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.list().inventoryCounts().verified == 1; }))
        << "the screen reads the results once the store announces their save";

    screen.rerunLookups();
    ASSERT_TRUE(waitUntilIdle(screen));
    EXPECT_EQ(InventoryTexts::confirmedAgainstCatalogs(0), "Confirmed 0 documents against the catalogs");
}

TEST_F(InventoryLookupTest, CancellingALookupLeavesEveryDocumentAsItWas)
{
    auto document = add({.path = "a.pdf", .title = "Quill Feathers", .doi = "10.1/a", .needsReview = true});
    // Holds the reply until release() is called, so the test can act while the request is still
    // waiting.
    testing::HeldReply held(testing::crossrefRecord({.title = "Quill Feathers", .doi = "10.1/a"}));
    server.serve("GET", "/works/10.1/a", held.handler());
    InventoryViewModel& screen = open();
    screen.rerunLookups();
    // Waits until the request reaches the server, so the cancel below happens while the lookup is
    // in flight.
    held.waitForArrival();
    EXPECT_TRUE(screen.runs().isBusy());
    EXPECT_FALSE(screen.resolveControl().isEnabled);
    EXPECT_FALSE(screen.runs().canRerunLookups());
    // Cancelled before the reply is released, so the reply that does arrive is dropped and the
    // document stays unchanged.
    screen.runs().cancelLookup();
    held.release();
    ASSERT_TRUE(waitUntilIdle(screen));
    EXPECT_EQ(screen.summary(), "Catalog lookup cancelled");
    EXPECT_EQ(document->enrichmentSource(), std::nullopt);
    EXPECT_TRUE(document->needsReview());
    EXPECT_FALSE(batch.context().hasChanges());
}

TEST_F(InventoryLookupTest, ShowingAnotherBatchCancelsTheRunOfTheFirstAndKeepsTheScreensState)
{
    auto document = add({.path = "a.pdf", .title = "Quill Feathers", .doi = "10.1/a", .needsReview = true});
    testing::HeldReply held(testing::crossrefRecord({.title = "Quill Feathers", .doi = "10.1/a"}));
    server.serve("GET", "/works/10.1/a", held.handler());
    // A second batch with no documents, inserted into the same context before open() saves it.
    auto other = std::make_shared<BatchEntity>("Other", QByteArray(), QByteArray());
    batch.context().insert(other);
    InventoryViewModel& screen = open();
    screen.list().setSelection({document->id()});
    screen.list().setSearchText("quill");
    screen.rerunLookups();
    held.waitForArrival();

    // Switching batches cancels the first batch's run. Selection and search stay as they were, and
    // the new batch has nothing to show.
    screen.setBatch(other);
    held.release();
    ASSERT_TRUE(waitUntilIdle(screen));
    EXPECT_EQ(screen.summary(), "Catalog lookup cancelled");
    EXPECT_EQ(document->enrichmentSource(), std::nullopt);
    EXPECT_EQ(screen.list().selection(), QSet<QUuid>{document->id()});
    EXPECT_EQ(screen.list().searchText(), "quill");
    EXPECT_TRUE(screen.list().visibleDocuments().empty());
}

TEST_F(InventoryLookupTest, ARunOutlivesItsScreenAndEndsWithoutChangingAnything)
{
    auto document = add({.path = "a.pdf", .title = "Quill Feathers", .doi = "10.1/a", .needsReview = true});
    testing::HeldReply held(testing::crossrefRecord({.title = "Quill Feathers", .doi = "10.1/a"}));
    server.serve("GET", "/works/10.1/a", held.handler());
    open().rerunLookups();
    held.waitForArrival();
    // The screen is destroyed while its request is held, which cancels the run.
    model.reset();
    held.release();
    // The lookup returns on a pool thread, and the run goes on with it on the main thread; it was
    // cancelled with its screen, so it applies nothing.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20'000));
    QCoreApplication::processEvents();
    EXPECT_EQ(document->enrichmentSource(), std::nullopt);
    EXPECT_FALSE(batch.context().hasChanges());
}

TEST_F(InventoryLookupTest, AFailingSaveOfTheLookupReachesTheAlertThroughItsController)
{
    add({.path = "a.pdf", .title = "Quill Feathers", .doi = "10.1/a", .needsReview = true});
    serveRecord("10.1/a");
    InventoryViewModel& screen = open();
    // Writes are refused before the run starts, so saving its results fails and the error reaches
    // the screen's alert.
    batch.store.refuseWrites(true);
    screen.rerunLookups();
    ASSERT_TRUE(waitUntilIdle(screen));
    ASSERT_TRUE(screen.errorMessage().has_value());
    EXPECT_TRUE(screen.errorMessage()->startsWith("Quillbrae couldn't save its data store"));
    EXPECT_FALSE(screen.summary().has_value());
}

TEST_F(InventoryViewModelTest, LookupProgressNeverMovesBack)
{
    InventoryViewModel& screen = open();
    // Progress is done over total: 1 of 4 gives 0.25.
    screen.runs().updateLookupProgress(1, 4);
    EXPECT_DOUBLE_EQ(screen.runs().enrichmentProgress(), 0.25);
    screen.runs().updateLookupProgress(3, 4);
    // 2 of 4 comes after 3 of 4, and it is ignored because progress never falls below 0.75.
    screen.runs().updateLookupProgress(2, 4);
    EXPECT_DOUBLE_EQ(screen.runs().enrichmentProgress(), 0.75);
    // A total of 0 counts as complete, giving 1.0 rather than dividing by zero.
    screen.runs().updateLookupProgress(0, 0);
    EXPECT_DOUBLE_EQ(screen.runs().enrichmentProgress(), 1.0);
}

TEST_F(InventoryViewModelTest, WithOnlineLookupsTurnedOffNoLookupRuns)
{
    add({.path = "a.pdf", .title = "Quill Feathers", .doi = "10.1/a", .needsReview = true});
    InventoryViewModel& screen = open();
    EXPECT_FALSE(screen.runs().canRerunLookups());
    EXPECT_EQ(screen.moreHelp(), "Online lookups are turned off in Settings");
    screen.rerunLookups();
    EXPECT_FALSE(screen.runs().enrichmentController().isBusy());
    // Nothing reached the loopback server, so no request was even attempted.
    EXPECT_TRUE(server.requests().empty());
}

// --- The resolution run

// A stage that is always available, resolves `count` documents or fails with `failure`, and
// waits at `gate` first when one is given.
ResolutionPipeline::Stage scriptedStage(const char* id, int count, const char* failure = nullptr, Gate* gate = nullptr)
{
    // The same text serves as id and display name. The availability check returns no reason, so
    // the stage always runs.
    return {QString::fromLatin1(id), QString::fromLatin1(id), [] { return std::optional<QString>(); },
            [count, failure, gate](std::shared_ptr<BatchEntity>, std::stop_token stopToken) -> QCoro::Task<int> {
                if (gate) {
                    co_await qCoro(gate, &Gate::opened);
                    // After the gate opens, a stop asked for in the meantime raises here, before
                    // the stage can report a count.
                    throwIfCancelled(stopToken);
                }
                if (failure)
                    throw std::runtime_error(failure);
                co_return count;
            }};
}

ResolutionPipeline::Stage skippedStage(const char* id)
{
    // The availability check gives a reason, so the stage is skipped and its run never counts.
    return {QString::fromLatin1(id), QString::fromLatin1(id), [] { return std::optional<QString>("not here"); },
            [](std::shared_ptr<BatchEntity>, std::stop_token) -> QCoro::Task<int> { co_return 0; }};
}

TEST_F(InventoryViewModelTest, AResolutionRunReportsWhatItsStagesIdentifiedAndTheFirstFailure)
{
    add({.path = "a.pdf", .needsReview = true});
    struct Case {
        const char* name;
        std::vector<ResolutionPipeline::Stage> stages;
        QString summary;
        std::optional<QString> error;
    };
    // The failure text is the failing stage's id with a fixed phrase, not the text that was
    // thrown: a stage throwing "broken" or "first" still yields "Model: …".
    const QString none = "Couldn't confidently identify any of the remaining documents";
    const QString failed = "Model: The operation couldn't be completed.";
    const std::vector<Case> cases = {
        {"two and one",
         {scriptedStage("Catalogs", 2), scriptedStage("Model", 1)},
         "Identified 3 more documents",
         std::nullopt},
        {"one", {scriptedStage("Catalogs", 1), skippedStage("Model")}, "Identified 1 more document", std::nullopt},
        {"none, and the model fails",
         {scriptedStage("Catalogs", 0), scriptedStage("Model", 0, "broken")},
         none,
         failed},
        {"two failures show the first",
         {scriptedStage("Model", 0, "first"), scriptedStage("Other", 0, "second")},
         none,
         failed},
        {"every stage skipped", {skippedStage("Catalogs"), skippedStage("Model")}, none, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stages are captured by value, so the pipeline for each open() gets its own copy of that
        // case's stages.
        pipeline = [stages = c.stages](StoreContext& context, const AppSettings&) {
            return ResolutionPipeline(context, stages);
        };
        // Each case opens a new screen on the same batch, which replaces the screen of the
        // previous case.
        InventoryViewModel& screen = open();
        screen.onResolve();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.runs().resolutionController().isBusy(); }));
        EXPECT_EQ(screen.summary(), c.summary);
        EXPECT_EQ(screen.errorMessage(), c.error);
        EXPECT_FALSE(screen.runs().isResolvingRemote());
    }
}

TEST_F(InventoryViewModelTest, StoppingAResolutionKeepsWhatEarlierStagesDid)
{
    auto document = add({.path = "a.pdf", .needsReview = true});
    Gate gate;
    pipeline = [&](StoreContext& context, const AppSettings&) {
        ResolutionPipeline::Stage first = scriptedStage("Catalogs", 1);
        // The first stage's run is replaced by one that retitles the document, so the test can see
        // that its work survives the stop.
        first.run = [document](std::shared_ptr<BatchEntity>, std::stop_token) -> QCoro::Task<int> {
            document->setExtractedTitle(QStringLiteral("Found"));
            co_return 1;
        };
        return ResolutionPipeline(context, {first, scriptedStage("Model", 1, nullptr, &gate)});
    };
    InventoryViewModel& screen = open();
    // The first request asks for consent; closing that sheet lets onResolve start the run
    // directly.
    screen.requestResolution();
    ASSERT_TRUE(screen.showRemoteConsent());
    screen.resolveSheetClosed();
    screen.onResolve();
    EXPECT_TRUE(screen.runs().isResolvingRemote());
    EXPECT_FALSE(screen.resolveControl().isEnabled);
    screen.onResolve();
    // The second stage waits at the gate. Stopping and then opening the gate makes it raise on the
    // stop, while the first stage's title stays in place.
    screen.runs().stopResolution();
    emit gate.opened();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.runs().resolutionController().isBusy(); }));
    EXPECT_EQ(screen.summary(), "Resolution stopped. Any completed checks were kept.");
    EXPECT_EQ(document->extractedTitle(), "Found");
    EXPECT_FALSE(screen.runs().isResolvingRemote());
}

TEST_F(InventoryViewModelTest, TheResolveSheetListsTheStagesOfTheStandardPipeline)
{
    add({.path = "a.pdf", .needsReview = true});
    InventoryViewModel& screen = open();
    const auto stages = screen.resolutionStages();
    // The standard pipeline has three stages: the on-device reader, the catalogs, and a resolver
    // stage last.
    ASSERT_EQ(stages.size(), 3u);
    EXPECT_EQ(stages[0].id, "on-device");
    EXPECT_TRUE(stages[0].isEnabled) << "the page-layout reader is ready here";
    EXPECT_EQ(stages[1].id, "catalogs");
    EXPECT_EQ(stages[2].id, "resolver");
}

TEST_F(InventoryViewModelTest, TheHostedStageCountsItsAllowanceInTheAppsSettingsStore)
{
    add({.path = "a.pdf", .needsReview = true});
    batch.settings.setAllowOnlineLookups(true);
    // Choosing the hosted provider replaces the third stage's id with that provider's.
    batch.settings.setDirectProviderRawValue("corvane");
    InventoryViewModel& screen = open();
    ASSERT_EQ(screen.resolutionStages().at(2).id, "corvane");
    EXPECT_TRUE(screen.resolutionStages().at(2).isEnabled) << "nothing sent today";

    // Records a full day's allowance in the app's defaults store. The stage then reports itself
    // unavailable, with the reason shown to the user.
    CorvaneFreeTier::standard(batch.defaults).record(CorvaneFreeTier::standardLimit);
    const auto stage = screen.resolutionStages().at(2);
    EXPECT_FALSE(stage.isEnabled);
    EXPECT_EQ(stage.whyNot, "You've used today's 100 free lookups — add a hosted-service key in Settings for more");
}

} // namespace
} // namespace quillbrae

#include "InventoryViewModelTests.moc"
