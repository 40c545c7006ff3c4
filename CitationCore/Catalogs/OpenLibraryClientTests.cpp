/*
 * Checks OpenLibraryClient against a loopback HTTP server that serves one canned reply on the
 * books path. The cases cover the exact request target and headers sent, and that only a record
 * under the exact requested key is returned. They also cover failing statuses and unreadable
 * bodies reaching the caller as AcademicClientError and JSONReadError, and how each book field
 * maps into a Citation.
 */
#include "Catalogs/OpenLibraryClient.h"

#include "Platform/AcademicClientError.h"
#include "Platform/JSONReadError.h"
#include "Platform/URLSessionFetcher.h"

#include "LoopbackHTTPServer.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::CannedReply;
using testing::LoopbackHTTPServer;

class OpenLibraryClientTest : public ::testing::Test {
protected:
    // Serves one reply on the books path, whatever the query.
    void reply(std::string body, int status = 200)
    {
        // The tests call this several times and rely on each later reply taking the place of the
        // earlier one.
        server.serve("GET", "/api/books", CannedReply{.status = status, .body = std::move(body)});
    }

    LoopbackHTTPServer server;
    // The contact fills the User-Agent header checked below.
    OpenLibraryClient client{std::make_shared<URLSessionFetcher>(),
                             CatalogContact{.webAddress = "https://lab.example.net", .email = "me@example.net"},
                             server.baseURL()};
};

TEST_F(OpenLibraryClientTest, SendsTheBookKeyThenFormatAndJscmd)
{
    reply("{}");
    struct Case {
        std::string_view isbn;
        std::string_view target;
    };
    constexpr Case cases[] = {
        {"978-0-14-044913-6", "/api/books?bibkeys=ISBN:978-0-14-044913-6&format=json&jscmd=data"},
        {"0 451&jscmd=details#x", "/api/books?bibkeys=ISBN:0%20451%26jscmd%3Ddetails%23x&format=json&jscmd=data"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client.fetch(c.isbn, {}), std::nullopt) << c.isbn;
        const auto sent = server.requests().back();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.target, c.target);
        EXPECT_EQ(sent.header("User-Agent"), "Quillbrae/1.0 (https://lab.example.net; mailto:me@example.net)");
        EXPECT_EQ(sent.headers.count("Content-Type"), 0u);
    }
}

TEST_F(OpenLibraryClientTest, NoRecordUnderTheRequestedKeyIsAbsent)
{
    reply("{}");
    EXPECT_EQ(client.fetch("0451526538", {}), std::nullopt);
    // Near misses: another ISBN, then the right ISBN under a lower-case prefix.
    reply(R"({"ISBN:0451526539":{"title":"Another Book"}})");
    EXPECT_EQ(client.fetch("0451526538", {}), std::nullopt);
    reply(R"({"isbn:0451526538":{"title":"Lower-case Key"}})");
    EXPECT_EQ(client.fetch("0451526538", {}), std::nullopt);
}

TEST_F(OpenLibraryClientTest, FailingStatusesPassOn)
{
    // Both statuses must throw httpStatus with that status, not yield an absent result.
    for (const int status : {404, 500}) {
        reply("{}", status);
        try {
            (void)client.fetch("0451526538", {});
            ADD_FAILURE() << status << " did not fail";
        } catch (const AcademicClientError& error) {
            EXPECT_EQ(error, AcademicClientError::httpStatus(status));
        }
    }
}

TEST_F(OpenLibraryClientTest, UnreadableRepliesFailWithTheReadersError)
{
    // "[]" is JSON but no map of records; the others break one record with a nameless author, a
    // null name, a numeric title, an ISBN string where a list is needed, a null record, or a bad
    // record beside a good one.
    constexpr std::string_view replies[] = {
        "<html>",
        "[]",
        R"({"ISBN:1":{"authors":[{"url":"/authors/OL1A"}]}})",
        R"({"ISBN:1":{"publishers":[{"name":null}]}})",
        R"({"ISBN:1":{"title":5}})",
        R"({"ISBN:1":{"identifiers":{"isbn_13":"9780140447934"}}})",
        R"({"ISBN:1":null})",
        R"({"ISBN:1":{"title":"Fine"},"ISBN:2":{"title":["not text"]}})",
    };
    for (const auto body : replies) {
        reply(std::string(body));
        EXPECT_THROW((void)client.fetch("1", {}), JSONReadError) << body;
    }
}

TEST_F(OpenLibraryClientTest, MapsABookFieldByField)
{
    const std::vector<CitationAuthor> none;
    struct Case {
        std::string_view name;
        std::string_view book;
        Citation expected;
    };
    // The first case maps a "Family, Given" name to one author and an "A and B" name to two, and
    // "March 1, 2007" to 2007. It takes the first publisher and first ISBN-13 and ignores unknown
    // keys. Later cases keep an empty title as empty, and find a year anywhere, but only from 19
    // or 20 plus two ASCII digits.
    const Case cases[] = {
        {"every field",
         R"({"title":"War and Peace","authors":[{"name":"Tolstoy, Leo","url":"/authors/OL1A"},{"name":"Louise Maude and Aylmer Maude"}],
             "publish_date":"March 1, 2007","publishers":[{"name":"Penguin"},{"name":"Vintage"}],
             "identifiers":{"isbn_13":["9780140447934","9780000000002"],"isbn_10":["0140447938"]},"number_of_pages":1392})",
         Citation("book", "War and Peace", {{"Tolstoy", "Leo"}, {"Maude", "Louise"}, {"Maude", "Aylmer"}}, 2007,
                  std::nullopt, std::nullopt, "Penguin", "9780140447934")},
        {"nothing", R"({})",
         Citation("book", std::nullopt, none, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "REQ-1")},
        {"only ISBN-10", R"({"identifiers":{"isbn_10":["0140447938"]}})",
         Citation("book", std::nullopt, none, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "0140447938")},
        {"empty ISBN lists", R"({"identifiers":{"isbn_13":[],"isbn_10":[]},"title":""})",
         Citation("book", "", none, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "REQ-1")},
        {"identifiers without ISBNs", R"({"identifiers":{"oclc":["123"]},"publishers":[]})",
         Citation("book", std::nullopt, none, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "REQ-1")},
        {"year before 1900", R"({"publish_date":"1899"})",
         Citation("book", std::nullopt, none, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "REQ-1")},
        {"no year of 19 or 20", R"({"publish_date":"c. 2l00, n.d. 1850"})",
         Citation("book", std::nullopt, none, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "REQ-1")},
        {"year inside letters", R"({"publish_date":"X1984Y"})",
         Citation("book", std::nullopt, none, 1984, std::nullopt, std::nullopt, std::nullopt, "REQ-1")},
        {"leftmost year", R"({"publish_date":"May 2099; reprinted 1999"})",
         Citation("book", std::nullopt, none, 2099, std::nullopt, std::nullopt, std::nullopt, "REQ-1")},
        {"digits of another script", R"({"publish_date":"19٨٤"})",
         Citation("book", std::nullopt, none, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "REQ-1")},
        {"ampersand and blank names", R"({"authors":[{"name":"Smith&Jones"},{"name":"  "},{"name":"Plato"}]})",
         Citation("book", std::nullopt, {{"Smith"}, {"Jones"}, {"Plato"}}, std::nullopt, std::nullopt, std::nullopt,
                  std::nullopt, "REQ-1")},
    };
    for (const auto& c : cases) {
        // Each book sits under the key for REQ-1, so an ISBN that falls back to the requested one
        // is easy to spot.
        reply(R"({"ISBN:REQ-1":)" + std::string(c.book) + "}");
        EXPECT_EQ(client.fetch("REQ-1", {}), c.expected) << c.name;
    }
    // The key joins the first author's lower-case family name and the year of the first case.
    EXPECT_EQ(cases[0].expected.citationKey, "tolstoy2007");
}

} // namespace
} // namespace quillbrae
