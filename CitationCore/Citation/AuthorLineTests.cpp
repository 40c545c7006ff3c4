/*
 * Checks AuthorLine::people and AuthorLine::corporateName against tables of printed lines. lineOf
 * turns a short text into a PageLine with word positions, sizes and raised flags. Each case runs
 * through the function under test and is compared with an expected optional, where nullopt means
 * the line must be refused. The input text is streamed with every failure so the failing case
 * names itself.
 */
#include "Citation/AuthorLine.h"

#include "Citation/SpaceSeparatedWords.h"
#include "CitationPrinting.h"
#include "Platform/Text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

// A line of 12-point words: "^x" is a word set raised in small type right after the word before
// it, "||" a wide gap as between names set side by side in columns.
PageLine lineOf(std::string_view text)
{
    // A 12-point line: top 100 and bottom 112 give it a height equal to its font size, and the
    // words are filled in below.
    PageLine line{.words = {}, .top = 100, .bottom = 112, .fontSize = 12, .bold = false, .italic = false};
    // The first word starts at 72, and each later one follows the previous word's right edge plus
    // a 3-point space.
    double x = 72;
    for (std::string_view word : spaceSeparatedWords(text)) {
        // "||" adds no word, only 40 points of extra space: a word ending at 120 is followed by
        // one starting at 163 instead of 123.
        if (word == "||") {
            x += 40;
            continue;
        }
        // A raised mark loses its caret and clears spaceAfter on the word before it. It is also
        // moved back 3 points so that it touches that word: after "Lovelace" ending at 120, the
        // mark starts at 120. A raised word at the start of the line has nothing to attach to and
        // keeps its place.
        const bool raised = word.starts_with('^');
        if (raised) {
            word.remove_prefix(1);
            if (!line.words.empty()) {
                line.words.back().spaceAfter = false;
                x -= 3;
            }
        }
        // Width is 6 points per unit of graphemeCount rather than per byte, because an accented
        // letter such as "é" takes two bytes in UTF-8.
        const double width = 6.0 * static_cast<double>(graphemeCount(word));
        // Raised words get 8-point type and the superscript flag. Every word starts with
        // spaceAfter set, which a raised word that follows clears.
        line.words.push_back(PageWord{.text = std::string(word),
                                      .left = x,
                                      .right = x + width,
                                      .fontSize = raised ? 8.0 : 12.0,
                                      .spaceAfter = true,
                                      .superscript = raised});
        // Leaves the usual 3-point space before the next word.
        x += width + 3;
    }
    return line;
}

// An empty vector and nullopt differ here: nullopt means the line must be refused as a whole.
struct PeopleCase {
    const char* line;
    std::optional<std::vector<CitationAuthor>> people;
};

// Accepted lines mix the separators, particles, initials, capitals, suffixes and titles such as
// "Senior Member, IEEE", which are dropped. Refused lines include a place of work, an address,
// dates, a sentence, a single word, "by" and the empty line.
TEST(AuthorLine, ReadsThePeopleALineNames)
{
    using Names = std::vector<CitationAuthor>;
    const PeopleCase cases[] = {
        {"Ada Lovelace ^1 , José Álvarez ^2 and Jan van der Berg ^1,3",
         Names{{"Lovelace", "Ada"}, {"Álvarez", "José"}, {"van der Berg", "Jan"}}},
        {"A. de la Cruz, J.-P. Dupont & M. K. Okonkwo",
         Names{{"de la Cruz", "A."}, {"Dupont", "J.-P."}, {"Okonkwo", "M. K."}}},
        {"Luca di Marco, Mateus da Silva, Ludwig von Hartmann",
         Names{{"di Marco", "Luca"}, {"da Silva", "Mateus"}, {"von Hartmann", "Ludwig"}}},
        // Marks printed on the line rather than raised, and a centred dot between names.
        {"Ada Lovelace* \u00B7 Maria dos Santos\u2020 \u00B7 Zoë Ångström1,2",
         Names{{"Lovelace", "Ada"}, {"dos Santos", "Maria"}, {"Ångström", "Zoë"}}},
        {"Hans-Jürgen Müller-Lüdenscheidt ^iD , Chiara D'Angelo ^*",
         Names{{"Müller-Lüdenscheidt", "Hans-Jürgen"}, {"D'Angelo", "Chiara"}}},
        {"A. EINSTEIN, B. PODOLSKY AND N. ROSEN", Names{{"EINSTEIN", "A."}, {"PODOLSKY", "B."}, {"ROSEN", "N."}}},
        {"J. VAN DER BERG", Names{{"VAN DER BERG", "J."}}},
        {"Ada Lovelace, Senior Member, IEEE, and Noah Whitfield, Jr.",
         Names{{"Lovelace", "Ada"}, {"Whitfield", "Noah"}}},
        {"Ada Lovelace || Wei Zhang || Jan van der Berg",
         Names{{"Lovelace", "Ada"}, {"Zhang", "Wei"}, {"van der Berg", "Jan"}}},
        {"\u738B\u5C0F\u660E , Wei Zhang", Names{{"\u738B", "\u5C0F\u660E"}, {"Zhang", "Wei"}}},
        {"May Chen and June Osei", Names{{"Chen", "May"}, {"Osei", "June"}}},
        {"\u5C71\u7530 \u592A\u90CE", Names{{"\u5C71\u7530", "\u592A\u90CE"}}},
        // Lines that are no list of names.
        {"Department of Ornithology, University of Edinburgh", std::nullopt},
        {"ada.lovelace@example.org", std::nullopt},
        {"Received 3 May 2013", std::nullopt},
        {"December 2015", std::nullopt},
        {"We study how feathers were chosen", std::nullopt},
        {"The Quillbrae Working Group", std::nullopt},
        {"Northern Scriptorium Books", std::nullopt},
        {"Ada Lovelace, Universidad de Granada", std::nullopt},
        {"Lovelace", std::nullopt},
        {"by Ada Lovelace", std::nullopt},
        {"", std::nullopt},
    };
    // Streaming c.line names the failing input, since EXPECT_EQ alone shows only the two
    // optionals.
    for (const PeopleCase& c : cases)
        EXPECT_EQ(AuthorLine::people(lineOf(c.line)), c.people) << c.line;
}

// A group name keeps every word, and only a trailing mark, raised or printed on the line, is
// removed. A person, an institute's name, a group name with a year after a comma and a lower-case
// phrase all give nullopt.
TEST(AuthorLine, KeepsAGroupsNameWhole)
{
    const struct {
        const char* line;
        std::optional<std::string> name;
    } cases[] = {
        {"The Quillbrae Working Group", "The Quillbrae Working Group"},
        {"International Plume Survey Collaboration ^1", "International Plume Survey Collaboration"},
        {"Feather Standards Consortium*", "Feather Standards Consortium"},
        {"Ada Lovelace", std::nullopt},
        {"Institute for Manuscript Studies Research Group", std::nullopt},
        {"Working Group 3, 2015", std::nullopt},
        {"group of scribes", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AuthorLine::corporateName(lineOf(c.line)), c.name) << c.line;
}

} // namespace
} // namespace quillbrae
