/*
 * Checks that URLBuilder::url keeps the base, path and query items in the order given,
 * percent-encodes query names and values, and gives nullopt for any base that is not an http or
 * https URL with a host.
 */
#include "Platform/URLBuilder.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(URLBuilder, JoinsBasePathAndEncodedQueryItemsInOrder)
{
    // The space in the value becomes %20, and the items stay in the order given.
    EXPECT_EQ(URLBuilder::url("https://api.crossref.org", "/works",
                              {{"query.bibliographic", "deep learning"}, {"rows", "5"}}),
              "https://api.crossref.org/works?query.bibliographic=deep%20learning&rows=5");
    // The base's trailing slash is dropped, so the path's leading slash is not doubled.
    EXPECT_EQ(URLBuilder::url("http://127.0.0.1:8080/", "/works/10.1/x"), "http://127.0.0.1:8080/works/10.1/x");
    // & and = inside a name or value are encoded as %26 and %3D, so they cannot split or join
    // query items.
    EXPECT_EQ(URLBuilder::url("https://openlibrary.org", "/api/books", {{"a&b", "c=d"}}),
              "https://openlibrary.org/api/books?a%26b=c%3Dd");
}

TEST(URLBuilder, RefusesWhatIsNoHTTPURL)
{
    constexpr std::string_view bases[] = {"",         "api.crossref.org",     "ftp://example.org",  "file:///etc",
                                          "https://", "https://exa mple.org", "javascript:alert(1)"};
    for (const auto base : bases)
        EXPECT_EQ(URLBuilder::url(base, "/works"), std::nullopt) << base;
}

} // namespace
} // namespace quillbrae
