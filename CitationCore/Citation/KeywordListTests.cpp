/*
 * Checks splitting against a table: empty pieces are dropped, spaces and tabs trimmed, blank lists
 * give nothing and other whitespace is kept.
 */
#include "Citation/KeywordList.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

struct KeywordCase {
    std::string_view list;
    std::vector<std::string> keywords;
};

// Each case pairs a list with the keywords it must give, in order.
const KeywordCase kKeywordCases[] = {
    {"a, b,,c ", {"a", "b", "c"}},
    {"\tsea\t,harbour", {"sea", "harbour"}},
    {"one", {"one"}},
    {"", {}},
    {" , ,", {}},
    // Only spaces and tabs are trimmed.
    {"\u00A0x\u00A0", {"\u00A0x\u00A0"}},
};

TEST(KeywordList, SplitsAtCommasAndDropsEmptyPieces)
{
    for (const auto& c : kKeywordCases)
        EXPECT_EQ(splitKeywordList(c.list), c.keywords) << c.list;
}

} // namespace
} // namespace quillbrae
