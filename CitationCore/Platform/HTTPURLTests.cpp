/*
 * Checks that parsing reports scheme, host, port and path as libcurl reads them, and that
 * replacing a path keeps every other part of the URL.
 */
#include "Platform/HTTPURL.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(HTTPURL, ReadsSchemeHostPortAndPath)
{
    // The scheme comes back lower-cased but the host keeps its letter case, and the query "?b" is
    // not part of the path.
    const auto url = HTTPURL::parse("HTTPS://Example.org:8443/a?b");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "Example.org");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, "/a");
    EXPECT_EQ(HTTPURL::parse("http://[::1]:11434/api")->host, "[::1]");
    EXPECT_EQ(HTTPURL::parse("http://a.org")->port, std::nullopt);
    EXPECT_EQ(HTTPURL::parse("http://a.org")->path, "/");
    EXPECT_EQ(HTTPURL::parse("http://a.org:80/")->port, 80);
    // The host libcurl would connect to, not the text as written.
    EXPECT_EQ(HTTPURL::parse("http://010.0.0.1/")->host, "8.0.0.1");
    // All 15 bytes are passed, so the text holds an embedded NUL byte, and such text does not
    // parse.
    EXPECT_EQ(HTTPURL::parse(std::string_view("http://a.org/\0x", 15)), std::nullopt);
}

TEST(HTTPURL, ReplacingThePathKeepsEverythingElse)
{
    EXPECT_EQ(HTTPURL::replacingPath("http://127.0.0.1:1234/api/?x=1#f", "/api/chat/completions"),
              "http://127.0.0.1:1234/api/chat/completions?x=1#f");
    EXPECT_EQ(HTTPURL::replacingPath("https://api.example.org", "/chat/completions"),
              "https://api.example.org/chat/completions");
    // An ftp URL is refused even though it is well formed.
    EXPECT_EQ(HTTPURL::replacingPath("ftp://example.org/a", "/b"), std::nullopt);
    // A URL with no host fails to parse, so no replacement is made.
    EXPECT_EQ(HTTPURL::replacingPath("https://", "/b"), std::nullopt);
}

} // namespace
} // namespace quillbrae
