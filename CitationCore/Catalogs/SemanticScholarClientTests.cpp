/*
 * These tests run the client against a loopback HTTP server that answers each registered path with
 * a canned reply and records the requests it receives. Requests go through the real URL session
 * fetcher. Before each fetch, the fixture registers a reply under the decoded prefixed path. The
 * tests then check the request target and User-Agent, a 404 read as no record, other statuses and
 * unreadable bodies as thrown errors, and the field-by-field mapping. The name split is tested on
 * its own, without a server.
 */
#include "Catalogs/SemanticScholarClient.h"

#include "Platform/AcademicClientError.h"
#include "Platform/JSONReadError.h"
#include "Platform/URLSessionFetcher.h"

#include "CitationPrinting.h"
#include "LoopbackHTTPServer.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::CannedReply;
using testing::LoopbackHTTPServer;

// Must equal SemanticScholarClient::fields, because the request target is compared as one whole
// string.
constexpr std::string_view kFieldsQuery =
    "?fields=title,authors,year,externalIds,venue,publicationTypes,publicationVenue,abstract,url";

class SemanticScholarClientTest : public ::testing::Test {
protected:
    // Serves the body under the prefixed identifier's path (the server matches the decoded path).
    void reply(std::string_view prefixedId, std::string body, int status = 200)
    {
        server.serve("GET", "/graph/v1/paper/" + std::string(prefixedId),
                     CannedReply{.status = status, .body = std::move(body)});
    }

    LoopbackHTTPServer server;
    // The contact's web address and email are expected back in the User-Agent header that each
    // request carries.
    SemanticScholarClient client{std::make_shared<URLSessionFetcher>(),
                                 CatalogContact{.webAddress = "https://lab.example.net", .email = "me@example.net"},
                                 server.baseURL()};
};

TEST_F(SemanticScholarClientTest, SendsThePrefixedIdentifierAsOneEncodedSegment)
{
    using Fetch = std::optional<Citation> (SemanticScholarClient::*)(std::string_view, std::stop_token) const;
    struct Case {
        Fetch fetch;
        std::string_view prefix;
        std::string_view identifier;
        std::string_view encoded;
    };
    // Covers the encoding of "/", a space, ";", "?" and dot segments, as well as identifiers sent
    // untrimmed: " 1 " goes as PMID%3A%201%20.
    const Case cases[] = {
        {&SemanticScholarClient::fetchByDOI, "DOI:", "10.1000/XYZ", "DOI%3A10.1000%2FXYZ"},
        {&SemanticScholarClient::fetchByDOI, "DOI:", "10.1000/a b;c?d", "DOI%3A10.1000%2Fa%20b%3Bc%3Fd"},
        {&SemanticScholarClient::fetchByDOI, "DOI:", "10.1000/../../x", "DOI%3A10.1000%2F..%2F..%2Fx"},
        {&SemanticScholarClient::fetchByArxivId, "ARXIV:", "hep-th/9901001", "ARXIV%3Ahep-th%2F9901001"},
        {&SemanticScholarClient::fetchByArxivId, "ARXIV:", "2101.00001v2", "ARXIV%3A2101.00001v2"},
        {&SemanticScholarClient::fetchByPMID, "PMID:", "31452104", "PMID%3A31452104"},
        {&SemanticScholarClient::fetchByPMID, "PMID:", " 1 ", "PMID%3A%201%20"},
    };
    for (const auto& c : cases) {
        reply(std::string(c.prefix) + std::string(c.identifier), R"({"title":"Found"})");
        // Calling through a member pointer lets each case choose which of the three lookups it
        // uses.
        const auto citation = (client.*c.fetch)(c.identifier, {});
        ASSERT_TRUE(citation) << c.identifier;
        EXPECT_EQ(citation->title, "Found");
        // back() is the request that this case has just made, since each case makes exactly one.
        const auto sent = server.requests().back();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.target, "/graph/v1/paper/" + std::string(c.encoded) + std::string(kFieldsQuery));
        // The header is built from the fixture's contact: the product token, then the web address
        // and a mailto of the email.
        EXPECT_EQ(sent.header("User-Agent"), "Quillbrae/1.0 (https://lab.example.net; mailto:me@example.net)");
    }
}

TEST_F(SemanticScholarClientTest, NotFoundIsNoRecordAndOtherStatusesFail)
{
    // No reply is registered for this identifier's path, and the test expects that lookup to read
    // as no record rather than as a failure.
    EXPECT_EQ(client.fetchByDOI("10.1/unknown", {}), std::nullopt);
    for (const int status : {400, 429, 500}) {
        // The same path is registered again with each status. ADD_FAILURE catches a call that
        // returns instead of throwing, and the catch checks that the error carries the status.
        reply("DOI:10.1/x", "{}", status);
        try {
            (void)client.fetchByDOI("10.1/x", {});
            ADD_FAILURE() << status << " did not fail";
        } catch (const AcademicClientError& error) {
            EXPECT_EQ(error, AcademicClientError::httpStatus(status));
        }
    }
}

TEST_F(SemanticScholarClientTest, UnreadableRepliesFailWithTheReadersError)
{
    // Each body breaks the expected types once: not JSON, a top-level array, a year as a string or
    // a fraction, a non-string or null author, a DOI as an array, types as a string, the venue
    // record as a string, and the title as an object.
    constexpr std::string_view replies[] = {
        "not json",
        "[]",
        R"({"year":"2019"})",
        R"({"year":2019.5})",
        R"({"authors":[{"name":5}]})",
        R"({"authors":[null]})",
        R"({"externalIds":{"DOI":["10.1/x"]}})",
        R"({"publicationTypes":"Review"})",
        R"({"publicationVenue":"Nature"})",
        R"({"title":{"text":"T"}})",
    };
    for (const auto body : replies) {
        reply("PMID:1", std::string(body));
        EXPECT_THROW((void)client.fetchByPMID("1", {}), JSONReadError) << body;
    }
}

TEST_F(SemanticScholarClientTest, MapsAPaperFieldByField)
{
    const std::vector<CitationAuthor> none;
    // Builds a citation that has only a type and, optionally, a container title; every other field
    // is absent.
    const auto typed = [&](std::string type, std::optional<std::string> containerTitle = std::nullopt) {
        return Citation(std::move(type), std::nullopt, none, std::nullopt, std::nullopt, std::move(containerTitle));
    };
    struct Case {
        std::string_view name;
        std::string_view paper;
        Citation expected;
    };
    // The first case checks the whole mapping at once: a nameless author is dropped, names split
    // at the last word, the title is kept untrimmed, the DOI is lowercased, publicationVenue wins
    // over venue, and JournalArticle outranks Conference.
    const Case cases[] = {
        {"every field",
         R"({"paperId":"abc","title":" Attention Is All You Need ","authors":[{"authorId":"1","name":"Ashish Vaswani"},
             {"name":null},{"name":"John Ronald Reuel Tolkien"},{"name":"Plato"}],"year":2017,
             "externalIds":{"DOI":"10.5555/ABC","ArXiv":"1706.03762"},"venue":"NeurIPS",
             "publicationVenue":{"id":"v","name":"Neural Information Processing Systems"},
             "publicationTypes":["Conference","JournalArticle"],"abstract":"We propose.","url":"https://www.semanticscholar.org/paper/abc"})",
         Citation("article-journal", " Attention Is All You Need ",
                  {{"Vaswani", "Ashish"}, {"Tolkien", "John Ronald Reuel"}, {"Plato"}}, 2017, "10.5555/abc",
                  "Neural Information Processing Systems", std::nullopt, std::nullopt,
                  "https://www.semanticscholar.org/paper/abc", "We propose.")},
        {"nothing", R"({})", typed("article")},
        {"null types", R"({"publicationTypes":null})", typed("article")},
        {"empty types", R"({"publicationTypes":[]})", typed("article")},
        {"review only", R"({"publicationTypes":["Review"]})", typed("article-journal")},
        {"conference", R"({"publicationTypes":["Conference"]})", typed("proceedings-article")},
        {"book before book section", R"({"publicationTypes":["BookSection","Book"]})", typed("book")},
        {"book section", R"({"publicationTypes":["BookSection"]})", typed("chapter")},
        {"dataset", R"({"publicationTypes":["Dataset","Review"]})", typed("dataset")},
        {"unknown and differently cased types", R"({"publicationTypes":["journalarticle","News"]})", typed("article")},
        {"empty venue name wins over venue", R"({"publicationVenue":{"name":""},"venue":"Nature"})",
         typed("article", "")},
        {"venue record without a name", R"({"publicationVenue":{"id":"x"},"venue":"Nature"})",
         typed("article", "Nature")},
        {"null venue record and empty venue", R"({"publicationVenue":null,"venue":""})", typed("article")},
        {"empty title stays", R"({"title":"","externalIds":{}})", Citation("article", "", none, std::nullopt)},
    };
    // Every case is served under the same path, registered afresh before its fetch.
    for (const auto& c : cases) {
        reply("DOI:10.1/p", std::string(c.paper));
        EXPECT_EQ(client.fetchByDOI("10.1/p", {}), c.expected) << c.name;
    }
    // The citation key comes from the first author's family name and the year, lowercased: Vaswani
    // and 2017 give "vaswani2017".
    EXPECT_EQ(cases[0].expected.citationKey, "vaswani2017");
}

TEST(SemanticScholarClient, TakesTheLastWordAsTheFamilyName)
{
    struct Case {
        std::string_view name;
        CitationAuthor expected;
    };
    // Runs of spaces between words collapse, a comma stays part of its word, and the empty name is
    // kept as the family name.
    const Case cases[] = {
        {"Ada Lovelace", {"Lovelace", "Ada"}},
        {"John Ronald Reuel Tolkien", {"Tolkien", "John Ronald Reuel"}},
        {"Ludwig van Beethoven", {"Beethoven", "Ludwig van"}},
        {"Plato", {"Plato"}},
        {" Plato ", {" Plato "}},
        {"Ada  Lovelace ", {"Lovelace", "Ada"}},
        {"Smith, John", {"John", "Smith,"}},
        {"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SemanticScholarClient::author(c.name), c.expected) << '"' << c.name << '"';
}

} // namespace
} // namespace quillbrae
