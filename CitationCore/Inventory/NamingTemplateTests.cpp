/*
 * Tests NamingTemplate and CitationName against fixed expectations. A table of cases drives render
 * for every template through cleaning, extension handling, title shortening, citation keys and
 * leading-dot names. A separate test feeds overlong authors and titles to each template and checks
 * the byte limit, the room left for numbering and a sidecar suffix, and that the extension
 * survives. Further tests check that raw values, display names and fromRawValue match in the order
 * of allCases, that JSON settings are read by raw value, and that CitationName uses the default
 * template unless another is given.
 */
#include "Inventory/CitationName.h"
#include "Inventory/GeneratedName.h"
#include "Inventory/NamingTemplate.h"
#include "Platform/JSONReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {
namespace {

using ::testing::PrintToString;

// A UTF-16 limit well above every expected name in the table, so the cases that pass it never
// shorten the title.
constexpr std::size_t kGenerous = 200;

// The arguments of one render call and the exact name it must return; limit is passed as
// maxUTF16Length.
struct NameCase {
    NamingTemplate::Value namingTemplate;
    std::optional<std::string> author;
    std::string title;
    std::optional<std::int64_t> year;
    std::string_view extension;
    std::size_t limit;
    std::string_view expected;
};

// The expectations show how shortening works. With limit 23, "Smith – Deep (2019).pdf" needs 19
// units besides the title (5 + 1 + 1 + 1 + 1 + 6 + 4), so the title keeps 4 units, "Deep". With
// limit 5 it still keeps one unit, "D". An emoji takes two UTF-16 units, so it is dropped when
// only one unit is left, and at limit 3 "ab" remains. The combining accent after "e" ends as the
// single unit "é", which is why "ab" plus that letter fits in 3.
const NameCase kNameCases[] = {
    // The documented examples.
    {NamingTemplate::authorTitleYear, "Jane Smith and John Doe", "Deep: Learning?", 2019, "pdf", kGenerous,
     "Smith & Doe \u2013 Deep Learning (2019).pdf"},
    {NamingTemplate::authorYearTitle, "Jane Smith and John Doe", "Deep: Learning?", 2019, "pdf", kGenerous,
     "Smith & Doe 2019 - Deep Learning.pdf"},
    {NamingTemplate::yearAuthorTitle, "Jane Smith and John Doe", "Deep: Learning?", 2019, "pdf", kGenerous,
     "2019 - Smith & Doe - Deep Learning.pdf"},
    {NamingTemplate::authorEtAlYearTitle, "Jane Smith and John Doe", "Deep: Learning?", 2019, "pdf", kGenerous,
     "Smith & Doe (2019) - Deep Learning.pdf"},
    {NamingTemplate::citekey, "Jane Smith and John Doe", "Deep: Learning?", 2019, "pdf", kGenerous,
     "Smith2019_DeepLearning.pdf"},
    {NamingTemplate::authorEtAlYearTitle, "Jane Smith and John Doe and Ann Lee", "Deep: Learning?", 2019, "pdf",
     kGenerous, "Smith et al. (2019) - Deep Learning.pdf"},
    {NamingTemplate::authorTitleYear, "Jane Smith & John Doe & Ann Lee", "Deep: Learning?", 2019, "pdf", kGenerous,
     "Smith \u2013 Deep Learning (2019).pdf"},
    {NamingTemplate::authorYearTitle, "Smith; Doe; Lee", "T", 2019, "pdf", kGenerous, "Smith 2019 - T.pdf"},
    {NamingTemplate::yearAuthorTitle, "Smith; Doe; Lee", "T", 2019, "pdf", kGenerous, "2019 - Smith - T.pdf"},
    {NamingTemplate::citekey, "Charles Darwin", "On the Origin of Species", 1859, "pdf", kGenerous,
     "Darwin1859_OriginSpecies.pdf"},
    // No author and no year: the title and the extension.
    {NamingTemplate::authorTitleYear, std::nullopt, "Deep Learning", std::nullopt, "pdf", kGenerous,
     "Deep Learning.pdf"},
    {NamingTemplate::authorYearTitle, "", "Deep Learning", std::nullopt, "pdf", kGenerous, "Deep Learning.pdf"},
    {NamingTemplate::yearAuthorTitle, std::nullopt, "Deep Learning", std::nullopt, "pdf", kGenerous,
     "Deep Learning.pdf"},
    {NamingTemplate::authorEtAlYearTitle, std::nullopt, "Deep Learning", std::nullopt, "pdf", kGenerous,
     "Deep Learning.pdf"},
    // Cleaning: a line break is deleted, runs of spaces become one.
    {NamingTemplate::authorTitleYear, std::nullopt, "Deep\nLearning   for   All", std::nullopt, "pdf", kGenerous,
     "DeepLearning for All.pdf"},
    // Separators stay when the title cleans to nothing.
    {NamingTemplate::authorTitleYear, "Smith", "::??", 2020, "pdf", kGenerous, "Smith \u2013  (2020).pdf"},
    // Extensions.
    {NamingTemplate::authorTitleYear, std::nullopt, "T", std::nullopt, ".pdf", kGenerous, "T.pdf"},
    {NamingTemplate::authorTitleYear, std::nullopt, "T", std::nullopt, "..pdf.", kGenerous, "T.pdf"},
    {NamingTemplate::authorTitleYear, std::nullopt, "T", std::nullopt, "", kGenerous, "T"},
    {NamingTemplate::authorTitleYear, std::nullopt, "T", std::nullopt, "...", kGenerous, "T"},
    {NamingTemplate::authorTitleYear, std::nullopt, "T", std::nullopt, "PDF", kGenerous, "T.PDF"},
    // Only the title is shortened, and never below one UTF-16 unit; then the name may pass the limit.
    {NamingTemplate::authorTitleYear, "Smith", "Deep Learning", 2019, "pdf", 23, "Smith \u2013 Deep (2019).pdf"},
    {NamingTemplate::authorTitleYear, "Smith", "Deep Learning", 2019, "pdf", 5, "Smith \u2013 D (2019).pdf"},
    {NamingTemplate::authorTitleYear, "Smith", "\U0001F600 smile", 2019, "pdf", 5, "Smith \u2013  (2019).pdf"},
    {NamingTemplate::authorTitleYear, std::nullopt, "ab\U0001F600cd", std::nullopt, "", 3, "ab"},
    {NamingTemplate::authorTitleYear, std::nullopt, "ab\U0001F600cd", std::nullopt, "", 4, "ab\U0001F600"},
    {NamingTemplate::authorTitleYear, std::nullopt, "abe\u0301cd", std::nullopt, "", 3, "ab\u00E9"},
    // Family names keep apostrophes and hyphens, except in the citation key.
    {NamingTemplate::authorTitleYear, "Dan O'Brien-Smith", "T", std::nullopt, "pdf", kGenerous,
     "O'Brien-Smith \u2013 T.pdf"},
    {NamingTemplate::citekey, "Dan O'Brien-Smith", "T", 2001, "pdf", kGenerous, "OBrienSmith2001_T.pdf"},
    {NamingTemplate::citekey, "José Müller", "Über Wärme", std::nullopt, "pdf", kGenerous, "Müller_ÜberWärme.pdf"},
    // Citation keys without author, year or short title.
    {NamingTemplate::citekey, std::nullopt, "The Of And", std::nullopt, "pdf", kGenerous, "untitled.pdf"},
    {NamingTemplate::citekey, std::nullopt, "deep learning now", 2020, "pdf", kGenerous, "2020_DeepLearningNow.pdf"},
    {NamingTemplate::citekey, "Smith", "of the", 2020, "pdf", kGenerous, "Smith2020.pdf"},
    {NamingTemplate::citekey, std::nullopt, "", std::nullopt, "pdf", 3, "u.pdf"},
    // Names never begin with a dot, so they are never hidden, "." or "..".
    {NamingTemplate::authorTitleYear, std::nullopt, ".NET Internals", std::nullopt, "pdf", kGenerous,
     "NET Internals.pdf"},
    {NamingTemplate::authorTitleYear, std::nullopt, "..", std::nullopt, "", kGenerous, "untitled"},
    {NamingTemplate::authorTitleYear, std::nullopt, ". . .", std::nullopt, "pdf", kGenerous, "untitled.pdf"},
    {NamingTemplate::authorTitleYear, std::nullopt, "", std::nullopt, "pdf", kGenerous, "untitled.pdf"},
    // Control characters, NUL among them, and slashes are dropped.
    {NamingTemplate::authorTitleYear, "A\x01uthor", std::string("a/b\0c\x1B", 6) + "d", std::nullopt,
     "p\x7F"
     "df",
     kGenerous, "Author \u2013 abcd.pdf"},
    {NamingTemplate::authorTitleYear, std::nullopt, "tab\tand\vvertical\fform", std::nullopt, "txt", kGenerous,
     "taband vertical form.txt"},
};

// Checks each table row in turn, so a failing row does not hide the ones after it.
TEST(NamingTemplate, RendersTheTemplates)
{
    for (const auto& c : kNameCases) {
        const NamingTemplate namingTemplate{c.namingTemplate};
        // The message names the template, author, title and limit, which tells apart rows that
        // expect the same name.
        EXPECT_EQ(namingTemplate.render(c.author, c.title, c.year, c.extension, c.limit), c.expected)
            << namingTemplate.rawValue() << " " << PrintToString(c.author) << " " << PrintToString(c.title) << " "
            << c.limit;
    }
}

// The UTF-16 limit is set far above any input, so the byte limit alone keeps these names short.
TEST(NamingTemplate, NamesFitNameMaxWithRoomForNumberingAndSidecar)
{
    // A title of 300 bytes, longer than a whole file name may be.
    const std::string longWord(300, 'w');
    // An author with a 300-byte family name, which render never shortens through the UTF-16 limit.
    const std::string longAuthor = "Jane " + std::string(300, 'a');
    const std::string wideTitle(200, '\xE4'); // not UTF-8: each byte reads as U+FFFD (three bytes)
    for (const NamingTemplate namingTemplate : NamingTemplate::allCases()) {
        for (const auto& [author, title] :
             {std::pair{std::string{"Smith"}, longWord}, std::pair{longAuthor, std::string{"Title"}},
              std::pair{std::string{"Smith"}, wideTitle}}) {
            // Every template gets all three inputs with the same year and extension.
            const std::string name = namingTemplate.render(author, title, 2020, "pdf", 10'000);
            EXPECT_LE(name.size(), GeneratedName::kFileNameByteLimit) << namingTemplate.rawValue();
            // The longest numbering suffix (" (1000)", 7 bytes) and the sidecar suffix
            // (".citation.json", 14 bytes) must still fit in 255 bytes, so a name may take at most
            // 255 - 7 - 14 = 234 bytes.
            EXPECT_LE(name.size() + std::string_view{" (1000)"}.size() + std::string_view{".citation.json"}.size(),
                      255u);
            // Shortening must never cut into the extension.
            EXPECT_TRUE(name.ends_with(".pdf")) << name;
        }
    }
}

// The expected pairs follow allCases order, so index i checks the raw value, the display name and
// the reverse lookup of the same template.
TEST(NamingTemplate, RawValuesAndDisplayNames)
{
    const std::pair<std::string_view, std::string_view> expected[] = {
        {"authorTitleYear", "Author \u2013 Title (Year)"},
        {"authorYearTitle", "Author Year - Title"},
        {"yearAuthorTitle", "Year - Author - Title"},
        {"citekey", "AuthorYear_ShortTitle"},
        {"authorEtAlYearTitle", "Author et al. (Year) - Title"},
    };
    const auto all = NamingTemplate::allCases();
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].rawValue(), expected[i].first);
        EXPECT_EQ(all[i].displayName(), expected[i].second);
        // fromRawValue must return the very template whose raw value it was given.
        EXPECT_EQ(NamingTemplate::fromRawValue(expected[i].first), all[i]);
    }
    EXPECT_EQ(NamingTemplate::defaultTemplate(), NamingTemplate::authorTitleYear);
    // Differs from a raw value only in its first letter's case, so the lookup is case-sensitive.
    EXPECT_EQ(NamingTemplate::fromRawValue("AuthorTitleYear"), std::nullopt);
    EXPECT_EQ(NamingTemplate::fromRawValue(""), std::nullopt);
}

// Reading a setting goes through the RawValues table for NamingTemplate::Value.
TEST(NamingTemplate, ReadsAndWritesItsRawValueInJSON)
{
    const nlohmann::json settings = parseJSON(R"({"namingTemplate":"citekey","other":"Citekey"})");
    const JSONReader reader(settings);
    EXPECT_EQ(NamingTemplate{requiredRawValue<NamingTemplate::Value>(reader, "namingTemplate")},
              NamingTemplate::citekey);
    // "Citekey" differs from "citekey" only in case, so reading it must throw rather than fall
    // back to a template.
    EXPECT_THROW(requiredRawValue<NamingTemplate::Value>(reader, "other"), JSONReadError);
}

// The overload without a template must give the authorTitleYear name; the one with a template must
// follow it.
TEST(CitationName, RendersWithTheChosenOrDefaultTemplate)
{
    const CitationName name{"Jane Smith", "Deep Learning", 2019, "pdf"};
    EXPECT_EQ(name.filename(kGenerous), "Smith \u2013 Deep Learning (2019).pdf");
    EXPECT_EQ(name.filename(NamingTemplate::citekey, kGenerous), "Smith2019_DeepLearning.pdf");
}

} // namespace
} // namespace quillbrae
