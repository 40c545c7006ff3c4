/*
 * Runs EnrichmentCoordinator against a loopback HTTP server that serves canned catalog replies,
 * with a fresh on-disk object store for each test. A test adds documents to a batch, saves them,
 * runs enrich() to completion with waitForTask, and then checks four things: the returned Result,
 * the documents as a second context reads them from the store, the request targets the server
 * received, and that the coordinator's context has nothing left unsaved. Hooks passed to the
 * coordinator act between the lookups and the write-back, to stop the run or delete documents or
 * the batch.
 */
#include "Resolution/EnrichmentCoordinator.h"

#include "BatchStoreSchema.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include "CatalogFakes.h"
#include "HeldReply.h"
#include "LoopbackHTTPServer.h"
#include "Platform/Cancellation.h"
#include "TaskWaiting.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <stop_token>
#include <utility>

namespace quillbrae {
namespace {

using testing::CannedReply;
using testing::crossrefRecord;
using testing::crossrefSearchResult;
using testing::HeldReply;
using testing::waitForTask;

// Any catalog treats this reply as a failed request, so a lookup that gets only this counts as not
// looked up.
const CannedReply kServerError{.status = 500, .body = "{}"};

// Unset optionals stay absent on the document, and both flags default to false, so each case names
// only the fields it tests.
struct DocumentFields {
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> doi;
    std::optional<QString> pmid;
    std::optional<QString> source;
    bool needsReview = false;
    bool reviewedByUser = false;
};

// Every field a run may write, on one line, so a failure shows the whole document.
std::string describe(const DocumentEntity& document)
{
    // An absent value prints as none, while a present one is quoted, so an empty string and a
    // missing field read differently.
    const auto text = [](const std::optional<QString>& value) {
        return value ? "\"" + value->toStdString() + "\"" : std::string("none");
    };
    return "title " + text(document.extractedTitle()) + ", author " + text(document.extractedAuthor()) + ", year "
        + text(document.extractedYear()) + ", doi " + text(document.extractedDOI()) + ", container "
        + text(document.extractedContainer()) + ", publisher " + text(document.extractedPublisher()) + ", source "
        + text(document.enrichmentSource()) + ", review " + (document.needsReview() ? "yes" : "no");
}

class EnrichmentCoordinatorTest : public ::testing::Test {
protected:
    // The batch is inserted first so that every document addDocument links to it belongs to a
    // stored batch.
    EnrichmentCoordinatorTest() { context.insert(batch); }

    std::shared_ptr<DocumentEntity> addDocument(const QString& path, const DocumentFields& fields)
    {
        auto document = std::make_shared<DocumentEntity>(path, "public.plain-text", "text", 10, "", 0);
        document->setExtractedTitle(fields.title);
        document->setExtractedAuthor(fields.author);
        document->setExtractedDOI(fields.doi);
        document->setExtractedPMID(fields.pmid);
        document->setEnrichmentSource(fields.source);
        document->setNeedsReview(fields.needsReview);
        document->setReviewedByUser(fields.reviewedByUser);
        // Linking the document to the fixture's batch puts it in batch->documents(), which
        // enrich() reads.
        document->setBatch(batch);
        context.insert(document);
        return document;
    }

    // Each call builds a new coordinator over the fixture's context and server. The hook, if
    // given, is awaited after the lookups and before any document is written.
    EnrichmentCoordinator coordinator(EnrichmentCoordinator::Hook beforeFoldback = {})
    {
        return EnrichmentCoordinator(context, testing::loopbackCatalogs(server), std::move(beforeFoldback));
    }

    // The documents as another context reads them from the store, by path.
    std::map<QString, std::string> storedDocuments()
    {
        // A separate context reads what reached the store, not the fixture context's objects in
        // memory, so only saved changes appear here.
        StoreContext reader(store);
        std::map<QString, std::string> byPath;
        for (const auto& document : reader.fetchAll<DocumentEntity>())
            byPath[document->relativePath()] = describe(*document);
        return byPath;
    }

    // A multiset keeps a target that was requested twice as two entries.
    std::multiset<std::string> requestedTargets() const
    {
        std::multiset<std::string> targets;
        for (const auto& request : server.requests())
            targets.insert(request.target);
        return targets;
    }

    // Members are built in declaration order and destroyed in reverse, so the folder outlives the
    // store, and the store outlives the context that uses it.
    testing::TemporaryDirectory folder;
    ObjectStore store{QString::fromStdString((folder / "store.sqlite").string()), batchStoreSchema()};
    StoreContext context{store};
    std::shared_ptr<BatchEntity> batch = std::make_shared<BatchEntity>("Batch", QByteArray(), QByteArray());
    testing::LoopbackHTTPServer server;
};

// Each document takes a different path through snapshot() and foldBack().
TEST_F(EnrichmentCoordinatorTest, WritesEachLookupsResultIntoItsDocumentAndCountsTheConfirmedOnes)
{
    // The DOI has a matching record, so the citation is applied, review is cleared and the
    // document counts as confirmed.
    addDocument("confirmed.txt", {.title = "Quill Feathers in Flight", .doi = "10.1/a", .needsReview = true});
    // No catalog serves this DOI. The catalogs answer without a match, which is not a failed
    // request, so the document goes to review but is not counted as not looked up.
    addDocument("unknown.txt", {.title = "Pens", .doi = "10.1/b"});
    // Accepted by the user, so the document yields no snapshot and no request is made.
    addDocument("accepted.txt", {.title = "Accepted Work", .doi = "10.1/c", .reviewedByUser = true});
    // This document has no identifier and an unconfirmed title, so it gets a Crossref title
    // search, whose match replaces the author with the catalog's.
    addDocument("searched.txt", {.title = "Inkwells of the North", .author = "Anne Bronte", .needsReview = true});
    // A source is set and review is not needed, so needsTitleSearch() is false and no lookup is
    // made.
    addDocument("confirmed-before.txt", {.title = "Settled Title", .source = "crossref"});
    // A title of white space alone is still searched for, sent as %20%20%20. The empty result
    // leaves the document for review.
    addDocument("blank-title.txt", {.title = "   ", .needsReview = true});
    // The search gets the 500 reply, so failedSearch() marks the lookup as catalogs unreachable.
    // Since nothing confirmed this document before, it is sent to review.
    addDocument("failed-search.txt", {.title = "Broken Search"});
    context.save();

    server.serve("GET", "/works/10.1/a",
                 crossrefRecord({.title = "Quill Feathers in Flight",
                                 .family = "Lovelace",
                                 .given = "Ada",
                                 .year = 1843,
                                 .doi = "10.1/a",
                                 .journal = "Journal of Quills",
                                 .publisher = "Inkwell Press"}));
    // The keys are full targets, including rows=5, which is titleSearchRows.
    const std::map<std::string, CannedReply> searches{
        {"/works?query.bibliographic=Inkwells%20of%20the%20North&rows=5",
         crossrefSearchResult(
             {{.title = "Inkwells of the North", .family = "Bronte", .year = 1847, .doi = "10.9/ink"}})},
        {"/works?query.bibliographic=%20%20%20&rows=5", crossrefSearchResult({})},
        {"/works?query.bibliographic=Broken%20Search&rows=5", kServerError},
    };
    // Any target missing from the map gets a 404.
    server.serve("GET", "/works", [&searches](const testing::RecordedRequest& request) {
        const auto found = searches.find(request.target);
        return found == searches.end() ? CannedReply{.status = 404} : found->second;
    });

    auto coordinating = coordinator();
    // The search the catalog failed is the one document not looked up.
    EXPECT_EQ(waitForTask(coordinating.enrich(batch)),
              (EnrichmentCoordinator::Result{.confirmed = 2, .notLookedUp = 1}));
    // Nothing is left unsaved, which shows that foldBack() saved the context.
    EXPECT_FALSE(context.hasChanges());

    const std::map<QString, std::string> expected{
        {"confirmed.txt",
         "title \"Quill Feathers in Flight\", author \"Lovelace, Ada\", year \"1843\", doi "
         "\"10.1/a\", container \"Journal of Quills\", publisher \"Inkwell Press\", source "
         "\"crossref\", review no"},
        {"unknown.txt",
         "title \"Pens\", author none, year none, doi \"10.1/b\", container none, publisher none, "
         "source none, review yes"},
        {"accepted.txt",
         "title \"Accepted Work\", author none, year none, doi \"10.1/c\", container none, "
         "publisher none, source none, review no"},
        {"searched.txt",
         "title \"Inkwells of the North\", author \"Bronte\", year \"1847\", doi \"10.9/ink\", "
         "container none, publisher none, source \"crossref-title-search\", review no"},
        {"confirmed-before.txt",
         "title \"Settled Title\", author none, year none, doi none, container none, "
         "publisher none, source \"crossref\", review no"},
        {"blank-title.txt",
         "title \"   \", author none, year none, doi none, container none, publisher none, "
         "source none, review yes"},
        {"failed-search.txt",
         "title \"Broken Search\", author none, year none, doi none, container none, "
         "publisher none, source none, review yes"},
    };
    const auto stored = storedDocuments();
    for (const auto& [path, description] : expected)
        EXPECT_EQ(stored.at(path), description) << path.toStdString();

    // The unknown DOI falls back to Semantic Scholar; the accepted and the settled documents are
    // never looked up.
    EXPECT_EQ(requestedTargets(),
              (std::multiset<std::string>{
                  "/works/10.1/a",
                  "/works/10.1/b",
                  "/graph/v1/paper/DOI%3A10.1%2Fb?fields=title,authors,year,externalIds,venue,publicationTypes,"
                  "publicationVenue,abstract,url",
                  "/works?query.bibliographic=Inkwells%20of%20the%20North&rows=5",
                  "/works?query.bibliographic=%20%20%20&rows=5",
                  "/works?query.bibliographic=Broken%20Search&rows=5",
              }));
}

// A citation that a catalog confirmed is not sent back to review because the catalogs could not
// be reached this time; only an answer that does not match it does that.
TEST(EnrichmentCoordinator, AConfirmedDocumentStaysAsItWasWhenEveryCatalogRequestFails)
{
    // Each case sets up one document with a DOI and a PMID, gives every catalog the same reply,
    // and states what review flag and not-looked-up count to expect.
    struct Case {
        std::string name;
        std::optional<QString> source;
        bool needsReview;
        CannedReply catalogReply;
        bool catalogsListening;
        bool expectedNeedsReview;
        int expectedNotLookedUp;
    };
    // A 404 is an answer without a match, not a failed request, so it does send a confirmed
    // document back to review.
    const CannedReply noRecord{.status = 404, .body = "{}"};
    // A document with no source, or with the foundation-models source, is expected not to count as
    // verified, so a failure sends it to review as well.
    const Case cases[] = {
        {"confirmed, catalogs fail with 500", "crossref", false, kServerError, true, false, 1},
        {"confirmed, catalogs rate-limit", "pubmed", false, CannedReply{.status = 429}, true, false, 1},
        {"confirmed, nothing listens", "crossref", false, kServerError, false, false, 1},
        {"confirmed, catalogs have no record", "crossref", false, noRecord, true, true, 0},
        {"not confirmed, catalogs fail", std::nullopt, false, kServerError, true, true, 1},
        {"confirmed by the on-device model, catalogs fail", "foundation-models", false, kServerError, true, true, 1},
    };
    for (const Case& c : cases) {
        testing::TemporaryDirectory folder;
        ObjectStore store{QString::fromStdString((folder / "store.sqlite").string()), batchStoreSchema()};
        StoreContext context{store};
        auto batch = std::make_shared<BatchEntity>("Batch", QByteArray(), QByteArray());
        context.insert(batch);
        auto document = std::make_shared<DocumentEntity>("paper.pdf", "com.adobe.pdf", "pdf", 10, "", 0);
        document->setExtractedTitle("Quill Feathers in Flight");
        document->setExtractedDOI("10.1/a");
        document->setExtractedPMID("123");
        document->setEnrichmentSource(c.source);
        document->setNeedsReview(c.needsReview);
        document->setBatch(batch);
        context.insert(document);
        context.save();
        const std::string before = describe(*document);

        auto server = std::make_unique<testing::LoopbackHTTPServer>();
        // These are the paths an identifier lookup may request for this DOI and PMID.
        for (const std::string path : {"/works/10.1/a", "/entrez/eutils/esummary.fcgi", "/graph/v1/paper/DOI:10.1/a",
                                       "/graph/v1/paper/PMID:123"})
            server->serve("GET", path, c.catalogReply);
        // The catalogs are built while the server exists. Dropping the server afterwards leaves
        // them pointing at a port that refuses connections.
        CatalogClients catalogs = testing::loopbackCatalogs(*server);
        if (!c.catalogsListening)
            server.reset();

        EnrichmentCoordinator coordinator(context, catalogs);
        EXPECT_EQ(waitForTask(coordinator.enrich(batch)),
                  (EnrichmentCoordinator::Result{.confirmed = 0, .notLookedUp = c.expectedNotLookedUp}))
            << c.name;
        EXPECT_EQ(document->needsReview(), c.expectedNeedsReview) << c.name;
        // Only a document that stays out of review must be unchanged field for field.
        if (!c.expectedNeedsReview) {
            EXPECT_EQ(describe(*document), before) << c.name;
        }
        // No case writes a new source, because no case matches.
        EXPECT_EQ(document->enrichmentSource(), c.source) << c.name;
        EXPECT_FALSE(context.hasChanges()) << c.name;
    }
}

// Counts the requests it passes on.
class CountingFetcher final : public HTTPFetching {
public:
    // Wraps another fetcher, so lookups go out as before while every request is counted.
    explicit CountingFetcher(std::shared_ptr<const HTTPFetching> fetcher) : fetcher_(std::move(fetcher)) { }
    std::string data(const HTTPRequest& request, std::stop_token stopToken) const override
    {
        ++sent;
        return fetcher_->data(request, std::move(stopToken));
    }
    // The counter is atomic because lookups call data() from several pool threads at once. It is
    // mutable because data() is const.
    mutable std::atomic<int> sent = 0;

private:
    std::shared_ptr<const HTTPFetching> fetcher_;
};

// Without a network every catalog fails at once; once one lookup has shown it, the rest of the run
// is not sent, and each document it could not look up is counted as such.
TEST_F(EnrichmentCoordinatorTest, OnceNoCatalogCanBeReachedTheRestOfTheRunIsNotSent)
{
    // Even-numbered documents get a DOI. Odd-numbered ones have only a title and are marked for
    // review, so they get a title search.
    constexpr int kDocuments = 12;
    for (int index = 0; index < kDocuments; ++index)
        addDocument(QString("paper-%1.txt").arg(index),
                    index % 2 == 0 ? DocumentFields{.title = QString("Study %1").arg(index), .doi = "10.7/x"}
                                   : DocumentFields{.title = QString("Study %1").arg(index), .needsReview = true});
    context.save();
    // A server that has gone: its port refuses every connection.
    auto gone = std::make_unique<testing::LoopbackHTTPServer>();
    CatalogClients catalogs = testing::loopbackCatalogs(*gone);
    gone.reset();
    const auto counting = std::make_shared<CountingFetcher>(catalogs.fetcher);
    // Replacing the fetcher makes every catalog client built from these catalogs send its requests
    // through the counter.
    catalogs.fetcher = counting;

    std::vector<std::pair<int, int>> progress;
    EnrichmentCoordinator coordinating(context, catalogs);
    const EnrichmentCoordinator::Result result = waitForTask(
        coordinating.enrich(batch, [&progress](int completed, int total) { progress.emplace_back(completed, total); }));

    // All 12 are counted: the lookups already under way failed every request, and the rest were
    // never sent.
    EXPECT_EQ(result, (EnrichmentCoordinator::Result{.confirmed = 0, .notLookedUp = kDocuments}));
    ASSERT_FALSE(progress.empty());
    // The progress still reaches 12 of 12, because lookups that are skipped count as finished too.
    EXPECT_EQ(progress.back(), std::pair(kDocuments, kDocuments));
    // Only the lookups already under way when the first one failed sent anything: an identifier
    // lookup asks two catalogs for a DOI, a title lookup one.
    EXPECT_GT(counting->sent, 0);
    // At most 3 lookups in flight, times at most 2 requests each, gives an upper bound of 6.
    EXPECT_LE(counting->sent, 2 * EnrichmentCoordinator::maximumLookupsInFlight);
    // No document had a source, so even those not marked for review before are sent to review.
    for (const auto& [path, description] : storedDocuments())
        EXPECT_NE(description.find("review yes"), std::string::npos) << path.toStdString();
}

// Seven lookups: three start together, each later one only when one has finished, the results go
// to their own documents, and the progress counts up one by one.
TEST_F(EnrichmentCoordinatorTest, RunsAtMostThreeLookupsAtOnceAndReportsProgressInOrder)
{
    constexpr int kDocuments = 7;
    testing::InFlightCounter counter(EnrichmentCoordinator::maximumLookupsInFlight, kDocuments);
    for (int index = 0; index < kDocuments; ++index) {
        const std::string number = std::to_string(index);
        addDocument(QString::fromStdString("paper-" + number + ".txt"),
                    {.title = QString::fromStdString("Quill study number " + number),
                     .doi = QString::fromStdString("10.7/" + number)});
        // Each DOI's record is served through the counter's handler, which tracks how many
        // requests are open at once.
        server.serve("GET", "/works/10.7/" + number,
                     counter.handler(crossrefRecord({.title = "Quill study number " + number,
                                                     .family = "Penman",
                                                     .year = 2000 + index,
                                                     .doi = "10.7/" + number})));
    }
    context.save();

    std::vector<std::pair<int, int>> progress;
    auto coordinating = coordinator();
    const EnrichmentCoordinator::Result result = waitForTask(
        coordinating.enrich(batch, [&progress](int completed, int total) { progress.emplace_back(completed, total); }));

    EXPECT_EQ(result, (EnrichmentCoordinator::Result{.confirmed = kDocuments, .notLookedUp = 0}));
    // Exactly 3 shows that the limit was both reached and never exceeded.
    EXPECT_EQ(counter.mostInFlight(), 3);
    // One report before the start, then one for each count from 1 to 7, in order.
    EXPECT_EQ(progress,
              (std::vector<std::pair<int, int>>{{0, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}}));
    StoreContext reader(store);
    for (const auto& document : reader.fetchAll<DocumentEntity>()) {
        // For example, paper-3.txt gives 3.txt after the dash and then 3 before the dot, so the
        // expected year is 2003.
        const QString number = document->relativePath().section('-', 1).section('.', 0, 0);
        EXPECT_EQ(document->extractedYear(), QString::number(2000 + number.toInt())) << describe(*document);
        EXPECT_TRUE(document->isVerified()) << describe(*document);
    }
}

TEST_F(EnrichmentCoordinatorTest, WithEveryDocumentAcceptedNothingIsLookedUpYetTheContextIsSaved)
{
    // Both documents are accepted by the user, so no snapshot is taken and there is nothing to
    // look up.
    addDocument("a.txt", {.title = "First", .doi = "10.1/a", .reviewedByUser = true});
    addDocument("b.txt", {.title = "Second", .reviewedByUser = true});
    context.save();
    // A change made in the context but not saved, which the run's save should write.
    batch->setName("Renamed");

    std::vector<std::pair<int, int>> progress;
    auto coordinating = coordinator();
    EXPECT_EQ(waitForTask(coordinating.enrich(
                  batch, [&progress](int completed, int total) { progress.emplace_back(completed, total); })),
              EnrichmentCoordinator::Result{});
    // With nothing to look up, the only report is the opening (0, 0).
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(context.hasChanges());
    // A fresh context sees the new name, which proves the run saved the context even though it
    // looked nothing up.
    EXPECT_EQ(StoreContext(store).fetchAll<BatchEntity>().at(0)->name(), "Renamed");
}

// However the stop comes, while the lookups run or after they are back, no document is changed
// from then on and nothing is saved.
TEST_F(EnrichmentCoordinatorTest, AStoppedRunWritesNothing)
{
    auto document = addDocument("paper.txt", {.title = "Quill Feathers in Flight", .doi = "10.1/a"});
    context.save();
    const std::string before = describe(*document);
    const CannedReply record =
        crossrefRecord({.title = "Quill Feathers in Flight", .family = "Lovelace", .year = 1843});

    {
        SCOPED_TRACE("stopped while the lookup waits for the catalog");
        HeldReply held(record);
        server.serve("GET", "/works/10.1/a", held.handler());
        std::stop_source stop;
        auto coordinating = coordinator();
        auto running = coordinating.enrich(batch, stop.get_token());
        // The request has reached the server before the stop, so the lookup is cut off while it
        // waits for the reply.
        held.waitForArrival();
        stop.request_stop();
        EXPECT_THROW(waitForTask(std::move(running)), CancellationError);
        EXPECT_EQ(describe(*document), before);
        EXPECT_FALSE(context.hasChanges());
    }
    {
        SCOPED_TRACE("stopped once the lookups are back");
        server.serve("GET", "/works/10.1/a", record);
        std::stop_source stop;
        // The hook stops the token after the lookups are back. foldBack() checks the token before
        // it finds the batch, so nothing is written.
        auto coordinating = coordinator([&stop]() -> QCoro::Task<> {
            stop.request_stop();
            co_return;
        });
        EXPECT_THROW(waitForTask(coordinating.enrich(batch, stop.get_token())), CancellationError);
        EXPECT_EQ(describe(*document), before);
        EXPECT_FALSE(context.hasChanges());
    }
    // The store still holds the document exactly as it was saved before either run.
    EXPECT_EQ(storedDocuments().at("paper.txt"), before);
}

TEST_F(EnrichmentCoordinatorTest, WhatLeftTheBatchDuringTheLookupsIsPassedOver)
{
    auto kept = addDocument("kept.txt", {.title = "Quill Feathers in Flight", .doi = "10.1/a"});
    auto removed = addDocument("removed.txt", {.title = "Inkwells", .doi = "10.1/b"});
    context.save();
    server.serve("GET", "/works/10.1/a",
                 crossrefRecord({.title = "Quill Feathers in Flight", .family = "Lovelace", .year = 1843}));
    server.serve("GET", "/works/10.1/b", crossrefRecord({.title = "Inkwells", .family = "Bronte", .year = 1847}));

    {
        SCOPED_TRACE("a document deleted");
        // The document leaves the context after its lookup is done. foldBack() finds outcomes by
        // id among the batch's current documents and skips this one.
        auto coordinating = coordinator([&]() -> QCoro::Task<> {
            context.remove(removed);
            co_return;
        });
        EXPECT_EQ(waitForTask(coordinating.enrich(batch)).confirmed, 1);
        EXPECT_EQ(kept->enrichmentSource(), "crossref");
        EXPECT_EQ(removed->enrichmentSource(), std::nullopt);
        // The removal reaches the store through the run's own save.
        EXPECT_EQ(storedDocuments().count("removed.txt"), 0u);
    }
    {
        SCOPED_TRACE("the batch deleted");
        // The kept document is reset and saved, so a write-back would show.
        kept->setEnrichmentSource(std::nullopt);
        kept->setNeedsReview(true);
        context.save();
        auto coordinating = coordinator([&]() -> QCoro::Task<> {
            // With the batch gone, currentBatch() finds nothing, so the run returns an empty
            // Result without writing or saving.
            context.remove(batch);
            co_return;
        });
        EXPECT_EQ(waitForTask(coordinating.enrich(batch)), EnrichmentCoordinator::Result{});
        EXPECT_EQ(kept->enrichmentSource(), std::nullopt) << "nothing is written into the deleted batch";
        EXPECT_TRUE(context.hasChanges()) << "the deletion is the deleter's to save";
    }
}

} // namespace
} // namespace quillbrae
