#include "Citation/RISExporter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

TEST(RISExporter, WritesTheDocumentedEntry)
{
    const Citation citation("article", "On {Sets}", std::vector<CitationAuthor>{{"Smith", "John"}, {"Doe", "Jane"}},
                            2020, "10.1/abc", "Journal of X");
    EXPECT_EQ(RISExporter::exportCitations({citation}),
              "TY  - JOUR\nAU  - Smith, John\nAU  - Doe, Jane\nTI  - On {Sets}\nJO  - Journal of X\n"
              "PY  - 2020\nDO  - 10.1/abc\nER  - \n");
}

TEST(RISExporter, EmptyListAndBareEntry)
{
    EXPECT_EQ(RISExporter::exportCitations({}), "");
    const Citation bare("misc", std::nullopt, std::vector<CitationAuthor>{}, std::nullopt);
    EXPECT_EQ(RISExporter::exportCitations({bare, bare}), "TY  - GEN\nER  - \n\nTY  - GEN\nER  - \n");
}

struct LineBreakCase {
    std::string_view value;
    std::string_view written;
};

// A line break inside a value would end it, and the next line could pass for a tag of its own.
const LineBreakCase kLineBreakCases[] = {
    {"Line one\nER  - ", "Line one ER  - "},
    {"a\r\nb", "a b"},
    {"a\rb", "a b"},
    {"a\n\nb", "a  b"},
    {"a\u2028b\u2029c\u0085d", "a b c d"},
    {"a\vb\fc", "a b c"},
    {"tab\tstays", "tab\tstays"},
    {"  spaces stay  ", "  spaces stay  "},
};

TEST(RISExporter, WritesEveryValueOnOneLine)
{
    for (const auto& c : kLineBreakCases) {
        const std::string value(c.value);
        Citation citation("misc", value, std::vector<CitationAuthor>{{value, value}}, std::nullopt, value);
        const std::string line(c.written);
        EXPECT_EQ(RISExporter::exportCitations({citation}),
                  "TY  - GEN\nAU  - " + line + ", " + line + "\nTI  - " + line + "\nDO  - " + line + "\nER  - \n")
            << c.value;
    }
}

// A reader shows the rest of a value after a bidirectional control in another order than it is
// stored ("Lee\u202Eesrever" reads as "Leereverse"); none is written.
TEST(RISExporter, LeavesOutTheBidirectionalControls)
{
    Citation citation("article", "Title\u202Eesrever", std::vector<CitationAuthor>{{"\u2067Lee", "Ann\u200F"}}, 2020,
                      "10.1/\u202Dx", "Journal\u061C", "Press\u2066");
    citation.url = "https://example.org/\u202Ax";
    EXPECT_EQ(RISExporter::exportCitations({citation}),
              "TY  - JOUR\nAU  - Lee, Ann\nTI  - Titleesrever\nJO  - Journal\n"
              "PB  - Press\nPY  - 2020\nDO  - 10.1/x\n"
              "UR  - https://example.org/x\nER  - \n");
}

} // namespace
} // namespace quillbrae
