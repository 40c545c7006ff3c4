#include "Citation/PageLine.h"

#include "Platform/Text.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quillbrae {
namespace {

struct StyledBox {
    const PDFTextBox* box;
    bool bold;
    bool italic;
};

bool fontNameHas(const std::string& fontName, std::initializer_list<std::string_view> parts)
{
    const std::string name = lowercased(fontName);
    return std::ranges::any_of(parts, [&](std::string_view part) { return name.find(part) != std::string::npos; });
}

bool isBoldFont(const std::string& fontName)
{
    return fontNameHas(fontName, {"bold", "medi", "semibold", "demi", "black", "heavy", "cmbx", "-bd"});
}

bool isItalicFont(const std::string& fontName)
{
    return fontNameHas(fontName, {"ital", "oblique", "-it", "cmti", "slant"});
}

// Enough to weigh styles by how much text they set; cheaper than counting graphemes.
std::size_t letterCount(std::string_view text)
{
    return static_cast<std::size_t>(std::ranges::count_if(text, [](char byte) { return (byte & 0xC0) != 0x80; }));
}

double height(const PDFTextBox& box)
{
    return box.bottom - box.top;
}

// Whether a word stands on the same baseline as a line: most of the lower of the two overlaps
// the other, which keeps raised marks and letters of another script with their line.
bool sharesBaseline(double top, double bottom, const PDFTextBox& box)
{
    const double overlap = std::min(bottom, box.bottom) - std::max(top, box.top);
    const double smaller = std::min(bottom - top, height(box));
    return smaller > 0 && overlap >= 0.5 * smaller;
}

// The style most of the letters of the words are set in.
void takeDominantStyle(PageLine& line, const std::vector<StyledBox>& boxes)
{
    std::map<std::tuple<double, bool, bool>, std::size_t> letters;
    for (const StyledBox& styled : boxes) {
        const double size = std::round(styled.box->fontSize * 10) / 10;
        letters[{size, styled.bold, styled.italic}] += letterCount(styled.box->text);
    }
    const auto most = std::ranges::max_element(letters, {}, [](const auto& entry) { return entry.second; });
    std::tie(line.fontSize, line.bold, line.italic) = most->first;
}

PageLine makeLine(std::vector<StyledBox> boxes)
{
    std::ranges::sort(boxes, {}, [](const StyledBox& styled) { return styled.box->left; });
    PageLine line;
    takeDominantStyle(line, boxes);
    // The line's extent is that of the words in its own size, so that raised marks do not widen it.
    line.top = 1e300;
    line.bottom = -1e300;
    for (const StyledBox& styled : boxes) {
        if (styled.box->fontSize >= 0.9 * line.fontSize) {
            line.top = std::min(line.top, styled.box->top);
            line.bottom = std::max(line.bottom, styled.box->bottom);
        }
    }
    for (const StyledBox& styled : boxes) {
        const PDFTextBox& box = *styled.box;
        const bool smaller = box.fontSize <= 0.8 * line.fontSize;
        const bool raised = box.bottom < line.bottom - 0.12 * line.fontSize;
        // Accents a font draws over a letter come out as combining marks; one form keeps names and
        // titles comparable.
        line.words.push_back(PageWord{.text = normalizedNFC(box.text),
                                      .left = box.left,
                                      .right = box.right,
                                      .fontSize = box.fontSize,
                                      .spaceAfter = box.spaceAfter,
                                      .superscript = smaller && raised});
    }
    return line;
}

} // namespace

std::string PageLine::text() const
{
    std::string joined;
    for (std::size_t index = 0; index < words.size(); ++index) {
        const PageWord& word = words[index];
        if (word.superscript)
            continue;
        if (!joined.empty() && joined.back() != ' ') {
            const PageWord& before = words[index - 1];
            // A gap wider than a space also separates words the engine did not mark so.
            if (before.spaceAfter || word.left - before.right > 0.2 * fontSize)
                joined += ' ';
        }
        joined += word.text;
    }
    return trimmedWhitespace(joined);
}

double PageLine::left() const
{
    return words.empty() ? 0 : words.front().left;
}

double PageLine::right() const
{
    return words.empty() ? 0 : words.back().right;
}

namespace {

// Runs of words in the engine's reading order that stand on one baseline, each word with the
// style its font's name tells. Words turned on the page are left out unless asked for.
std::vector<std::vector<StyledBox>> runsOf(const PDFPageLayout& page, bool withTurnedWords)
{
    std::vector<std::vector<StyledBox>> runs;
    double top = 0;
    double bottom = 0;
    double lastLeft = 0;
    bool lastUpright = true;
    for (const PDFTextBox& box : page.boxes) {
        if ((!box.upright && !withTurnedWords) || height(box) <= 0 || trimmedWhitespaceAndNewlines(box.text).empty())
            continue;
        const StyledBox styled{&box, isBoldFont(box.fontName), isItalicFont(box.fontName)};
        if (!runs.empty() && box.upright && lastUpright && box.left >= lastLeft && sharesBaseline(top, bottom, box)) {
            runs.back().push_back(styled);
            top = std::min(top, box.top);
            bottom = std::max(bottom, box.bottom);
        } else if (!runs.empty() && !box.upright && !lastUpright) {
            runs.back().push_back(styled);
        } else {
            runs.push_back({styled});
            top = box.top;
            bottom = box.bottom;
        }
        lastLeft = box.left;
        lastUpright = box.upright;
    }
    return runs;
}

} // namespace

std::string PageLines::readingText(const PDFPageLayout& page)
{
    std::string text;
    for (const auto& run : runsOf(page, true)) {
        if (!text.empty())
            text += '\n';
        for (std::size_t index = 0; index < run.size(); ++index) {
            const PDFTextBox& box = *run[index].box;
            text += box.text;
            // Words set apart on one baseline, as a running head's left and right parts, are
            // separate words even where the engine marks no space.
            const bool apart = index + 1 < run.size() && run[index + 1].box->left - box.right > 0.1 * box.fontSize;
            if (box.spaceAfter || apart)
                text += ' ';
        }
        while (text.ends_with(' '))
            text.pop_back();
    }
    return text;
}

std::vector<PageLine> PageLines::build(const PDFPageLayout& page)
{
    const std::vector<std::vector<StyledBox>> runs = runsOf(page, false);

    std::vector<PageLine> pieces;
    for (const auto& run : runs)
        pieces.push_back(makeLine(run));
    std::ranges::stable_sort(pieces, {}, &PageLine::top);

    // Pieces of one baseline in one style, such as the names of a row of authors set side by side,
    // become one line. Sizes may differ a little: letters of another script are often set in a
    // font of their own at another nominal size.
    std::vector<PageLine> lines;
    for (PageLine& piece : pieces) {
        auto same = std::ranges::find_if(lines, [&](const PageLine& line) {
            const double overlap = std::min(line.bottom, piece.bottom) - std::max(line.top, piece.top);
            const bool apart = piece.left() >= line.right() || piece.right() <= line.left();
            const double ratio = std::max(line.fontSize, piece.fontSize) / std::min(line.fontSize, piece.fontSize);
            return apart && ratio <= 1.25 && line.bold == piece.bold && line.italic == piece.italic
                && overlap >= 0.7 * std::min(line.bottom - line.top, piece.bottom - piece.top);
        });
        if (same == lines.end()) {
            lines.push_back(std::move(piece));
            continue;
        }
        // The style of the piece with more letters becomes the line's.
        if (letterCount(piece.text()) > letterCount(same->text())) {
            same->fontSize = piece.fontSize;
            same->bold = piece.bold;
            same->italic = piece.italic;
        }
        same->words.insert(same->words.end(), piece.words.begin(), piece.words.end());
        std::ranges::stable_sort(same->words, {}, &PageWord::left);
        same->top = std::min(same->top, piece.top);
        same->bottom = std::max(same->bottom, piece.bottom);
    }
    std::ranges::stable_sort(lines, {}, &PageLine::top);
    return lines;
}

double PageLines::bodySize(const std::vector<PageLine>& lines)
{
    std::map<double, std::size_t> letters;
    for (const PageLine& line : lines) {
        for (const PageWord& word : line.words)
            letters[line.fontSize] += letterCount(word.text);
    }
    const auto most = [](const auto& counts) {
        return std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; })->first;
    };
    if (letters.empty())
        return 0;
    const double body = most(letters);
    // A title page has hardly any running text, and its largest type may hold the most letters:
    // then the type below it stands for the running text.
    if (body < letters.rbegin()->first || letters.size() == 1)
        return body;
    letters.erase(std::prev(letters.end()));
    return most(letters);
}

} // namespace quillbrae
