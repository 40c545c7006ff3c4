/*
 * Exercises PubMedClient against a loopback HTTP server that answers the esummary path with a
 * canned body and records every request. The fixture tests check the request line and headers,
 * that failing statuses and replies without a result object throw, that missing or malformed
 * records give no citation, and how each record field maps. A plain test covers name splitting
 * without any network.
 */
#include "Catalogs/PubMedClient.h"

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

constexpr std::string_view kPath = "/entrez/eutils/esummary.fcgi";

class PubMedClientTest : public ::testing::Test {
protected:
    // Each call replaces the canned answer for the esummary path; the status defaults to 200.
    void reply(std::string body, int status = 200)
    {
        server.serve("GET", std::string(kPath), CannedReply{.status = status, .body = std::move(body)});
    }

    LoopbackHTTPServer server;
    // A real URLSessionFetcher talks to the loopback server, so requests pass through the whole
    // HTTP stack; the contact supplies both the email query item and the User-Agent.
    PubMedClient client{std::make_shared<URLSessionFetcher>(),
                        CatalogContact{.webAddress = "https://lab.example.net", .email = "me@example.net"},
                        server.baseURL()};
};

TEST_F(PubMedClientTest, SendsTheQueryItemsInOrderWithThePMIDAsGiven)
{
    reply(R"({"result":{"uids":[]}})");
    struct Case {
        std::string_view pmid;
        std::string_view id;
    };
    // Each PMID is sent as given: spaces become %20 and "&" and "=" are escaped, so a PMID cannot
    // add query items, and an empty PMID still sends an empty id.
    constexpr Case cases[] = {
        {"31452104", "31452104"},
        {" 31452104 ", "%2031452104%20"},
        {"PMC1234", "PMC1234"},
        {"1&db=pmc", "1%26db%3Dpmc"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The reply holds no records, so every fetch is absent and only the recorded request is
        // checked.
        EXPECT_EQ(client.fetch(c.pmid, {}), std::nullopt) << c.pmid;
        const auto sent = server.requests().back();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.target,
                  std::string(kPath) + "?db=pubmed&id=" + std::string(c.id)
                      + "&retmode=json&tool=Quillbrae&email=me@example.net");
        // The User-Agent is built from the contact's web address and email by the request, not by
        // the query items.
        EXPECT_EQ(sent.header("User-Agent"), "Quillbrae/1.0 (https://lab.example.net; mailto:me@example.net)");
    }
}

TEST_F(PubMedClientTest, FailingStatusesPassOnIncluding404)
{
    // Even 404 is an error rather than no record, and the error equals httpStatus of the same
    // code.
    for (const int status : {404, 429, 500}) {
        reply("{}", status);
        try {
            (void)client.fetch("1", {});
            ADD_FAILURE() << status << " did not fail";
        } catch (const AcademicClientError& error) {
            EXPECT_EQ(error, AcademicClientError::httpStatus(status));
        }
    }
}

TEST_F(PubMedClientTest, RepliesWithoutAResultObjectFail)
{
    // Bodies that are not JSON, are not an object or lack a usable result all throw JSONReadError;
    // an E-utilities error reply is among them.
    for (const std::string_view body :
         {"not json", "[]", "{}", R"({"result":null})", R"({"result":[]})", R"({"header":{},"error":"Invalid uid"})"}) {
        reply(std::string(body));
        EXPECT_THROW((void)client.fetch("1", {}), JSONReadError) << body;
    }
}

TEST_F(PubMedClientTest, AMissingOrMalformedRecordIsNoRecord)
{
    struct Case {
        std::string_view name;
        std::string_view pmid;
        std::string_view body;
    };
    // A bad record beside a good one drops only itself ("authors as text"), and "uids" is skipped
    // even when shaped like a record.
    constexpr Case cases[] = {
        {"only uids", "1", R"({"result":{"uids":["1"]}})"},
        {"another record", "1", R"({"result":{"uids":["2"],"2":{"title":"Other"}}})"},
        {"authors as text", "1", R"({"result":{"1":{"title":"T","authors":"Smith J"},"2":{"title":"Fine"}}})"},
        {"author without a name", "1", R"({"result":{"1":{"authors":[{"authtype":"Author"}]}}})"},
        {"identifier without a value", "1", R"({"result":{"1":{"articleids":[{"idtype":"doi"}]}}})"},
        {"record is not an object", "1", R"({"result":{"1":"31452104"}})"},
        {"uids is never a record", "uids", R"({"result":{"uids":{"title":"Not A Record"}}})"},
        {"the key is matched exactly", " 1", R"({"result":{"1":{"title":"Trimmed Away"}}})"},
    };
    for (const auto& c : cases) {
        reply(std::string(c.body));
        EXPECT_EQ(client.fetch(c.pmid, {}), std::nullopt) << c.name;
    }
}

TEST_F(PubMedClientTest, MapsARecordFieldByField)
{
    const std::vector<CitationAuthor> none;
    const auto titled = [&](std::optional<std::string> title, std::optional<std::int64_t> year = std::nullopt,
                            std::optional<std::string> doi = std::nullopt) {
        return Citation("article-journal", std::move(title), none, year, std::move(doi));
    };
    struct Case {
        std::string_view name;
        std::string_view record;
        Citation expected;
    };
    // The first case packs the mapping rules: the trailing dot trimmed, sortpubdate's 2019 beating
    // pubdate's 2018, the collective name dropped, the untyped author kept, and only the first DOI
    // taken and lowercased.
    const Case cases[] = {
        {"every field",
         R"({"uid":"31452104","title":"Effects of X on Y.","sortpubdate":"2019/03/01 00:00","pubdate":"2018 Dec",
             "source":"Nat Med","authors":[{"name":"Smith JA","authtype":"Author"},{"name":"GBD Collaborators","authtype":"CollectiveName"},
             {"name":"van der Berg J"}],"articleids":[{"idtype":"pubmed","value":"31452104"},{"idtype":"doi","value":"10.1038/S41591-019"},
             {"idtype":"doi","value":"10.9/second"}],"fulljournalname":"Nature medicine"})",
         Citation("article-journal", "Effects of X on Y", {{"Smith", "JA"}, {"van der Berg", "J"}}, 2019,
                  "10.1038/s41591-019", "Nat Med")},
        {"nothing", R"({})", titled(std::nullopt)},
        {"pubdate only", R"({"pubdate":"1998 Dec"})", titled(std::nullopt, 1998)},
        {"pubdate without a year", R"({"pubdate":"Spring"})", titled(std::nullopt)},
        {"unreadable sortpubdate hides pubdate", R"({"sortpubdate":"","pubdate":"1998"})", titled(std::nullopt)},
        {"null sortpubdate", R"({"sortpubdate":null,"pubdate":"2001 Jan"})", titled(std::nullopt, 2001)},
        {"dots and spaces around the title", R"({"title":" ..Title. With. Dots .. "})", titled("Title. With. Dots")},
        {"title of dots and spaces", R"({"title":". . ."})", titled(std::nullopt)},
        {"other white space stays", R"({"title":"\tTab.\n"})", titled("\tTab.\n")},
        {"doi idtype in capitals", R"({"articleids":[{"idtype":"DOI","value":"10.1/x"}]})", titled(std::nullopt)},
        {"empty lists", R"({"authors":[],"articleids":[]})", titled(std::nullopt)},
    };
    for (const auto& c : cases) {
        // Each record sits under key "7" beside uids and is fetched by that PMID.
        reply(R"({"result":{"uids":["7"],"7":)" + std::string(c.record) + "}}");
        EXPECT_EQ(client.fetch("7", {}), c.expected) << c.name;
    }
    // The key joins the first family name and the year: Smith and 2019 give "smith2019".
    EXPECT_EQ(cases[0].expected.citationKey, "smith2019");
}

TEST(PubMedClient, SplitsFamilyNameInitialsAndSuffix)
{
    struct Case {
        std::string_view name;
        CitationAuthor expected;
    };
    // "Müller HJ III" moves III into the family name, non-ASCII letters and all, and odd spacing
    // survives only when fewer than two words remain.
    const Case cases[] = {
        {"Smith JA", {"Smith", "JA"}},
        {"van der Berg J", {"van der Berg", "J"}},
        {"Smith JA Jr", {"Smith Jr", "JA"}},
        {"Smith Jr", {"Smith Jr"}},
        {"Smith ABCD", {"Smith ABCD"}},
        {"Smith ja", {"Smith ja"}},
        {"Smith", {"Smith"}},
        {"  Smith  ", {"  Smith  "}},
        {"Smith  JA ", {"Smith", "JA"}},
        {"Müller HJ III", {"Müller III", "HJ"}},
        {"Jr Sr", {"Jr Sr"}},
        {"Smith JA jr", {"Smith JA jr"}},
        {"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PubMedClient::author(c.name), c.expected) << '"' << c.name << '"';
}

} // namespace
} // namespace quillbrae
