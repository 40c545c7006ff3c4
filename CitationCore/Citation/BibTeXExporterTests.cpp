/*
 * Tests BibTeXExporter::exportCitations by comparing its whole output text. titled builds a misc
 * citation whose only field is its title, so each test can vary one thing and expect exact text.
 * Separate tests cover the full entry, the empty cases, escaping, brace balance as BibTeX counts
 * it, escaping a second time, key normalisation and author names.
 */
#include "Citation/BibTeXExporter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

// With no authors and no year, title is the only field written, and the default key "key" passes
// bibTeXEntryKey unchanged.
Citation titled(std::string title, std::string key = "key")
{
    Citation citation("misc", std::move(title), std::vector<CitationAuthor>{}, std::nullopt);
    citation.citationKey = std::move(key);
    return citation;
}

TEST(BibTeXExporter, WritesTheDocumentedEntry)
{
    // The braces of "On {Sets}" are a matched pair, so both are written escaped in place. The
    // fields come out in the order fields() adds them: author, title, journal, year, doi.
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
    // With no fields, the body is the empty line between the header line and the closing brace.
    Citation bare("misc", std::nullopt, std::vector<CitationAuthor>{}, std::nullopt);
    EXPECT_EQ(BibTeXExporter::exportCitations({bare}), "@misc{untitled,\n\n}\n");
    // No citations still give the final line feed the exporter always appends.
    EXPECT_EQ(BibTeXExporter::exportCitations({}), "\n");
}

TEST(BibTeXExporter, BookKeepsItsContainerTitleAsJournalAndSkipsUrlAndAbstract)
{
    // An ISBN that is present but empty is still written as an empty field, because only a missing
    // value is skipped. The URL and abstract have no field at all.
    const Citation book("book", "T", std::vector<CitationAuthor>{{"Plato"}}, -380, std::nullopt, "Series", std::nullopt,
                        "", "https://x.org", "Abstract");
    EXPECT_EQ(BibTeXExporter::exportCitations({book}),
              "@book{plato380,\n"
              "  author = {{Plato}},\n"
              "  title = {T},\n"
              "  journal = {Series},\n"
              "  year = {-380},\n"
              "  isbn = {}\n"
              "}\n");
}

// value is the raw title, and written is the text expected between the title's braces.
struct EscapeCase {
    std::string_view value;
    std::string_view written;
};

// Every character that LaTeX reads as markup is written so that it prints as itself; matched
// braces are escaped in place (BibTeX still counts them, so they keep protecting capitals), a
// brace without a partner and a backslash that escapes nothing are written as commands. A
// character its source escaped already stays escaped once.
const EscapeCase kEscapeCases[] = {
    {"On {Sets}", "On \\{Sets\\}"},
    {"{{nested}}", "\\{\\{nested\\}\\}"},
    {"Open { only", "Open \\textbraceleft{} only"},
    {"Close } only", "Close \\textbraceright{} only"},
    {"}{", "\\textbraceright{}\\textbraceleft{}"},
    {"{a} b}", "\\{a\\} b\\textbraceright{}"},
    {"Taylor & Francis", "Taylor \\& Francis"},
    {"Item #1", "Item \\#1"},
    {"Price $5 only", "Price \\$5 only"},
    {"100% sure", "100\\% sure"},
    {"snake_case", "snake\\_case"},
    {"x^2", "x\\textasciicircum{}2"},
    {"~user", "\\textasciitilde{}user"},
    {"ends with \\", "ends with \\textbackslash{}"},
    {"ends with \\\\", "ends with \\textbackslash{}\\textbackslash{}"},
    {"$\\alpha$", "\\$\\textbackslash{}alpha\\$"},
    {"Taylor \\& Francis", "Taylor \\& Francis"},
    {"50\\% of \\#2 \\$ \\_", "50\\% of \\#2 \\$ \\_"},
    {"a\\{b}", "a\\{b\\}"},
    {"a\\{b", "a\\textbraceleft{}b"},
    {"\\\\&", "\\textbackslash{}\\&"},
    {"Café 東京", "Café 東京"},
};

// Each value is the only field of a misc entry keyed "key", so any difference lies in the
// escaping.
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
    // Counts every brace, escaped or not. A "}" that comes before its "{" fails at once, and any
    // "{" left open fails at the end.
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
    // Each value goes into the title, both author names and the journal. A second entry follows,
    // so a value that did not close would swallow it, and ends_with checks that it comes out
    // intact.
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

// Takes the written title from the first export, after the 9 characters of "title = {" and before
// the final "}\n}", and exports it again. Since "\&", "\#" and matched "\{" "\}" are recognised as
// already escaped, the second export matches the first.
TEST(BibTeXExporter, EscapingTwiceChangesNothingForBackslashEscapes)
{
    for (const char* value : {"Taylor & Francis", "#1 $5 100% a_b", "On {Sets}"}) {
        const auto once = BibTeXExporter::exportCitations({titled(value)});
        const auto title = once.substr(once.find("title = {") + 9);
        const auto escaped = title.substr(0, title.rfind("}\n}"));
        EXPECT_EQ(BibTeXExporter::exportCitations({titled(escaped)}), once) << value;
    }
}

// Keys keep only ASCII letters and digits, and a key with none left becomes "untitled". A repeated
// key, or one that only collides after transliteration ("müller" and "muller"), gets "a" appended
// to the later entry.
TEST(BibTeXExporter, KeysAreASCIILettersAndDigitsNonEmptyAndUnique)
{
    struct Case {
        std::string_view key;
        std::string_view written;
    };
    const Case cases[] = {
        {"smith2020", "smith2020"},
        {"a, b}{c d", "abcd"},
        {"łukasiewicz1920", "lukasiewicz1920"},
        {"müller2021", "muller2021"},
        {"straße", "strasse"},
        {"ørsted", "orsted"},
        {"王2020", "2020"},
        {"王", "untitled"},
        {"иванов", "untitled"},
        {"", "untitled"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BibTeXExporter::exportCitations({titled("T", std::string(c.key))}),
                  "@misc{" + std::string(c.written) + ",\n  title = {T}\n}\n")
            << c.key;
    }

    const auto text = BibTeXExporter::exportCitations(
        {titled("A", "smith2020"), titled("B", "smith2020"), titled("C", "müller"), titled("D", "muller")});
    EXPECT_EQ(text,
              "@misc{smith2020,\n  title = {A}\n}\n\n"
              "@misc{smith2020a,\n  title = {B}\n}\n\n"
              "@misc{muller,\n  title = {C}\n}\n\n"
              "@misc{mullera,\n  title = {D}\n}\n");
}

TEST(BibTeXExporter, AuthorsWithoutAGivenNameStayOneAuthor)
{
    struct Case {
        std::string_view name;
        std::vector<CitationAuthor> authors;
        // An empty written value means the entry is expected to have no author line.
        std::string_view written; // empty: no author field
    };
    // A family name with an empty given name is braced whole. An empty family name with a given
    // name still gives ", John", and authors without any name are dropped from the list.
    const Case cases[] = {
        {"organisation",
         {{"Centers for Disease Control and Prevention"}},
         "{Centers for Disease Control and Prevention}"},
        {"mononym", {{"Plato"}}, "{Plato}"},
        {"people and an organisation",
         {{"Smith", "John"}, {"World Health Organization"}, {"Doe", "J."}},
         "Smith, John and {World Health Organization} and Doe, J."},
        {"an empty given name", {{"Smith", ""}}, "{Smith}"},
        {"no family name", {{"", "John"}}, ", John"},
        {"no name at all", {{"", std::nullopt}, {"", ""}}, ""},
        {"a nameless author among others", {{"Doe", "Jane"}, {""}, {"Roe"}}, "Doe, Jane and {Roe}"},
        {"a family name BibTeX would split",
         {{"Smith and Sons", "Ann"}, {"Roe, Jr.", "Bo"}},
         "{Smith and Sons}, Ann and {Roe, Jr.}, Bo"},
        {"special characters",
         {{"O'Brien & Co", std::nullopt}, {"Doe_1", "J{"}},
         "{O'Brien \\& Co} and Doe\\_1, J\\textbraceleft{}"},
        {"non-Latin names", {{"王"}, {"Иванов", "Иван"}}, "{王} and Иванов, Иван"},
    };
    for (const auto& c : cases) {
        Citation citation = titled("T");
        citation.authors = c.authors;
        // Builds the expected author line only when one is expected, so that the entry then goes
        // straight to the title.
        const std::string authorLine = c.written.empty() ? "" : "  author = {" + std::string(c.written) + "},\n";
        EXPECT_EQ(BibTeXExporter::exportCitations({citation}), "@misc{key,\n" + authorLine + "  title = {T}\n}\n")
            << c.name;
    }
}

} // namespace
} // namespace quillbrae
