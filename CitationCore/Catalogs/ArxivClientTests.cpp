/*
 * Runs the arXiv client against a loopback HTTP server that answers with canned Atom bodies. The
 * tests check the request it sends, that failing statuses surface as errors, and that unusable or
 * hostile replies give no record. They also check how each entry field maps onto the citation. The
 * fixture holds the server and a client aimed at it, and tests register a reply before calling
 * fetch. The last test calls the parser directly.
 */
#include "Catalogs/ArxivClient.h"

#include "Catalogs/ArxivParser.h"
#include "Platform/AcademicClientError.h"
#include "Platform/URLSessionFetcher.h"

#include "CitationPrinting.h"
#include "LoopbackHTTPServer.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::CannedReply;
using testing::LoopbackHTTPServer;

// The feed header up to where entries go. feed() appends a body and the closing tag, and one case
// slices on this header's length to cut a feed inside its entry.
constexpr std::string_view kFeedStart = R"(<?xml version="1.0" encoding="UTF-8"?>
<feed xmlns="http://www.w3.org/2005/Atom" xmlns:arxiv="http://arxiv.org/schemas/atom"
      xmlns:opensearch="http://a9.com/-/spec/opensearch/1.1/">
  <link href="http://arxiv.org/api/query?id_list=2101.00001" rel="self" type="application/atom+xml"/>
  <title type="html">ArXiv Query: search_query=&amp;id_list=2101.00001</title>
  <id>http://arxiv.org/api/feedid</id>
  <updated>2021-01-05T00:00:00-05:00</updated>
  <opensearch:totalResults>1</opensearch:totalResults>
)";

// An Atom feed as the arXiv API writes it, around the given entries (and anything else).
std::string feed(std::string_view body)
{
    return std::string(kFeedStart) + std::string(body) + "</feed>\n";
}

// A full entry that covers collapsed white space in title and summary, an entity in the summary,
// and an author with an affiliation. It also has one name that holds two authors, plus a DOI
// element.
constexpr std::string_view kEntry = R"(
  <entry>
    <id>http://arxiv.org/abs/2101.00001v2</id>
    <updated>2021-02-01T10:00:00Z</updated>
    <published>2021-01-01T18:59:59Z</published>
    <title>Attention Is
      All You   Need,
      Again</title>
    <summary>  We revisit
      attention &amp; its limits.
    </summary>
    <author>
      <name>Ashish Vaswani</name>
      <arxiv:affiliation>Example University</arxiv:affiliation>
    </author>
    <author>
      <name>Shazeer, Noam and Niki Parmar</name>
    </author>
    <arxiv:doi>10.1000/ATTN.2021</arxiv:doi>
    <link href="http://arxiv.org/abs/2101.00001v2" rel="alternate" type="text/html"/>
    <arxiv:primary_category term="cs.CL" scheme="http://arxiv.org/schemas/atom"/>
  </entry>
)";

// What kEntry must map to. Title and summary are collapsed to single spaces and the entity is
// decoded. The second name is split into two authors, the year comes from the published date, and
// the id keeps its version suffix.
const Citation kEntryCitation("article", "Attention Is All You Need, Again",
                              {{"Vaswani", "Ashish"}, {"Shazeer", "Noam"}, {"Parmar", "Niki"}}, 2021,
                              "10.1000/ATTN.2021", std::nullopt, std::nullopt, std::nullopt,
                              "http://arxiv.org/abs/2101.00001v2", "We revisit attention & its limits.");

class ArxivClientTest : public ::testing::Test {
protected:
    // Registers the canned reply for GET on the query path; the status defaults to success.
    void reply(std::string body, int status = 200)
    {
        server.serve("GET", "/api/query",
                     CannedReply{.status = status, .body = std::move(body), .contentType = "application/atom+xml"});
    }

    LoopbackHTTPServer server;
    // The contact is set so that the User-Agent header can be checked against it.
    ArxivClient client{std::make_shared<URLSessionFetcher>(),
                       CatalogContact{.webAddress = "https://lab.example.net", .email = "me@example.net"},
                       server.baseURL()};
};

TEST_F(ArxivClientTest, SendsTheIdentifierAsTheOnlyQueryItem)
{
    reply(feed(kEntry));
    struct Case {
        std::string_view arxivId;
        std::string_view target;
    };
    // Each identifier with the target it must produce. Slashes and colons pass through, while a
    // space, ampersand, equals sign and hash are percent-escaped.
    constexpr Case cases[] = {
        {"2101.00001", "/api/query?id_list=2101.00001"},
        {"2101.00001v2", "/api/query?id_list=2101.00001v2"},
        {"hep-th/9901001", "/api/query?id_list=hep-th/9901001"},
        {"arXiv:2101 00001", "/api/query?id_list=arXiv:2101%2000001"},
        // The identifier cannot add query items of its own.
        {"2101.00001&max_results=100", "/api/query?id_list=2101.00001%26max_results%3D100"},
        {"2101.00001#x", "/api/query?id_list=2101.00001%23x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client.fetch(c.arxivId, {}), kEntryCitation) << c.arxivId;
        // The most recent request the server saw is the one this fetch just made.
        const auto sent = server.requests().back();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.target, c.target);
        // The contact's web address and email must both appear in the User-Agent.
        EXPECT_EQ(sent.header("User-Agent"), "Quillbrae/1.0 (https://lab.example.net; mailto:me@example.net)");
        EXPECT_EQ(sent.body, "");
    }
}

TEST_F(ArxivClientTest, FailingStatusesPassOn)
{
    // The body is a valid feed, so each failing status must surface as the status error rather
    // than as a parsed or absent record.
    for (const int status : {400, 404, 500}) {
        reply(feed(kEntry), status);
        try {
            (void)client.fetch("2101.00001", {});
            // Reached only if fetch returned instead of throwing.
            ADD_FAILURE() << status << " did not fail";
        } catch (const AcademicClientError& error) {
            EXPECT_EQ(error, AcademicClientError::httpStatus(status));
        }
    }
}

TEST_F(ArxivClientTest, AnUnusableBaseAddressSendsNothing)
{
    // A file base address yields no URL, so fetch returns absent before the fetcher is called.
    const ArxivClient misconfigured(std::make_shared<URLSessionFetcher>(), CatalogContact{}, "file:///tmp");
    EXPECT_EQ(misconfigured.fetch("2101.00001", {}), std::nullopt);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ArxivClientTest, RepliesWithoutAUsableEntryAreNoRecord)
{
    struct Case {
        std::string_view name;
        std::string body;
    };
    // Every body here must map to absent. That covers arXiv's error entry, a feed with no entry,
    // and an id that is missing, blank or only inside an author. It also covers bodies that are
    // not XML or are cut off 120 bytes after the header, an undeclared entity, and any document
    // type declaration, even one placed before a good feed.
    const Case cases[] = {
        {"error feed", feed(R"(<entry><id>http://arxiv.org/api/errors#incorrect_id_format_for_1234</id>
            <title>Error</title><summary>incorrect id format for 1234</summary>
            <author><name>arXiv api core</name></author></entry>)")},
        {"no entry", feed("")},
        {"entry without id", feed("<entry><title>No Id</title><published>2020-01-01</published></entry>")},
        {"empty id", feed("<entry><id>  </id><title>Blank Id</title></entry>")},
        {"id only inside an author",
         feed("<entry><author><name>A B</name><id>http://arxiv.org/abs/1</id></author></entry>")},
        {"not XML", "{\"error\":\"not xml\"}"},
        {"empty body", ""},
        {"HTML page", "<html><body><p>Service unavailable<br></body></html>"},
        {"cut off inside the entry", feed(kEntry).substr(0, kFeedStart.size() + 120)},
        {"undeclared entity", feed("<entry><id>http://arxiv.org/abs/1&nbsp;</id></entry>")},
        {"document type", "<?xml version=\"1.0\"?><!DOCTYPE feed>" + feed(kEntry).substr(39)},
    };
    for (const auto& c : cases) {
        reply(c.body);
        EXPECT_EQ(client.fetch("2101.00001", {}), std::nullopt) << c.name;
    }
}

TEST_F(ArxivClientTest, AnEntityExpansionBombIsRefusedBeforeItsDeclarations)
{
    std::string bomb = R"(<?xml version="1.0"?>
<!DOCTYPE feed [
  <!ENTITY a0 "lol">
)";
    // Ten levels of entities, each one naming the level below ten times, so a10 would expand to
    // 10^10 copies of the base text. The parser must stop at the DOCTYPE before reading any
    // declaration.
    for (int level = 1; level <= 10; ++level) {
        bomb += "  <!ENTITY a" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            bomb += "&a" + std::to_string(level - 1) + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><id>&a10;</id><title>&a10;</title></entry></feed>";
    reply(bomb);
    EXPECT_EQ(client.fetch("2101.00001", {}), std::nullopt);

    // A DOCTYPE that names an external DTD on this same server. The loop below checks that every
    // request the server saw was the query itself, so the parser fetched nothing.
    const std::string external = R"(<?xml version="1.0"?><!DOCTYPE feed SYSTEM "http://127.0.0.1:)"
        + std::to_string(server.port()) + R"(/feed.dtd"><feed><entry><id>http://arxiv.org/abs/1</id></entry></feed>)";
    reply(external);
    EXPECT_EQ(client.fetch("2101.00001", {}), std::nullopt);
    for (const auto& request : server.requests())
        EXPECT_EQ(request.path, "/api/query") << "the parser fetched " << request.target;
}

TEST_F(ArxivClientTest, MapsTheEntryFieldByField)
{
    const std::vector<CitationAuthor> none;
    constexpr std::string_view kId = "<id>http://arxiv.org/abs/1</id>";
    const auto entry = [&](std::string_view fields) {
        return feed("<entry>" + std::string(kId) + std::string(fields) + "</entry>");
    };
    // A citation that holds only the fixed id, with an optional year and DOI, for cases where
    // nothing else must be picked up.
    const auto bare = [&](std::optional<std::int64_t> year, std::optional<std::string> doi = std::nullopt) {
        return Citation("article", std::nullopt, none, year, std::move(doi), std::nullopt, std::nullopt, std::nullopt,
                        "http://arxiv.org/abs/1");
    };
    struct Case {
        std::string_view name;
        std::string body;
        Citation expected;
    };
    // An empty DOI element gives an empty DOI rather than none, and blank title, summary and
    // author names are dropped. Names are matched as written, so an undeclared arxiv prefix still
    // yields the DOI while another prefix for the same namespace does not. CDATA text is ignored,
    // and a feed-level author leaves the entry's own fields intact. Only the first entry is used,
    // even when broken bytes follow it.
    const Case cases[] = {
        {"every field", feed(kEntry), kEntryCitation},
        {"nothing but the id", entry(""), bare(std::nullopt)},
        {"empty doi element", entry("<arxiv:doi></arxiv:doi>"), bare(std::nullopt, "")},
        {"empty published", entry("<published> </published>"), bare(std::nullopt)},
        {"published without a year", entry("<published>May 2020</published>"), bare(std::nullopt)},
        {"published as a bare year", entry("<published>1999</published>"), bare(1999)},
        {"empty title and summary", entry("<title>\n  </title><summary></summary>"), bare(std::nullopt)},
        {"empty author name", entry("<author><name> </name></author>"), bare(std::nullopt)},
        {"id trimmed", feed("<entry><id>\n  http://arxiv.org/abs/1  \n</id></entry>"), bare(std::nullopt)},
        {"undeclared prefix", "<feed><entry>" + std::string(kId) + "<arxiv:doi>10.1/x</arxiv:doi></entry></feed>",
         bare(std::nullopt, "10.1/x")},
        {"another prefix for the arXiv namespace",
         entry(R"(<a:doi xmlns:a="http://arxiv.org/schemas/atom">10.1/x</a:doi>)"), bare(std::nullopt)},
        {"CDATA is not collected", entry("<title><![CDATA[Hidden]]></title>"), bare(std::nullopt)},
        {"names inside an author only",
         entry("<name>Loose Name</name><author><name>Ada "
               "Lovelace</name><title>Countess</title><published>1815</published></author>"),
         Citation("article", std::nullopt, std::vector<CitationAuthor>{{"Lovelace", "Ada"}}, std::nullopt, std::nullopt,
                  std::nullopt, std::nullopt, std::nullopt, "http://arxiv.org/abs/1")},
        {"feed-level author does not hide the entry",
         feed("<author><name>Feed Author</name></author><entry>" + std::string(kId)
              + "<title>Own Title</title><published>2020-02-02</published></entry>"),
         Citation("article", "Own Title", none, 2020, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                  "http://arxiv.org/abs/1")},
        {"the first entry is kept whole",
         feed(std::string(kEntry)
              + "<entry><id>http://arxiv.org/abs/2</id><title>Second</title><arxiv:doi>10.2/two</arxiv:doi></entry>"),
         kEntryCitation},
        {"nothing after the first entry is read", std::string(kFeedStart) + std::string(kEntry) + "<entry><broken",
         kEntryCitation},
        {"character references", entry("<title>&#x3B1;-decay &lt;fast&gt;</title>"),
         Citation("article", "α-decay <fast>", none, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                  std::nullopt, "http://arxiv.org/abs/1")},
    };
    for (const auto& c : cases) {
        reply(c.body);
        EXPECT_EQ(client.fetch("1", {}), c.expected) << c.name;
    }
    // The expected key pairs the first author's family name with the year.
    EXPECT_EQ(kEntryCitation.citationKey, "vaswani2021");
}

TEST(ArxivParser, ReadsAFeedInAnotherDeclaredEncoding)
{
    // A byte in a feed declared as ISO-8859-1 must come back as UTF-8 text in the title.
    const std::string latin1 =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><feed><entry><id>x</id><title>Caf\xE9</title></entry></feed>";
    const auto entry = ArxivParser::parse(latin1);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, "Café");
}

} // namespace
} // namespace quillbrae
