/*
 * Exercises CrossrefClient against a loopback HTTP server through a real fetcher. The tests cover
 * the exact request line and headers sent, the percent-encoding of DOIs and queries, which
 * statuses become absence and which become errors, the rejection of unreadable replies, and the
 * field-by-field mapping of works, item types and abstracts. Each fixture starts its own server
 * and points the client's base address at it, so every test inspects only the requests its own
 * server recorded.
 */
#include "Catalogs/CrossrefClient.h"

#include "Platform/AcademicClientError.h"
#include "Platform/JSONReadError.h"
#include "Platform/URLSessionFetcher.h"

#include "LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <set>

namespace quillbrae {
namespace {

using testing::CannedReply;
using testing::LoopbackHTTPServer;
using testing::RecordedRequest;

// The User-Agent the fixture's contact yields. It is compared literally, so any change to its
// format fails these tests.
constexpr std::string_view kUserAgent = "Quillbrae/1.0 (https://lab.example.net; mailto:me@example.net)";

// The names of the headers that came over the wire (cpp-httplib adds the peer's address as
// pseudo-headers, which are left out).
std::set<std::string> sentHeaderNames(const RecordedRequest& request)
{
    std::set<std::string> names;
    for (const auto& [name, value] : request.headers) {
        // A prefix match, so any REMOTE_ or LOCAL_ entry is dropped whatever follows the
        // underscore.
        if (!name.starts_with("REMOTE_") && !name.starts_with("LOCAL_"))
            names.insert(name);
    }
    return names;
}

class CrossrefClientTest : public ::testing::Test {
protected:
    LoopbackHTTPServer server;
    // Declared after server, so server is already constructed when its baseURL() is passed in
    // here.
    CrossrefClient client{std::make_shared<URLSessionFetcher>(),
                          CatalogContact{.webAddress = "https://lab.example.net", .email = "me@example.net"},
                          server.baseURL()};
};

TEST_F(CrossrefClientTest, LookupSendsOneGetWithOnlyTheUserAgent)
{
    server.serve("GET", "/works/10.1000/xyz123",
                 CannedReply{.body = R"({"status":"ok","message":{"DOI":"10.1000/XYZ123"}})"});

    const auto citation = client.fetch("10.1000/xyz123", {});
    ASSERT_TRUE(citation);
    // The reply's upper-case DOI comes back lowercased, which shows the mapping ran.
    EXPECT_EQ(citation->doi, "10.1000/xyz123");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/works/10.1000/xyz123");
    EXPECT_EQ(requests[0].header("User-Agent"), kUserAgent);
    EXPECT_EQ(requests[0].header("Accept"), "*/*"); // the HTTP stack's own default
    // Comparing the full set pins down that no other header, such as Content-Type, goes out.
    EXPECT_EQ(sentHeaderNames(requests[0]), (std::set<std::string>{"Accept", "Host", "User-Agent"}));
    EXPECT_EQ(requests[0].body, "");
}

TEST_F(CrossrefClientTest, LookupEscapesTheDOIWithinItsPath)
{
    struct Case {
        std::string_view doi;
        std::string_view target;
    };
    // "/", ":" and parentheses are kept, while ";", "?", "#", "<", ">", spaces and ".." segments
    // are escaped, so a DOI cannot leave the /works path or add a query. Non-ASCII letters become
    // percent-escaped bytes.
    constexpr Case cases[] = {
        {"10.1000/abc def", "/works/10.1000/abc%20def"},
        {"10.1000/a;b?c#d", "/works/10.1000/a%3Bb%3Fc%23d"},
        {"10.1002/(SICI)1097-4571:<3.0.CO;2-D>", "/works/10.1002/(SICI)1097-4571:%3C3.0.CO%3B2-D%3E"},
        {"10.1000/../../admin", "/works/10.1000/%2E%2E/%2E%2E/admin"},
        {"../x", "/works/%2E%2E/x"},
        {"doi:10.1000/Ünïcode", "/works/doi:10.1000/%C3%9Cn%C3%AFcode"},
    };
    for (const auto& c : cases) {
        // Nothing is served under these paths: the 404 makes the lookup answer absent.
        EXPECT_EQ(client.fetch(c.doi, {}), std::nullopt) << c.doi;
        // The server keeps every request across iterations, so the last one belongs to this case.
        EXPECT_EQ(server.requests().back().target, c.target) << c.doi;
    }
}

TEST_F(CrossrefClientTest, LookupAnswersAbsentOnlyFor404)
{
    server.serve("GET", "/works/10.1/broken", CannedReply{.status = 500, .body = "{}"});
    server.serve("GET", "/works/10.1/gone", CannedReply{.status = 410, .body = "{}"});

    // 10.1/missing has no route, so the server answers 404 and the lookup is absent. 500 and 410
    // must instead throw with their exact status.
    EXPECT_EQ(client.fetch("10.1/missing", {}), std::nullopt);
    for (const auto& [doi, status] : {std::pair{"10.1/broken", 500}, std::pair{"10.1/gone", 410}}) {
        try {
            (void)client.fetch(doi, {});
            // Reached only when fetch returned normally instead of throwing.
            ADD_FAILURE() << doi << " did not fail";
        } catch (const AcademicClientError& error) {
            EXPECT_EQ(error, AcademicClientError::httpStatus(status)) << doi;
        }
    }
}

TEST_F(CrossrefClientTest, AnUnusableBaseAddressSendsNothing)
{
    // The ftp scheme makes URLBuilder refuse the address. Both calls come back empty, and no
    // request reaches the loopback server, so search too checks the URL before fetching.
    const CrossrefClient misconfigured(std::make_shared<URLSessionFetcher>(), CatalogContact{}, "ftp://127.0.0.1");
    EXPECT_EQ(misconfigured.fetch("10.1/x", {}), std::nullopt);
    EXPECT_TRUE(misconfigured.search("deep learning", 5, {}).empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CrossrefClientTest, SearchSendsTheQueryThenTheRowsAndMapsEveryItemInOrder)
{
    // "total-results" is extra and is ignored. The first item has no author, and the second has no
    // type, so it becomes "article".
    server.serve("GET", "/works", CannedReply{.body = R"({"message":{"total-results":2,"items":[
        {"title":["Second Thoughts"],"type":"book"},
        {"title":["First Steps"],"author":[{"family":"Ng","given":"A."}]}]}})"});

    const auto citations = client.search("Deep learning: a+b & c=d", 5, {});
    ASSERT_EQ(citations.size(), 2u);
    EXPECT_EQ(citations[0].title, "Second Thoughts");
    EXPECT_EQ(citations[0].type, "book");
    // Expected key "ng": the author is Ng and the reply gives no year.
    EXPECT_EQ(citations[1].citationKey, "ng");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Spaces become %20 rather than "+", and "+", "&" and "=" are escaped so they cannot split the
    // parameter, while ":" stays. query.bibliographic comes before rows.
    EXPECT_EQ(requests[0].target, "/works?query.bibliographic=Deep%20learning:%20a%2Bb%20%26%20c%3Dd&rows=5");
    EXPECT_EQ(sentHeaderNames(requests[0]), (std::set<std::string>{"Accept", "Host", "User-Agent"}));
    EXPECT_EQ(requests[0].header("User-Agent"), kUserAgent);
}

TEST_F(CrossrefClientTest, SearchPassesEveryFailingStatusOn)
{
    // A 404 is served on purpose: search must throw it instead of treating it as no results, as
    // fetch would.
    server.serve("GET", "/works", CannedReply{.status = 404, .body = "{}"});
    try {
        (void)client.search("anything", -3, {});
        ADD_FAILURE() << "a 404 search succeeded";
    } catch (const AcademicClientError& error) {
        EXPECT_EQ(error, AcademicClientError::httpStatus(404));
    }
    // rows of -3 is sent unchanged; the client does not clamp it.
    EXPECT_EQ(server.requests().back().target, "/works?query.bibliographic=anything&rows=-3");
}

TEST_F(CrossrefClientTest, SearchWithNoItemsIsEmptyAndWithoutItemsFails)
{
    server.serve("GET", "/works", CannedReply{.body = R"({"message":{"items":[]}})"});
    EXPECT_TRUE(client.search("nothing", 5, {}).empty());

    // The second reply is the one now served, and it lacks "items" altogether, so the read fails.
    server.serve("GET", "/works", CannedReply{.body = R"({"message":{"total-results":0}})"});
    EXPECT_THROW((void)client.search("nothing", 5, {}), JSONReadError);
}

TEST_F(CrossrefClientTest, UnreadableRepliesFailWithTheReadersError)
{
    // Each reply breaks the expected shape in one way: not JSON, no message, a date without
    // date-parts, a null inside a string or author list, a fractional or string year, a numeric
    // DOI, a title that is not a list, and a numeric family name.
    constexpr std::string_view replies[] = {
        "not json",
        R"({})",
        R"({"message":{"issued":{}}})",
        R"({"message":{"title":[null]}})",
        R"({"message":{"container-title":["A", null]}})",
        R"({"message":{"ISBN":[null]}})",
        R"({"message":{"author":[null]}})",
        R"({"message":{"published":{"date-parts":[[2020.5]]}}})",
        R"({"message":{"published":{"date-parts":[["2020"]]}}})",
        R"({"message":{"DOI":5}})",
        R"({"message":{"title":"not a list"}})",
        R"({"message":{"author":[{"family":7}]}})",
    };
    for (std::size_t i = 0; i < std::size(replies); ++i) {
        // A distinct DOI per case gives each reply its own route, so no earlier reply answers a
        // later case.
        const std::string doi = "10.1/unreadable" + std::to_string(i);
        server.serve("GET", "/works/" + doi, CannedReply{.body = std::string(replies[i])});
        EXPECT_THROW((void)client.fetch(doi, {}), JSONReadError) << replies[i];
    }
}

TEST_F(CrossrefClientTest, MapsAWorkFieldByField)
{
    struct Case {
        std::string_view name;
        std::string_view work;
        Citation expected;
    };
    // "every field": published 2020 beats issued 2018, only the first title, container title and
    // ISBN are kept, ORCID and score are ignored, and the abstract loses its tags and outer
    // whitespace but keeps &amp; and the inner newline. "contributors": a lone given name and an
    // empty object give no author.
    const Case cases[] = {
        {"every field",
         R"({"DOI":"10.1000/ABC.Def","title":["Deep Learning","Second"],
             "author":[{"given":"Jane","family":"Smith","ORCID":"x"},{"family":"Doe"}],
             "published":{"date-parts":[[2020,5,17]]},"issued":{"date-parts":[[2018]]},
             "container-title":["Nature","Nat."],"publisher":"Springer","type":"journal-article",
             "ISBN":["978-1","978-2"],"abstract":"\n <jats:p>We <i>study</i> &amp; learn.\nMore.</jats:p> ",
             "URL":"https://doi.org/10.1000/abc.def","score":12.5})",
         Citation("article-journal", "Deep Learning", {{"Smith", "Jane"}, {"Doe"}}, 2020, "10.1000/abc.def", "Nature",
                  "Springer", "978-1", "https://doi.org/10.1000/abc.def", "We study &amp; learn.\nMore.")},
        {"nothing", R"({})", Citation("article", std::nullopt, std::vector<CitationAuthor>{}, std::nullopt)},
        {"published without a year wins over issued",
         R"({"published":{"date-parts":[[null]]},"issued":{"date-parts":[[2019]]}})",
         Citation("article", std::nullopt, std::vector<CitationAuthor>{}, std::nullopt)},
        {"empty published parts", R"({"published":{"date-parts":[]},"issued":{"date-parts":[[2019]]}})",
         Citation("article", std::nullopt, std::vector<CitationAuthor>{}, std::nullopt)},
        {"null published counts as absent", R"({"published":null,"issued":{"date-parts":[[2019,1]]}})",
         Citation("article", std::nullopt, std::vector<CitationAuthor>{}, 2019)},
        {"issued only", R"({"issued":{"date-parts":[[2019],[2021]]}})",
         Citation("article", std::nullopt, std::vector<CitationAuthor>{}, 2019)},
        {"contributors",
         R"({"author":[{"name":"WHO Consortium"},{"given":"Only"},{"family":"Last"},{"family":"","given":"Empty"},{}]})",
         Citation("article", std::nullopt, {{"WHO Consortium"}, {"Last"}, {"", "Empty"}}, std::nullopt)},
        {"empty lists", R"({"title":[],"container-title":[],"ISBN":[],"author":[]})",
         Citation("article", std::nullopt, std::vector<CitationAuthor>{}, std::nullopt)},
        {"abstract of tags only", R"({"abstract":"<jats:p></jats:p>","title":["  Spaced  "]})",
         Citation("article", "  Spaced  ", std::vector<CitationAuthor>{}, std::nullopt, std::nullopt, std::nullopt,
                  std::nullopt, std::nullopt, std::nullopt, "")},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string doi = "10.1/mapped" + std::to_string(i);
        // Wraps each work in the same status and message envelope that fetch reads.
        server.serve("GET", "/works/" + doi,
                     CannedReply{.body = R"({"status":"ok","message":)" + std::string(cases[i].work) + "}"});
        EXPECT_EQ(client.fetch(doi, {}), cases[i].expected) << cases[i].name;
    }
    // Citation builds the key itself; these two checks pin it for a full record and for an empty
    // one.
    EXPECT_EQ(cases[0].expected.citationKey, "smith2020");
    EXPECT_EQ(cases[1].expected.citationKey, "untitled");
}

TEST(CrossrefClient, PlainAbstractDropsTagsOnly)
{
    struct Case {
        std::string abstract;
        std::string plain;
    };
    // "a <b attr=\"x > y\">c" shows that a tag ends at the first ">", even inside quotes. "x < y
    // and y > z" shows that comparison signs are read as a tag. "<><b>c" keeps the "<>" and drops
    // "<b>".
    const Case cases[] = {
        {"<jats:p>We <i>study</i> it.</jats:p>", "We study it."},
        {"a <b attr=\"x > y\">c", "a  y\">c"},
        {"<<a>b", "b"},
        {"empty <> stays, <> too", "empty <> stays, <> too"},
        {"<>a>", "<>a>"},
        {"<><b>c", "<>c"},
        {"x < y and y > z", "x  z"},
        {"no closing <tag", "no closing <tag"},
        {"<jats:p>Ünïcode</jats:p>", "Ünïcode"},
        // Many "<" without a ">": once a search per "<" over the rest of the text.
        {"a" + std::string(200'000, '<'), "a" + std::string(200'000, '<')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrossrefClient::plainAbstract(c.abstract), c.plain) << c.abstract.substr(0, 40);
}

TEST(CrossrefClient, MapsWorkTypesExactly)
{
    struct Case {
        std::optional<std::string> crossref;
        std::string_view itemType;
    };
    // Matching is exact and case-sensitive: JOURNAL-ARTICLE, the unlisted types and the empty
    // string all fall back to "article".
    const Case cases[] = {
        {std::nullopt, "article"},
        {"journal-article", "article-journal"},
        {"JOURNAL-ARTICLE", "article"},
        {"proceedings-article", "paper-conference"},
        {"book-chapter", "chapter"},
        {"book-part", "chapter"},
        {"book-section", "chapter"},
        {"book", "book"},
        {"monograph", "book"},
        {"reference-book", "book"},
        {"edited-book", "book"},
        {"dataset", "dataset"},
        {"database", "dataset"},
        {"dissertation", "thesis"},
        {"report", "report"},
        {"report-component", "report"},
        {"posted-content", "article"},
        {"peer-review", "article"},
        {"", "article"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrossrefClient::citationType(c.crossref), c.itemType) << c.crossref.value_or("(absent)");
}

} // namespace
} // namespace quillbrae
