/*
 * Runs a table of titles through isPlaceholderTitle against their expected verdicts. The true
 * cases exercise each pattern: blank or symbol-only text, untitled forms with numbers, office
 * program prefixes, file extensions, template prompts and the style tag. The false cases share a
 * word or shape with a pattern but miss its anchoring.
 */
#include "Citation/PlaceholderTitle.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quillbrae {
namespace {

struct TitleCase {
    std::string_view title;
    bool placeholder;
};

// "Title IX and Campus Safety" is kept because the untitled pattern must match the whole trimmed
// title. "Python 3.8 in Practice" ends in no listed extension. "1984" and the Japanese title hold
// letters or digits, so the symbol-only rule does not apply.
const TitleCase kTitleCases[] = {
    {"", true},
    {"  \n ", true},
    {"???", true},
    {"untitled", true},
    {"Untitled-1", true},
    {"Untitled Document", true},
    {"Document1", true},
    {"Presentation 2", true},
    {"Title", true},
    {"Microsoft Word - draft.docx", true},
    {"Microsoft Word - Document1", true},
    {"Microsoft PowerPoint - talk", true},
    {"nips2017_final.pdf", true},
    {"C:\\Users\\ann\\paper.dvi", true},
    {"main.tex", true},
    {"Insert Your Title Here", true},
    {"Enter title here", true},
    {"Paper Title (use style: paper title)", true},
    {"Title goes here", true},
    {"Your title here", true},
    {"Attention Is All You Need", false},
    {"Title IX and Campus Safety", false},
    {"Document Analysis with Deep Networks", false},
    {"Microsoft Word as a Research Tool", false},
    {"Python 3.8 in Practice", false},
    {"1984", false},
    {"深層学習の基礎", false},
};

TEST(PlaceholderTitle, TellsTitlesThatArePlainlyNoneFromRealOnes)
{
    // The title is streamed on failure so the failing case can be identified.
    for (const auto& c : kTitleCases)
        EXPECT_EQ(isPlaceholderTitle(c.title), c.placeholder) << c.title;
}

} // namespace
} // namespace quillbrae
