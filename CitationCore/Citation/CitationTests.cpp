/*
 * Tests the citation key rule over a table of names, titles and years, and both constructors. It
 * also checks that editing fields leaves the stored key alone, and that equality treats Unicode
 * canonical equivalents as equal while keeping absent and empty texts apart.
 */
#include "Citation/Citation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

// One key derivation case; expected is the exact result makeCitationKey must return.
struct KeyCase {
    std::vector<CitationAuthor> authors;
    std::optional<std::string> title;
    std::optional<std::int64_t> year;
    std::string_view expected;
};

// The key is the first author's family name plus the year. The name is lower-cased, with
// diacritics, combining marks, spaces and punctuation dropped, while other scripts, Arabic-Indic
// digits and æ are kept. If that name is empty or there are no authors, the first word of the
// title is used, and later authors are not tried. A title of only whitespace gives untitled, but a
// first word that reduces to nothing gives an empty key, or just the year. A negative year keeps
// its minus sign.
const KeyCase kKeyCases[] = {
    {{{"Müller"}}, std::nullopt, 2021, "muller2021"},
    {{{"O'Brien-Smith"}}, std::nullopt, std::nullopt, "obriensmith"},
    {{}, "The Deep Learning Revolution", 2016, "the2016"},
    {{}, std::nullopt, std::nullopt, "untitled"},
    {{{""}}, std::nullopt, 1999, "untitled1999"},
    {{{"", "Anna"}, {"Smith"}}, "Graph Theory", std::nullopt, "graph"},
    {{}, "2020: A Year", 2021, "20202021"},
    {{}, "   ", std::nullopt, "untitled"},
    {{}, "  Leading spaces", 2000, "leading2000"},
    {{}, "\tTabbed title", std::nullopt, "tabbed"},
    {{{"Smith", "John"}, {"Doe"}}, "Ignored Title", -44, "smith-44"},
    {{}, "!!! Loud", std::nullopt, ""},
    {{}, "!!!", 2020, "2020"},
    {{{"Ñúñez"}}, std::nullopt, std::nullopt, "nunez"},
    {{{"Cafe\u0301"}}, std::nullopt, std::nullopt, "cafe"},
    {{{"İstanbul"}}, std::nullopt, std::nullopt, "istanbul"},
    {{{"ÆSIR"}}, std::nullopt, std::nullopt, "æsir"},
    {{{"山田"}}, std::nullopt, 2020, "山田2020"},
    {{{"de la Cruz"}}, std::nullopt, 1987, "delacruz1987"},
    {{{"Al-\u0661\u0662"}}, std::nullopt, std::nullopt, "al\u0661\u0662"},
};

TEST(CitationKey, FollowsTheKeyRule)
{
    for (const auto& c : kKeyCases) {
        // The table has no case names, so the message spells out the inputs.
        EXPECT_EQ(Citation::makeCitationKey(c.authors, c.title, c.year), c.expected)
            << (c.authors.empty() ? "(no authors)" : c.authors.front().family) << " / "
            << c.title.value_or("(no title)") << " / " << (c.year ? std::to_string(*c.year) : "(no year)");
    }
}

TEST(Citation, InitialiserStoresValuesAndDerivesTheKey)
{
    const Citation citation("article", "On Sets", std::vector<CitationAuthor>{{"Smith", "John"}}, 2020, "10.1/abc",
                            "Journal of X", "Publisher", "isbn", "https://x.org/y", "Abstract");
    EXPECT_EQ(citation.type, "article");
    EXPECT_EQ(citation.title, "On Sets");
    EXPECT_EQ(citation.authors, (std::vector<CitationAuthor>{{"Smith", "John"}}));
    EXPECT_EQ(citation.year, 2020);
    EXPECT_EQ(citation.doi, "10.1/abc");
    EXPECT_EQ(citation.containerTitle, "Journal of X");
    EXPECT_EQ(citation.publisher, "Publisher");
    EXPECT_EQ(citation.isbn, "isbn");
    EXPECT_EQ(citation.url, "https://x.org/y");
    EXPECT_EQ(citation.abstract, "Abstract");
    EXPECT_EQ(citation.citationKey, "smith2020");
}

TEST(Citation, AuthorStringInitialiserParsesTheAuthors)
{
    // The author text is split on " and " into "family, given" pairs; a missing or whitespace-only
    // text gives no authors.
    const Citation parsed("book", "Title", std::optional<std::string>("Smith, John and Doe, Jane"), 2020);
    EXPECT_EQ(parsed.authors, (std::vector<CitationAuthor>{{"Smith", "John"}, {"Doe", "Jane"}}));
    EXPECT_EQ(parsed.citationKey, "smith2020");

    const Citation noAuthors("book", "The Deep Learning Revolution", std::optional<std::string>(), 2016);
    EXPECT_TRUE(noAuthors.authors.empty());
    EXPECT_EQ(noAuthors.citationKey, "the2016");

    const Citation untitled("book", std::nullopt, std::optional<std::string>(" \n "), std::nullopt);
    EXPECT_TRUE(untitled.authors.empty());
    EXPECT_EQ(untitled.citationKey, "untitled");
}

TEST(Citation, ChangingFieldsKeepsTheDerivedKey)
{
    Citation citation("article", "Title", std::vector<CitationAuthor>{{"Smith"}}, 2020);
    citation.year = 1999;
    citation.authors = {{"Doe"}};
    citation.title = "Other";
    // The key is fixed at construction; later edits to year, authors or title do not recompute it.
    EXPECT_EQ(citation.citationKey, "smith2020");
}

TEST(Citation, EqualityUsesCanonicalEquivalenceAndEveryField)
{
    const Citation precomposed("article", "Caf\u00E9", std::vector<CitationAuthor>{{"M\u00FCller", "J\u00FCrgen"}},
                               2020);
    const Citation decomposed("article", "Cafe\u0301", std::vector<CitationAuthor>{{"Mu\u0308ller", "Ju\u0308rgen"}},
                              2020);
    // Precomposed é and ü equal their decomposed forms in titles and names alike.
    EXPECT_EQ(precomposed, decomposed);

    Citation otherKey = precomposed;
    otherKey.citationKey = "other";
    EXPECT_NE(precomposed, otherKey);

    Citation absentTitle = precomposed;
    absentTitle.title.reset();
    EXPECT_NE(precomposed, absentTitle);

    Citation emptyTitle = precomposed;
    emptyTitle.title = "";
    // An absent title and an empty title are different values.
    EXPECT_NE(absentTitle, emptyTitle);

    Citation extraAuthor = precomposed;
    extraAuthor.authors.push_back({"Doe"});
    EXPECT_NE(precomposed, extraAuthor);

    // The same holds for a given name: nullopt differs from an empty string.
    EXPECT_NE((CitationAuthor{"Doe", std::nullopt}), (CitationAuthor{"Doe", ""}));
    EXPECT_EQ((CitationAuthor{"Doe", std::nullopt}), (CitationAuthor{"Doe", std::nullopt}));
}

} // namespace
} // namespace quillbrae
