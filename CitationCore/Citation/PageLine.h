#pragma once

#include "Platform/PDFPageLayout.h"

#include <string>
#include <vector>

namespace quillbrae {

// One word of a page line as a reader of title pages weighs it.
struct PageWord {
    std::string text;
    double left = 0;
    double right = 0;
    double fontSize = 0;
    bool spaceAfter = false;
    // Set smaller and raised above its line: an affiliation mark, a footnote star, an ORCID sign.
    bool superscript = false;
};

// The words that stand on one baseline of a page, left to right, with the style most of its
// letters are set in. Words of separate columns that share a baseline in the same style form one
// line; the wide gap between them stays in their positions.
struct PageLine {
    std::vector<PageWord> words;
    double top = 0;
    double bottom = 0;
    double fontSize = 0;
    bool bold = false;
    bool italic = false;

    // The words joined as the page spaces them, superscripts left out.
    std::string text() const;
    double left() const;
    double right() const;
};

namespace PageLines {

// The upright lines of a page from top to bottom; words turned on the page (margin stamps) are
// left out.
std::vector<PageLine> build(const PDFPageLayout& page);

// The size most of the page's letters are set in: its running text.
double bodySize(const std::vector<PageLine>& lines);

// The page's text in the engine's reading order, a line break between runs of words on one
// baseline, margin stamps included: what a reader of the page's text would get, without asking
// the engine for the text a second time.
std::string readingText(const PDFPageLayout& page);

} // namespace PageLines

} // namespace quillbrae
