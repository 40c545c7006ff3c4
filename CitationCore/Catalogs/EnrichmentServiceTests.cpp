/*
 * Runs EnrichmentService::enrich end to end against one loopback HTTP server that answers for
 * every catalog, with each client pointed at the server's base address. A test registers canned
 * replies by path, builds the service through Catalogs, and calls enrich with the extracted
 * citation and up to four identifiers. It then checks the result and the ordered list of paths the
 * server saw. Together the cases pin down the lookup order: Crossref, arXiv, PubMed and Open
 * Library, then Semantic Scholar by DOI, arXiv identifier and PMID. They also fix which replies
 * count as a record of the document, and how a stop token ends the work.
 */
#include "Catalogs/EnrichmentService.h"

#include "Catalogs/Reconciler.h"
#include "Platform/Cancellation.h"
#include "Platform/URLSessionFetcher.h"

#include "CitationPrinting.h"
#include "LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace quillbrae {
namespace {

using namespace std::chrono_literals;
using testing::CannedReply;
using testing::LoopbackHTTPServer;
using testing::RecordedRequest;

// The identifiers need not be valid ones; they only have to show up in the request paths below,
// e.g. kDOI gives /works/10.1/doc.
constexpr std::string_view kDOI = "10.1/doc";
constexpr std::string_view kArxivId = "2101.00001";
constexpr std::string_view kPMID = "123";
constexpr std::string_view kISBN = "978";

const std::string kCrossrefPath = "/works/10.1/doc";
// These three paths carry no identifier, so one route per catalog answers any lookup sent there.
const std::string kArxivPath = "/api/query";
const std::string kPubMedPath = "/entrez/eutils/esummary.fcgi";
const std::string kOpenLibraryPath = "/api/books";
// Semantic Scholar is asked by an identifier with a prefix in the path: DOI:, ARXIV: or PMID:.
const std::string kPaperByDOI = "/graph/v1/paper/DOI:10.1/doc";
const std::string kPaperByArxivId = "/graph/v1/paper/ARXIV:2101.00001";
const std::string kPaperByPMID = "/graph/v1/paper/PMID:123";

// Each catalog's record of the document, told apart by the first author's family name.
const CannedReply kCrossrefRecord{
    .body = R"({"message":{"title":["Shared Title"],"author":[{"family":"Crossref"}],"DOI":"10.1/DOC"}})"};
// arXiv replies in Atom XML, so this reply sets its content type, while the other canned replies
// leave it unset.
const CannedReply kArxivRecord{
    .body = R"(<feed xmlns="http://www.w3.org/2005/Atom"><entry><id>http://arxiv.org/abs/2101.00001</id>
        <title>Shared Title</title><author><name>Ann Arxiv</name></author></entry></feed>)",
    .contentType = "application/atom+xml"};
// PubMed's title ends in a period, yet the cases where PubMed wins expect it to match the
// extracted "Shared Title".
const CannedReply kPubMedRecord{
    .body = R"({"result":{"uids":["123"],"123":{"title":"Shared Title.","authors":[{"name":"Pubmed A"}]}}})"};
const CannedReply kOpenLibraryRecord{
    .body = R"({"ISBN:978":{"title":"Shared Title","authors":[{"name":"Olga Openlibrary"}]}})"};
const CannedReply kPaperRecord{.body = R"({"title":"Shared Title","authors":[{"name":"Sam Scholar"}]})"};

// A record of a work the document only cites.
const CannedReply kCitedWorkRecord{.body = R"({"message":{"title":["A Survey of Protein Folding"]}})"};
// Same title as kCitedWorkRecord, so both Crossref and Semantic Scholar can answer with the cited
// work instead of the document.
const CannedReply kCitedPaperRecord{.body = R"({"title":"A Survey of Protein Folding","authors":[{"name":"Roe"}]})"};

// Replies that fail by status; the cases expect enrich to treat them like a missing record and
// move on, not to throw.
const CannedReply kServerError{.status = 500, .body = "{}"};
const CannedReply kNotFound{.status = 404, .body = "{}"};

// Its title matches every catalog record of the document while its first author matches none of
// them, so acceptance in the first test rests on the title.
const Citation kExtracted("document", "Shared Title", std::vector<CitationAuthor>{{"Doe", "Jane"}}, 2020);

using Route = std::pair<std::string, CannedReply>;

// One server and a fresh service over it; a test changes crossrefAddress or withSemanticScholar
// before calling service(), since they are read only there.
struct Catalogs {
    LoopbackHTTPServer server;
    // server is declared first, so it is built before this default reads its address.
    std::string crossrefAddress = server.baseURL();
    bool withSemanticScholar = true;

    EnrichmentService service() const
    {
        // One fetcher is shared by all clients of a service.
        const auto fetcher = std::make_shared<URLSessionFetcher>();
        const CatalogContact contact;
        // Left empty when withSemanticScholar is false, which builds the service with no fallback
        // client.
        std::optional<SemanticScholarClient> semanticScholar;
        if (withSemanticScholar)
            semanticScholar.emplace(fetcher, contact, server.baseURL());
        return EnrichmentService(CrossrefClient(fetcher, contact, crossrefAddress),
                                 ArxivClient(fetcher, contact, server.baseURL()),
                                 PubMedClient(fetcher, contact, server.baseURL()),
                                 OpenLibraryClient(fetcher, contact, server.baseURL()), std::move(semanticScholar));
    }

    // Paths in the order the server received them, without the query, which is the form the cases
    // compare.
    std::vector<std::string> requestedPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& request : server.requests())
            paths.push_back(request.path);
        return paths;
    }
};

// An address where nothing listens: a server that has been started and shut down again.
std::string unreachableAddress()
{
    const LoopbackHTTPServer gone;
    return gone.baseURL();
}

// The field order lets a case list identifiers by position and leave the rest absent: doi,
// arxivId, pmid, isbn.
struct Identifiers {
    std::optional<std::string> doi;
    std::optional<std::string> arxivId;
    std::optional<std::string> pmid;
    std::optional<std::string> isbn;
};

TEST(EnrichmentService, AsksTheOwningCatalogsInOrderAndFallsBackOnlyWithoutARecord)
{
    const Identifiers all{std::string(kDOI), std::string(kArxivId), std::string(kPMID), std::string(kISBN)};
    struct Case {
        std::string_view name;
        Identifiers identifiers;
        std::vector<Route> routes;
        std::optional<std::string> expectedSource; // absent: the extracted citation, for review
        std::vector<std::string> expectedPaths;
        // When set, Crossref's client points at an address where nothing listens, so its request
        // never reaches the server's log.
        bool crossrefUnreachable = false;
        bool withSemanticScholar = true;
    };
    // Every owning catalog that has an identifier is asked, even after Crossref answers, and the
    // earliest in order wins. A 500, a 404, an unreachable host, a body that is not JSON or a path
    // with no route all count as no record. Semantic Scholar is tried only when no owning catalog
    // gave an accepted record, stopping at the first accepted one, and a record with another title
    // is skipped.
    const Case cases[] = {
        {"DOI and PMID both answer",
         {std::string(kDOI), std::nullopt, std::string(kPMID)},
         {{kCrossrefPath, kCrossrefRecord}, {kPubMedPath, kPubMedRecord}},
         "crossref",
         {kCrossrefPath, kPubMedPath}},
        {"every catalog answers",
         all,
         {{kCrossrefPath, kCrossrefRecord},
          {kArxivPath, kArxivRecord},
          {kPubMedPath, kPubMedRecord},
          {kOpenLibraryPath, kOpenLibraryRecord}},
         "crossref",
         {kCrossrefPath, kArxivPath, kPubMedPath, kOpenLibraryPath}},
        {"Crossref fails with 500",
         {std::string(kDOI), std::nullopt, std::string(kPMID)},
         {{kCrossrefPath, kServerError}, {kPubMedPath, kPubMedRecord}},
         "pubmed",
         {kCrossrefPath, kPubMedPath}},
        {"Crossref cannot be reached",
         {std::string(kDOI), std::nullopt, std::string(kPMID)},
         {{kPubMedPath, kPubMedRecord}},
         "pubmed",
         {kPubMedPath},
         true},
        {"Crossref answers what is not JSON",
         {std::string(kDOI), std::nullopt, std::string(kPMID)},
         {{kCrossrefPath, CannedReply{.body = "<html>"}}, {kPubMedPath, kPubMedRecord}},
         "pubmed",
         {kCrossrefPath, kPubMedPath}},
        {"Crossref has no record, arXiv has",
         {std::string(kDOI), std::string(kArxivId)},
         {{kArxivPath, kArxivRecord}},
         "arxiv",
         {kCrossrefPath, kArxivPath}},
        {"only an ISBN without a record",
         {std::nullopt, std::nullopt, std::nullopt, std::string(kISBN)},
         {{kOpenLibraryPath, CannedReply{.body = "{}"}}},
         std::nullopt,
         {kOpenLibraryPath}},
        {"only an ISBN with a record",
         {std::nullopt, std::nullopt, std::nullopt, std::string(kISBN)},
         {{kOpenLibraryPath, kOpenLibraryRecord}},
         "openlibrary",
         {kOpenLibraryPath}},
        {"fallback by DOI, then by arXiv identifier",
         {std::string(kDOI), std::string(kArxivId)},
         {{kArxivPath, CannedReply{.body = "<feed/>"}}, {kPaperByArxivId, kPaperRecord}},
         "semantic-scholar",
         {kCrossrefPath, kArxivPath, kPaperByDOI, kPaperByArxivId}},
        {"fallback stops at the first record",
         all,
         {{kCrossrefPath, kServerError},
          {kArxivPath, kNotFound},
          {kPubMedPath, CannedReply{.body = R"({"result":{}})"}},
          {kOpenLibraryPath, CannedReply{.body = "{}"}},
          {kPaperByDOI, kServerError},
          {kPaperByArxivId, kPaperRecord},
          {kPaperByPMID, kPaperRecord}},
         "semantic-scholar",
         {kCrossrefPath, kArxivPath, kPubMedPath, kOpenLibraryPath, kPaperByDOI, kPaperByArxivId}},
        {"fallback finds nothing",
         {std::nullopt, std::nullopt, std::string(kPMID)},
         {{kPubMedPath, CannedReply{.body = R"({"result":{}})"}}},
         std::nullopt,
         {kPubMedPath, kPaperByPMID}},
        {"no fallback client", {std::string(kDOI)}, {}, std::nullopt, {kCrossrefPath}, false, false},
        {"no identifiers", {}, {{kCrossrefPath, kCrossrefRecord}}, std::nullopt, {}},
        {"an empty identifier is looked up as it is",
         {std::string()},
         {{"/works/", kCrossrefRecord}},
         "crossref",
         {"/works/"}},
        {"a record of another work is passed over, and the fallback runs",
         {std::string(kDOI)},
         {{kCrossrefPath, kCitedWorkRecord}, {kPaperByDOI, kPaperRecord}},
         "semantic-scholar",
         {kCrossrefPath, kPaperByDOI}},
        {"a record of another work is passed over for the next catalog's",
         {std::string(kDOI), std::nullopt, std::string(kPMID)},
         {{kCrossrefPath, kCitedWorkRecord}, {kPubMedPath, kPubMedRecord}},
         "pubmed",
         {kCrossrefPath, kPubMedPath}},
        {"the fallback passes over another work for the next identifier",
         {std::string(kDOI), std::string(kArxivId)},
         {{kCrossrefPath, kCitedWorkRecord},
          {kArxivPath, CannedReply{.body = "<feed/>"}},
          {kPaperByDOI, kCitedPaperRecord},
          {kPaperByArxivId, kPaperRecord}},
         "semantic-scholar",
         {kCrossrefPath, kArxivPath, kPaperByDOI, kPaperByArxivId}},
        {"every record is of another work",
         {std::string(kDOI)},
         {{kCrossrefPath, kCitedWorkRecord}, {kPaperByDOI, kCitedPaperRecord}},
         std::nullopt,
         {kCrossrefPath, kPaperByDOI}},
    };
    // Edge cases among them: with no identifiers nothing is sent even though Crossref has a route.
    // An empty DOI is still sent, as the path /works/. Without a Semantic Scholar client, nothing
    // follows the failed Crossref lookup.
    for (const auto& c : cases) {
        // A fresh Catalogs per case keeps routes and the request log from carrying over.
        Catalogs catalogs;
        for (const auto& [path, reply] : c.routes)
            catalogs.server.serve("GET", path, reply);
        if (c.crossrefUnreachable)
            catalogs.crossrefAddress = unreachableAddress();
        catalogs.withSemanticScholar = c.withSemanticScholar;

        // The empty stop token means nothing in these cases can be cancelled.
        const auto result = catalogs.service().enrich(kExtracted, c.identifiers.doi, c.identifiers.arxivId,
                                                      c.identifiers.pmid, c.identifiers.isbn, {});

        EXPECT_EQ(catalogs.requestedPaths(), c.expectedPaths) << c.name;
        EXPECT_EQ(result.source, c.expectedSource) << c.name;
        // The source is present exactly when matchedSource is set and needsReview is not, so a
        // match and a call for review exclude each other.
        EXPECT_EQ(result.matchedSource, c.expectedSource.has_value()) << c.name;
        EXPECT_EQ(result.needsReview, !c.expectedSource) << c.name;
        // Without an accepted record the citation comes back unchanged, not partly merged.
        if (!c.expectedSource) {
            EXPECT_EQ(result.citation, kExtracted) << c.name;
        }
    }
}

TEST(EnrichmentService, ARecordWhoseFirstAuthorAndYearAgreeOutweighsAJunkTitle)
{
    // The record agrees with the first extracted case in first author's family name and year,
    // while its title shares nothing with the extracted title.
    const CannedReply vaswani{
        .body = R"({"message":{"title":["Attention Is All You Need"],"author":[{"family":"Vaswani","given":"Ashish"}],
                    "issued":{"date-parts":[[2017]]}}})"};
    struct Case {
        std::string_view name;
        Citation extracted;
        bool accepted;
    };
    // Both cases share the junk title and the year; only the first author's family name differs,
    // so it alone decides. An initial given name is still accepted against a full one.
    const Case cases[] = {
        {"first author and year agree",
         Citation("document", "Microsoft Word - nips2017_final.docx", std::vector<CitationAuthor>{{"Vaswani", "A."}},
                  2017),
         true},
        {"another first author",
         Citation("document", "Microsoft Word - nips2017_final.docx", std::vector<CitationAuthor>{{"Doe", "J."}}, 2017),
         false},
    };
    for (const auto& c : cases) {
        Catalogs catalogs;
        // No fallback, so the Crossref record alone decides.
        catalogs.withSemanticScholar = false;
        catalogs.server.serve("GET", kCrossrefPath, vaswani);
        const auto result =
            catalogs.service().enrich(c.extracted, std::string(kDOI), std::nullopt, std::nullopt, std::nullopt, {});
        EXPECT_EQ(result.matchedSource, c.accepted) << c.name;
        EXPECT_EQ(result.needsReview, !c.accepted) << c.name;
        // On rejection the extracted title is kept.
        EXPECT_EQ(result.citation.title, c.accepted ? "Attention Is All You Need" : c.extracted.title) << c.name;
    }
}

TEST(EnrichmentService, TheResultCarriesTheMergedRecordOfTheWinningCatalog)
{
    Catalogs catalogs;
    catalogs.server.serve("GET", kCrossrefPath, kCrossrefRecord);
    catalogs.server.serve("GET", kPubMedPath, kPubMedRecord);

    const auto result =
        catalogs.service().enrich(kExtracted, std::string(kDOI), std::nullopt, std::string(kPMID), std::nullopt, {});

    // The expected Crossref mapping: type article, the family name only, no year because the
    // record has none, and the DOI in lower case although the reply sent 10.1/DOC.
    const Citation crossref("article", "Shared Title", std::vector<CitationAuthor>{{"Crossref"}}, std::nullopt,
                            "10.1/doc");
    // PubMed's record also matches, but Crossref comes first, so only Crossref's citation is
    // merged into the extracted one.
    EXPECT_EQ(result,
              (ReconciledCitation{.citation = Reconciler::merged(kExtracted, crossref),
                                  .matchedSource = true,
                                  .needsReview = false,
                                  .source = "crossref"}));
    // Worked through: the family name comes from Crossref and the year 2020 from the extracted
    // citation, since the record has none, giving crossref2020.
    EXPECT_EQ(result.citation.citationKey, "crossref2020");
}

// A reply that raises the stop while the request is in flight, and then either answers at once or
// holds its answer until the test lets it go (giving up by itself so the server can shut down).
struct StoppingReply {
    // A reference, so the copy the handler captures still raises the test's own stop source.
    std::stop_source& stop;
    CannedReply reply;
    bool hold = false;
    // Shared, so every copy of the handler waits on the same release.
    std::shared_future<void> released;

    LoopbackHTTPServer::Handler handler() const
    {
        return [*this](const RecordedRequest&) {
            // The stop is raised before answering, so enrich meets it when this request returns or
            // while it is still held.
            stop.request_stop();
            if (hold)
                released.wait_for(20s);
            return reply;
        };
    }
};

TEST(EnrichmentService, CancellationStopsTheRemainingRequests)
{
    struct Case {
        std::string_view name;
        Identifiers identifiers;
        std::string stoppingPath;
        CannedReply reply;
        bool hold;
        std::vector<std::string> expectedPaths;
        bool withSemanticScholar = true;
    };
    const Identifiers all{std::string(kDOI), std::string(kArxivId), std::string(kPMID), std::string(kISBN)};
    // Each case raises the stop on one path and expects no later path. The stop comes during a
    // held request, after a record that would win, or after a failed reply enrich would otherwise
    // pass over. It also comes after the only lookup when nothing follows, and during the
    // fallback, held or not. Each time enrich must throw CancellationError, not return a result.
    const Case cases[] = {
        {"while the first request waits", all, kCrossrefPath, kCrossrefRecord, true, {kCrossrefPath}},
        {"with the first record in hand", all, kCrossrefPath, kCrossrefRecord, false, {kCrossrefPath}},
        {"after a failure that is dropped", all, kCrossrefPath, kServerError, false, {kCrossrefPath}},
        {"after a dropped failure of the last lookup",
         {std::string(kDOI)},
         kCrossrefPath,
         kServerError,
         false,
         {kCrossrefPath},
         false},
        {"during the fallback",
         {std::string(kDOI), std::string(kArxivId)},
         kPaperByDOI,
         kNotFound,
         false,
         {kCrossrefPath, kArxivPath, kPaperByDOI}},
        {"while a fallback request waits",
         {std::string(kDOI), std::string(kArxivId)},
         kPaperByDOI,
         kPaperRecord,
         true,
         {kCrossrefPath, kArxivPath, kPaperByDOI}},
    };
    for (const auto& c : cases) {
        std::stop_source stop;
        std::promise<void> release;
        Catalogs catalogs;
        catalogs.withSemanticScholar = c.withSemanticScholar;
        // These routes would let enrich carry on, so any request sent after the stop would show up
        // in the paths.
        catalogs.server.serve("GET", kArxivPath, CannedReply{.body = "<feed/>"});
        catalogs.server.serve("GET", kPubMedPath, kPubMedRecord);
        catalogs.server.serve("GET", kPaperByArxivId, kPaperRecord);
        catalogs.server.serve(
            "GET", c.stoppingPath,
            StoppingReply{.stop = stop, .reply = c.reply, .hold = c.hold, .released = release.get_future().share()}
                .handler());

        // The token ties enrich to the stop source that the handler raises.
        EXPECT_THROW((void)catalogs.service().enrich(kExtracted, c.identifiers.doi, c.identifiers.arxivId,
                                                     c.identifiers.pmid, c.identifiers.isbn, stop.get_token()),
                     CancellationError)
            << c.name;
        // Released only after enrich has thrown, so in the held cases enrich must give up on a
        // request still in flight. Releasing also lets the handler finish before the server shuts
        // down.
        release.set_value();
        EXPECT_EQ(catalogs.requestedPaths(), c.expectedPaths) << c.name;
    }
}

TEST(EnrichmentService, AStoppedCallSendsNothing)
{
    Catalogs catalogs;
    std::stop_source stop;
    // Stopped before the call, so enrich must throw before any lookup.
    stop.request_stop();
    EXPECT_THROW((void)catalogs.service().enrich(kExtracted, std::string(kDOI), std::nullopt, std::nullopt,
                                                 std::nullopt, stop.get_token()),
                 CancellationError);
    // Not even the first Crossref request is sent.
    EXPECT_TRUE(catalogs.server.requests().empty());
}

} // namespace
} // namespace quillbrae
