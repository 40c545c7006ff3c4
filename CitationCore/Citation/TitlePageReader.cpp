#include "Citation/TitlePageReader.h"

#include "Citation/AuthorLine.h"
#include "Citation/PageLine.h"

#include "Platform/ICUSupport.h"
#include "Platform/Text.h"
#include "Platform/TextPattern.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

namespace quillbrae {
namespace {

// How much larger than the running text a title is set at the least.
constexpr double kTitleScale = 1.1;
// Titles stand in the upper part of a page.
constexpr double kTitleRegion = 0.7;
// Authors stand within this share of the page's height below the title.
constexpr double kAuthorRegion = 0.45;
constexpr std::size_t kMostTitleLines = 4;

// Lines set alike and close together: one heading over several lines, one paragraph.
struct Block {
    std::size_t first = 0;
    std::size_t last = 0;
    double size = 0;
    double top = 0;
    bool bold = false;
    bool italic = false;
    std::string text;

    std::size_t lineCount() const { return last - first + 1; }
};

// Words broken at a line's end are joined: "Feath-" and "ers" make "Feathers", while "Self-" and
// "Supervised" keep their hyphen.
void appendLine(std::string& joined, const std::string& line)
{
    if (line.empty())
        return;
    if (joined.empty()) {
        joined = line;
        return;
    }
    if (joined.back() == '-' && joined.size() >= 2 && joined[joined.size() - 2] != ' ') {
        std::size_t index = 0;
        if (u_islower(static_cast<UChar32>(icusupport::nextCodePoint(line, index))) != 0)
            joined.pop_back();
        joined += line;
        return;
    }
    joined += ' ';
    joined += line;
}

std::vector<Block> blocksOf(const std::vector<PageLine>& lines)
{
    std::vector<Block> blocks;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const PageLine& line = lines[index];
        if (!blocks.empty()) {
            Block& open = blocks.back();
            const PageLine& above = lines[open.last];
            const bool sameStyle = std::abs(above.fontSize - line.fontSize) <= std::max(0.3, 0.02 * line.fontSize)
                && above.bold == line.bold && above.italic == line.italic;
            if (sameStyle && line.top - above.bottom <= 0.8 * line.fontSize && line.top >= above.top) {
                open.last = index;
                appendLine(open.text, line.text());
                continue;
            }
        }
        blocks.push_back(Block{.first = index,
                               .last = index,
                               .size = line.fontSize,
                               .top = line.top,
                               .bold = line.bold,
                               .italic = line.italic,
                               .text = line.text()});
    }
    return blocks;
}

// Lines that label a page rather than title it.
bool isLabel(std::string_view text)
{
    static const TextPattern label(
        "^(?:preprint|draft|accepted manuscript|author manuscript|under review|to appear|submitted to|"
        "contents lists available|journal homepage|technical report|open access|this is the)\\b|"
        "^(?:original (?:paper|article|research)|research (?:article|paper)|review(?: article)?|regular article|"
        "letter|article|short communication|brief report|editorial|commentary|perspective|case report|"
        "introduction|background|references|acknowledge?ments?)\\W*$|"
        // A numbered section's heading.
        "^\\d+(?:\\.\\d+)*\\.?\\s+\\p{L}",
        {.caseInsensitive = true});
    return label.firstMatch(text).has_value();
}

// A journal's, proceedings' or repository's name, as banners print it.
bool looksLikeVenue(std::string_view text)
{
    static const TextPattern venue(
        "^(?:the\\s+)?(?:international\\s+|european\\s+|american\\s+)?(?:journal|transactions|proceedings|annals|"
        "archives|bulletin|quarterly|acta|letters|reviews?|magazine|communications|advances\\s+in|frontiers\\s+in|"
        "physical\\s+review)\\b|\\b(?:journal|transactions|proceedings|quarterly|letters|review|reviews|bulletin|"
        "magazine|annals|archives|repository)\\W*$",
        {.caseInsensitive = true});
    return venue.firstMatch(text).has_value();
}

// Addresses, identifiers, numbers and notices that a title does not carry.
bool hasNoise(std::string_view text)
{
    static const TextPattern noise("@|https?:|www\\.|\\bdoi\\b|\\bissn\\b|\u00A9|\\(c\\)", {.caseInsensitive = true});
    if (noise.firstMatch(text))
        return true;
    const auto digits = std::ranges::count_if(text, [](char c) { return c >= '0' && c <= '9'; });
    return digits * 5 > static_cast<std::ptrdiff_t>(text.size());
}

// Headings and openings after which no author is named any more; "article info" may be set with
// its letters spaced out.
bool endsTheHead(std::string_view text)
{
    static const TextPattern end("^(?:abstract|summary|keywords|key\\s*words|article\\s+info|a r t i c l e\\s+i n f o|"
                                 "introduction|1\\.?\\s+introduction|contents|index\\s+terms)\\b",
                                 {.caseInsensitive = true});
    return end.firstMatch(text).has_value();
}

bool isNameList(const std::vector<PageLine>& lines, const Block& block)
{
    for (std::size_t index = block.first; index <= block.last; ++index) {
        if (!AuthorLine::people(lines[index]))
            return false;
    }
    return true;
}

std::size_t wordCount(std::string_view text)
{
    std::size_t count = 0;
    bool inWord = false;
    for (const char c : text) {
        const bool space = c == ' ';
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

// The block that holds the title, if the page shows one plainly.
std::optional<std::size_t> titleBlock(const std::vector<Block>& blocks, const std::vector<PageLine>& lines,
                                      double bodySize, double pageHeight)
{
    std::vector<std::size_t> candidates;
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const Block& block = blocks[index];
        const std::size_t words = wordCount(block.text);
        if (block.top > kTitleRegion * pageHeight || block.size < kTitleScale * bodySize
            || block.lineCount() > kMostTitleLines || words < 2 || words > 45 || hasNoise(block.text)
            || isLabel(block.text))
            continue;
        candidates.push_back(index);
    }
    // A list of names set large is the authors' line of a page whose title is elsewhere or missing.
    std::erase_if(candidates, [&](std::size_t index) { return isNameList(lines, blocks[index]); });
    if (candidates.empty())
        return std::nullopt;
    // A banner with the journal's name above the title is no title, however large it is set.
    const std::size_t topmost =
        *std::ranges::min_element(candidates, {}, [&](std::size_t index) { return blocks[index].top; });
    if (candidates.size() > 1 && looksLikeVenue(blocks[topmost].text))
        std::erase(candidates, topmost);
    // The largest type wins, to half a point; of equal sizes the higher one.
    return *std::ranges::min_element(candidates, [&](std::size_t lhs, std::size_t rhs) {
        const double left = std::round(blocks[lhs].size * 2);
        const double right = std::round(blocks[rhs].size * 2);
        if (left != right)
            return left > right;
        return blocks[lhs].top < blocks[rhs].top;
    });
}

std::vector<CitationAuthor> namesIn(const std::vector<PageLine>& lines, const Block& block);

// A subtitle set below the title in smaller type: after a title ending in a colon, in italics, or
// standing between the title and the authors' names.
std::optional<std::size_t> subtitleBlock(const std::vector<Block>& blocks, const std::vector<PageLine>& lines,
                                         std::size_t title)
{
    if (title + 1 >= blocks.size())
        return std::nullopt;
    const Block& above = blocks[title];
    const Block& next = blocks[title + 1];
    const bool close = next.top - lines[above.last].bottom <= 2.5 * above.size;
    // Title pages of books carry little running text to measure against; the title itself serves.
    const bool smaller = next.size < 0.95 * above.size && next.size >= 0.4 * above.size;
    const bool plain = next.lineCount() <= 2 && !hasNoise(next.text) && !isLabel(next.text) && !isNameList(lines, next)
        && !AuthorLine::namesAffiliation(next.text);
    if (!close || !smaller || !plain)
        return std::nullopt;
    if (above.text.ends_with(':') || next.italic)
        return title + 1;
    if (title + 2 < blocks.size() && !namesIn(lines, blocks[title + 2]).empty())
        return title + 1;
    return std::nullopt;
}

PageLine withoutLeadingBy(PageLine line)
{
    const auto first = std::ranges::find_if(line.words, [](const PageWord& word) { return !word.superscript; });
    if (first != line.words.end() && lowercased(first->text) == "by")
        line.words.erase(first);
    return line;
}

// The lines of a block as one line, so that a name broken over two lines is read whole.
PageLine joinedLines(const std::vector<PageLine>& lines, const Block& block)
{
    PageLine joined = lines[block.first];
    for (std::size_t index = block.first + 1; index <= block.last; ++index)
        joined.words.insert(joined.words.end(), lines[index].words.begin(), lines[index].words.end());
    joined.bottom = lines[block.last].bottom;
    return joined;
}

// The names of a block: each line's when every line is a list of names by itself (one author a
// line, as on a book's title page); else all its lines read as one list broken over lines; else
// those of its lines that are lists of names, as in a grid of authors with their affiliations
// under each row.
std::vector<CitationAuthor> namesIn(const std::vector<PageLine>& lines, const Block& block)
{
    std::vector<CitationAuthor> names;
    bool everyLine = true;
    for (std::size_t index = block.first; index <= block.last; ++index) {
        if (auto people = AuthorLine::people(withoutLeadingBy(lines[index])))
            names.insert(names.end(), people->begin(), people->end());
        else
            everyLine = false;
    }
    if (everyLine || block.lineCount() == 1)
        return names;
    if (auto people = AuthorLine::people(withoutLeadingBy(joinedLines(lines, block))))
        return std::move(*people);
    return names;
}

std::vector<CitationAuthor> authorsBelow(const std::vector<Block>& blocks, const std::vector<PageLine>& lines,
                                         std::size_t title, std::size_t start, double bodySize, double pageHeight)
{
    const double titleBottom = lines[blocks[start - 1].last].bottom;
    std::vector<CitationAuthor> authors;
    const Block* style = nullptr;
    bool afterBy = false;
    for (std::size_t index = start; index < blocks.size(); ++index) {
        const Block& block = blocks[index];
        if (endsTheHead(block.text))
            break;
        if (block.top > titleBottom + kAuthorRegion * pageHeight && !afterBy)
            break;
        if (lowercased(block.text) == "by") {
            afterBy = true;
            continue;
        }
        // Running text below the head: the authors, if any, came before it.
        if (std::abs(block.size - bodySize) < 0.3 && graphemeCount(block.text) > 200)
            break;
        if (block.size >= 0.95 * blocks[title].size)
            continue;
        // Once the first names set the style, names in other styles are affiliations' contacts,
        // footnotes or a publisher's line.
        if (style
            && (std::abs(style->size - block.size) > 0.3 || style->bold != block.bold || style->italic != block.italic))
            continue;
        std::vector<CitationAuthor> names = namesIn(lines, block);
        if (names.empty())
            continue;
        style = style ? style : &block;
        authors.insert(authors.end(), names.begin(), names.end());
        afterBy = false;
    }
    return authors;
}

std::optional<std::string> corporateAuthorBelow(const std::vector<Block>& blocks, const std::vector<PageLine>& lines,
                                                std::size_t start)
{
    for (std::size_t index = start; index < std::min(blocks.size(), start + 3); ++index) {
        if (endsTheHead(blocks[index].text))
            break;
        if (auto name = AuthorLine::corporateName(joinedLines(lines, blocks[index])))
            return name;
    }
    return std::nullopt;
}

} // namespace

TitlePageReading TitlePageReader::read(const PDFPageLayout& page)
{
    const std::vector<PageLine> lines = PageLines::build(page);
    if (lines.empty())
        return {};
    const double bodySize = PageLines::bodySize(lines);
    const std::vector<Block> blocks = blocksOf(lines);
    const std::optional<std::size_t> title = titleBlock(blocks, lines, bodySize, page.height);
    if (!title)
        return {};

    TitlePageReading reading;
    std::string text = blocks[*title].text;
    std::size_t lastTitleBlock = *title;
    if (const auto subtitle = subtitleBlock(blocks, lines, *title)) {
        if (!text.ends_with(':'))
            text += ':';
        appendLine(text, blocks[*subtitle].text);
        lastTitleBlock = *subtitle;
    }
    reading.title = trimmedWhitespaceAndNewlines(text);
    reading.authors = authorsBelow(blocks, lines, *title, lastTitleBlock + 1, bodySize, page.height);
    if (reading.authors.empty()) {
        if (auto group = corporateAuthorBelow(blocks, lines, lastTitleBlock + 1))
            reading.authors.emplace_back(std::move(*group));
    }
    return reading;
}

} // namespace quillbrae
