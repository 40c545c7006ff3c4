#include "Platform/Base64.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using namespace std::string_view_literals;

TEST(Base64Test, EncodesTheTestVectorsOfTheStandard)
{
    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
    constexpr Case cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\x00\x3f"sv, "//4APw=="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64Encoded(c.bytes), c.text) << c.bytes;
}

TEST(Base64Test, LongInputStaysOnOneLine)
{
    // Longer than one chunk of the encoder, and not a multiple of three bytes.
    const std::string text = base64Encoded(std::string(3 * 1024 * 1024 + 4, 'x'));
    EXPECT_EQ(text.size(), 4u * 1024 * 1024 + 8);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_TRUE(text.ends_with("eHh4eA=="));
}

} // namespace
} // namespace quillbrae
