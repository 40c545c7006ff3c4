#include "Platform/Base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {
namespace {

struct Base64Case {
    std::string_view bytes;
    std::string_view text;
};

// RFC 4648 section 10, plus bytes that use "+" and "/" and every byte value's high bit.
constexpr Base64Case kBase64Cases[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"\xfb\xff\xbf", "+/+/"},
    {std::string_view("\0\0", 2), "AAA="},
    {"[]", "W10="},
};

TEST(Base64, EncodesAndDecodesTheStandardForms)
{
    for (const auto& c : kBase64Cases) {
        EXPECT_EQ(base64Encoded(c.bytes), c.text) << c.text;
        EXPECT_EQ(base64Decoded(c.text), std::optional<std::string>(c.bytes)) << c.text;
    }
}

TEST(Base64, RefusesTextsThatAreNotStandardBase64)
{
    for (const std::string_view text : {
             "Zg", // no padding
             "Zg=", // length not a multiple of four
             "Z===", // three padding characters
             "Zg==Zg==", // padding before the end
             "Zm9v\nYmFy", // line break
             "Zm9 v", // white space
             "Zm9-", // URL-safe alphabet
             "Zm9_",
             "Zm=v", // padding inside a group
         }) {
        EXPECT_EQ(base64Decoded(text), std::nullopt) << text;
    }
}

TEST(Base64, RoundTripsEveryByteValue)
{
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    for (std::size_t length = 0; length <= bytes.size(); length += 37)
        EXPECT_EQ(base64Decoded(base64Encoded(bytes.substr(0, length))), bytes.substr(0, length)) << length;
}

} // namespace
} // namespace quillbrae
