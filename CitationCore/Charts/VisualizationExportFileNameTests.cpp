/*
 * Checks the proposed file names against fixed titles, the 120-byte cut and the character rule,
 * and checks that the longest name still leaves room for its partial file.
 */
#include "Charts/VisualizationExportFileName.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace quillbrae {
namespace {

using Format = VisualizationExportFormat;

// A 64-character hash, of which only the first 8 characters appear in any name.
const std::string kHash = "3fa9b2c1d0e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a0";

struct NameCase {
    std::string title;
    std::string hash;
    Format format;
    std::string name;
};

// Leading dots are dropped, so "..hidden" does not give a hidden file; the emoji is a separator,
// and "ß" survives because it has no diacritic to fold.
const NameCase kNameCases[] = {
    {"Caf\u00e9 Ol\u00e9!", kHash, Format::png, "cafe-ole-3fa9b2c1.png"},
    {"?!...", kHash, Format::png, "visualization-3fa9b2c1.png"},
    {"", kHash, Format::svg, "visualization-3fa9b2c1.svg"},
    {"Upper Hash", "3FA9B2C1D0", Format::pdf, "upper-hash-3fa9b2c1.pdf"},
    {"  --Spaced   out--  ", kHash, Format::html, "spaced-out-3fa9b2c1.html"},
    {"a/b\\c:d*e", kHash, Format::svg, "a-b-c-d-e-3fa9b2c1.svg"},
    {"Stra\u00dfe \u00fcber M\u00fcnchen", kHash, Format::svg, "stra\u00dfe-uber-munchen-3fa9b2c1.svg"},
    {"\u6570\u636e \u53ef\u89c6\u5316", kHash, Format::svg, "\u6570\u636e-\u53ef\u89c6\u5316-3fa9b2c1.svg"},
    {"Growth \U0001F4C8 2024", kHash, Format::png, "growth-2024-3fa9b2c1.png"},
    {"..hidden", kHash, Format::svg, "hidden-3fa9b2c1.svg"},
};

// The title is printed on failure so the failing case is easy to find.
TEST(ExportFileName, SlugsTheTitleBesideTheHash)
{
    for (const NameCase& c : kNameCases)
        EXPECT_EQ(VisualizationExportService::defaultFileName(c.title, c.hash, c.format), c.name) << c.title;
}

// Titles longer than the cap are cut to at most 120 bytes without splitting a character; "É" folds
// to "e", a single byte, so 200 of them give 120.
TEST(ExportFileName, CapsTheSlugAtWholeCharacters)
{
    const struct {
        const char* name;
        std::string title;
        std::string slug;
    } cases[] = {
        {"letters beyond the cap", std::string(500, 'a'), std::string(120, 'a')},
        {"folded letters",
         [] {
             std::string title;
             for (int i = 0; i < 200; ++i)
                 title += "\u00c9";
             return title;
         }(),
         std::string(120, 'e')},
        // Three bytes a character: 40 of them fill 120 bytes.
        {"ideographs",
         [] {
             std::string title;
             for (int i = 0; i < 100; ++i)
                 title += "\u6570";
             return title;
         }(),
         [] {
             std::string slug;
             for (int i = 0; i < 40; ++i)
                 slug += "\u6570";
             return slug;
         }()},
        // A cut right after a separator leaves no hyphen at the end.
        {"a hyphen at the cut", std::string(119, 'a') + " bc", std::string(119, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = VisualizationExportService::defaultFileName(c.title, kHash, Format::html);
        EXPECT_EQ(name, c.slug + "-3fa9b2c1.html");
        // The safe write's hidden partial file beside it must still be a legal name.
        const std::string partial = "." + name + ".00000000-0000-0000-0000-000000000000.partial";
        // The longest name is 120 + 9 + 5 = 134 bytes; adding a dot, another dot, 36 UUID
        // characters and ".partial" gives 180, below NAME_MAX.
        EXPECT_LE(partial.size(), static_cast<std::size_t>(NAME_MAX));
    }
}

// A combining accent (U+0301) and an Arabic-Indic digit (U+0663) are kept; hyphen, underscore,
// dot, slash, space and emoji all become "-".
TEST(ExportFileName, KeepsLettersMarksAndDigits)
{
    const struct {
        char32_t character;
        char32_t slug;
    } cases[] = {
        {U'a', U'a'},           {U'Z', U'Z'},           {U'7', U'7'},           {U'\u00e9', U'\u00e9'},
        {U'\u0301', U'\u0301'}, {U'\u0663', U'\u0663'}, {U'\u6570', U'\u6570'}, {U' ', U'-'},
        {U'-', U'-'},           {U'_', U'-'},           {U'.', U'-'},           {U'/', U'-'},
        {U'\U0001F4C8', U'-'},
    };
    // The code point is printed as a number, since char32_t does not stream as text.
    for (const auto& c : cases)
        EXPECT_EQ(VisualizationExportService::slugCharacter(c.character), c.slug)
            << static_cast<std::uint32_t>(c.character);
}

} // namespace
} // namespace quillbrae
