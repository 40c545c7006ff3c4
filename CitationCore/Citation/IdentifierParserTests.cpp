#include "Citation/IdentifierParser.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

struct CheckDigitCase {
    const char* text;
    bool valid;
};

const CheckDigitCase kISBN13Cases[] = {
    {"9780306406157", true},
    {"9780306406158", false},
    {"978030640615", false},
    {"97803064061570", false},
    {"978030640615X", false},
    {"978-0306406157", false},
    {"\xEF\xBC\x99\xEF\xBC\x97\xEF\xBC\x98" "0306406157", true}, // full-width 978: decimal digits of another script
    {"", false},
};

TEST(IdentifierParser, ChecksISBN13CheckDigits)
{
    for (const auto& c : kISBN13Cases)
        EXPECT_EQ(IdentifierParser::isValidISBN13(c.text), c.valid) << c.text;
}

const CheckDigitCase kISBN10Cases[] = {
    {"0306406152", true},
    {"0306406153", false},
    {"080442957X", true},
    {"080442957x", false}, // parse upper-cases before checking
    {"X804429570", false}, // only the last character may be X
    {"030640615", false},
    {"03064061522", false},
    {"0-306-40615-2", false},
};

TEST(IdentifierParser, ChecksISBN10CheckDigits)
{
    for (const auto& c : kISBN10Cases)
        EXPECT_EQ(IdentifierParser::isValidISBN10(c.text), c.valid) << c.text;
}

const CheckDigitCase kORCIDCases[] = {
    {"0000-0002-1825-0097", true},
    {"0000-0002-1694-233X", true},
    {"0000-0002-1694-233x", false},
    {"0000-0002-1825-0098", false},
    {"0000000218250097", true}, // hyphens only separate
    {"0000-0002-1825-009", false},
    {"0000-0002-1825-00970", false},
    {"A000-0002-1825-0097", false},
};

TEST(IdentifierParser, ChecksORCIDCheckCharacters)
{
    for (const auto& c : kORCIDCases)
        EXPECT_EQ(IdentifierParser::isValidORCID(c.text), c.valid) << c.text;
}

} // namespace
} // namespace quillbrae
