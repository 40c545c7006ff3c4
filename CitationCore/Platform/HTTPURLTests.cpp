#include "Platform/HTTPURL.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(HTTPURL, ReadsSchemeAndHost)
{
    const auto url = HTTPURL::parse("HTTPS://Example.org:8443/a?b");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "Example.org");
    EXPECT_EQ(HTTPURL::parse("http://[::1]:11434/api")->host, "[::1]");
    EXPECT_EQ(HTTPURL::parse(std::string_view("http://a.org/\0x", 15)), std::nullopt);
}

} // namespace
} // namespace quillbrae
