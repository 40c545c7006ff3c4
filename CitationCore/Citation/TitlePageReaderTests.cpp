/*
 * Checks TitlePageReader::read against made-up first pages. Each case lists a few lines with their
 * type size, top, weight and slant; pageOf turns them into word boxes and adds running text below
 * them. The test then compares the title and authors read back with those a reader would name. The
 * case without lines is read from a page with no boxes at all, so it has no running text either.
 */
#include "Citation/TitlePageReader.h"

#include "Citation/SpaceSeparatedWords.h"
#include "CitationPrinting.h"
#include "Platform/Text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

// One line of a made-up page: its words set at `size` points with their top `top` points below
// the page's top edge.
struct Line {
    const char* text;
    double size;
    double top;
    // Bold chooses the font name ending in "-Medi" instead of "-Regu"; the size stays the same.
    bool bold = false;
    // False marks a line set along the margin, as the stamp case uses.
    bool upright = true;
};

// Running text at 10 points fills the lower part of every made-up page, as on a first page.
PDFPageLayout pageOf(std::vector<Line> lines)
{
    // Rows start 400 points down and step 12 points, so the 30 rows run from 400 to 748 on the
    // 792-point page. That keeps them below every made-up line, whose tops are at most 300.
    for (int row = 0; row < 30; ++row)
        lines.push_back(
            {"writing with quills dominated european scribal practice for a millennium", 10, 400.0 + 12.0 * row});
    // 612 by 792 points is a US Letter page; no boxes exist until the loop adds them.
    PDFPageLayout page{.width = 612, .height = 792, .boxes = {}};
    for (const Line& line : lines) {
        double x = 72;
        const auto words = spaceSeparatedWords(line.text);
        for (std::size_t index = 0; index < words.size(); ++index) {
            // Each grapheme counts as half the type size wide: "Quill" at 18 points is 5 × 9 = 45
            // points.
            const double width = 0.5 * line.size * static_cast<double>(graphemeCount(words[index]));
            // spaceAfter is true on every word but the last of its line, so words join within a
            // line and not across lines.
            page.boxes.push_back(PDFTextBox{.text = std::string(words[index]),
                                            .left = x,
                                            .top = line.top,
                                            .right = x + width,
                                            .bottom = line.top + line.size,
                                            .fontSize = line.size,
                                            .fontName = line.bold ? "NimbusRomNo9L-Medi" : "NimbusRomNo9L-Regu",
                                            .spaceAfter = index + 1 < words.size(),
                                            .upright = line.upright});
            // A quarter of the type size separates words, so 18-point words stand 4.5 points
            // apart.
            x += width + 0.25 * line.size;
        }
    }
    return page;
}

// One expectation: a name streamed on failure, the page's lines, and the title (nullopt when none
// is expected) and authors that read must return.
struct ReadingCase {
    const char* name;
    std::vector<Line> lines;
    std::optional<std::string> title;
    std::vector<CitationAuthor> authors;
};

TEST(TitlePageReader, ReadsTheTitleAndAuthorsAReaderSees)
{
    const ReadingCase cases[] = {
        {"the largest type above the running text, then the names below it",
         {{"Quill Feathers in Flight", 18, 100, true}, {"Ada Lovelace and Jan van der Berg", 12, 130}},
         "Quill Feathers in Flight",
         {{"Lovelace", "Ada"}, {"van der Berg", "Jan"}}},
        {"a journal's banner set larger than the title",
         {{"Journal of Quill Studies", 24, 50, true},
          {"Vol. 12, No. 3, 1998", 9, 80},
          {"Quill Feathers in Flight", 17, 110, true},
          {"Ada Lovelace", 12, 140}},
         "Quill Feathers in Flight",
         {{"Lovelace", "Ada"}}},
        {"a stamp along the margin, however large",
         {{"arXiv:2103.01234v2 [cs.CL] 5 Mar 2021", 20, 300, false, false},
          {"Quill Feathers in Flight", 17, 110, true},
          {"Ada Lovelace", 12, 140}},
         "Quill Feathers in Flight",
         {{"Lovelace", "Ada"}}},
        {"a title over two lines with a word broken at the end of the first",
         {{"The Strength of Goose Feath-", 17, 100, true},
          {"ers under Load", 17, 120, true},
          {"Ada Lovelace", 12, 150}},
         "The Strength of Goose Feathers under Load",
         {{"Lovelace", "Ada"}}},
        {"a subtitle after a colon on the next line in smaller type",
         {{"Quill Feathers in Flight:", 18, 100, true},
          {"Evidence from Twelve Archives", 14, 124, true},
          {"Ada Lovelace", 12, 150}},
         "Quill Feathers in Flight: Evidence from Twelve Archives",
         {{"Lovelace", "Ada"}}},
        {"a thesis names its author after a line that says by",
         {{"Quill Feathers in Flight", 20, 100, true},
          {"A thesis submitted for the degree of Doctor of Philosophy", 12, 160},
          {"by", 12, 220},
          {"Ada Lovelace", 14, 240}},
         "Quill Feathers in Flight",
         {{"Lovelace", "Ada"}}},
        {"a group that writes as one",
         {{"Quill Feathers in Flight", 18, 100, true}, {"The Quillbrae Working Group", 14, 130}},
         "Quill Feathers in Flight",
         {{"The Quillbrae Working Group"}}},
        // What the page does not show plainly is left out.
        {"a title in bold at the size of the running text",
         {{"Quill Feathers in Flight", 10, 100, true}, {"Ada Lovelace", 10, 115}},
         std::nullopt,
         {}},
        {"names as the only large type", {{"Ada Lovelace and Jan van der Berg", 16, 100}}, std::nullopt, {}},
        {"a page without words", {}, std::nullopt, {}},
    };
    // Each case's name follows any failed expectation, so a failure points at its case while the
    // remaining cases still run.
    for (const ReadingCase& c : cases) {
        const PDFPageLayout page =
            c.lines.empty() ? PDFPageLayout{.width = 612, .height = 792, .boxes = {}} : pageOf(c.lines);
        const TitlePageReading reading = TitlePageReader::read(page);
        EXPECT_EQ(reading.title, c.title) << c.name;
        EXPECT_EQ(reading.authors, c.authors) << c.name;
    }
}

} // namespace
} // namespace quillbrae
