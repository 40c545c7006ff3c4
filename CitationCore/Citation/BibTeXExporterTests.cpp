#include "Citation/BibTeXExporter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

Citation titled(std::string title, std::string key = "key")
{
    Citation citation("misc", std::move(title), std::vector<CitationAuthor>{}, std::nullopt);
    citation.citationKey = std::move(key);
    return citation;
}

TEST(BibTeXExporter, WritesTheDocumentedEntry)
{
    const Citation citation("article", "On {Sets}", std::vector<CitationAuthor>{{"Smith", "John"}, {"Doe", "Jane"}},
                            2020, "10.1/abc", "Journal of X");
    EXPECT_EQ(BibTeXExporter::exportCitations({citation}),
              "@article{smith2020,\n"
              "  author = {Smith, John and Doe, Jane},\n"
              "  title = {On \\{Sets\\}},\n"
              "  journal = {Journal of X},\n"
              "  year = {2020},\n"
              "  doi = {10.1/abc}\n"
              "}\n");
}

TEST(BibTeXExporter, EntryWithoutFieldsHasAnEmptyBodyLine)
{
    Citation bare("misc", std::nullopt, std::vector<CitationAuthor>{}, std::nullopt);
    EXPECT_EQ(BibTeXExporter::exportCitations({bare}), "@misc{untitled,\n\n}\n");
    EXPECT_EQ(BibTeXExporter::exportCitations({}), "\n");
}

TEST(BibTeXExporter, BookKeepsItsContainerTitleAsJournalAndSkipsUrlAndAbstract)
{
    const Citation book("book", "T", std::vector<CitationAuthor>{{"Plato"}}, -380, std::nullopt, "Series", std::nullopt,
                        "", "https://x.org", "Abstract");
    EXPECT_EQ(BibTeXExporter::exportCitations({book}),
              "@book{plato-380,\n"
              "  author = {Plato},\n"
              "  title = {T},\n"
              "  journal = {Series},\n"
              "  year = {-380},\n"
              "  isbn = {}\n"
              "}\n");
}

struct EscapeCase {
    std::string_view value;
    std::string_view written;
};

// Matched braces are escaped in place; a brace without a partner, a "%" that would start a comment
// and a backslash that would swallow an escape or the closing brace are written as commands.
const EscapeCase kEscapeCases[] = {
    {"On {Sets}", "On \\{Sets\\}"},
    {"{{nested}}", "\\{\\{nested\\}\\}"},
    {"Open { only", "Open \\textbraceleft{} only"},
    {"Close } only", "Close \\textbraceright{} only"},
    {"}{", "\\textbraceright{}\\textbraceleft{}"},
    {"{a} b}", "\\{a\\} b\\textbraceright{}"},
    {"ends with \\", "ends with \\textbackslash{}"},
    {"ends with \\\\", "ends with \\textbackslash{}\\textbackslash{}"},
    {"a\\{b}", "a\\textbackslash{}\\{b\\}"},
    {"100% sure", "100\\% sure"},
    {"50\\%", "50\\textbackslash{}\\%"},
    {"$\\alpha$ & _x_ #1", "$\\alpha$ & _x_ #1"},
    {"Café 東京", "Café 東京"},
};

TEST(BibTeXExporter, EscapesWhatWouldBreakTheEntry)
{
    for (const auto& c : kEscapeCases) {
        const auto text = BibTeXExporter::exportCitations({titled(std::string(c.value))});
        EXPECT_EQ(text, "@misc{key,\n  title = {" + std::string(c.written) + "}\n}\n") << c.value;
    }
}

// BibTeX finds the end of a value by counting every brace, escaped or not.
bool bracesBalanceLikeBibTeX(std::string_view text)
{
    int depth = 0;
    for (char c : text) {
        if (c == '{')
            ++depth;
        if (c == '}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

TEST(BibTeXExporter, NoValueUnbalancesTheFile)
{
    const char* hostile[] = {"{", "}", "}{", "{{{", "a}}}b", "\\", "x\\}", "{\\", "%}"};
    for (const char* value : hostile) {
        Citation citation = titled(value);
        citation.authors = {{value, value}};
        citation.containerTitle = value;
        const auto text = BibTeXExporter::exportCitations({citation, titled("Next", "next")});
        EXPECT_TRUE(bracesBalanceLikeBibTeX(text)) << value << "\n" << text;
        EXPECT_TRUE(text.ends_with("@misc{next,\n  title = {Next}\n}\n")) << value;
    }
}

TEST(BibTeXExporter, KeysAreNonEmptyUniqueAndCannotEndTheEntryHeader)
{
    const auto text = BibTeXExporter::exportCitations(
        {titled("A", "smith2020"), titled("B", "smith2020"), titled("C", ""), titled("D", "a, b}{c d")});
    EXPECT_EQ(text,
              "@misc{smith2020,\n  title = {A}\n}\n\n"
              "@misc{smith2020a,\n  title = {B}\n}\n\n"
              "@misc{untitled,\n  title = {C}\n}\n\n"
              "@misc{abcd,\n  title = {D}\n}\n");
}

} // namespace
} // namespace quillbrae
