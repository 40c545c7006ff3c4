/*
 * Checks that a catalog request carries nothing beyond its URL: a GET, an empty body, the
 * one-minute time-out and the single User-Agent header, and no secret flag.
 */
#include "Catalogs/CatalogRequest.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(CatalogRequest, IsAGetWithASixtySecondTimeOutAndOnlyTheUserAgent)
{
    const CatalogContact contact{.webAddress = "https://lab.example.net", .email = "me@example.net"};
    const HTTPRequest request = CatalogRequest::get("https://api.crossref.org/works", contact);

    EXPECT_EQ(request.url, "https://api.crossref.org/works");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.body, "");
    EXPECT_EQ(request.timeout, std::chrono::seconds(60));
    EXPECT_EQ(request.headers, (std::vector<HTTPHeader>{{"User-Agent", contact.userAgent()}}));
    EXPECT_FALSE(request.carriesSecret);
}

} // namespace
} // namespace quillbrae
