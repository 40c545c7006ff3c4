#pragma once

#include <string>
#include <vector>

namespace quillbrae {

// One word of a page's text layer with where it stands and how it is set. Positions are in points
// from the page's top-left corner, y growing downwards.
struct PDFTextBox {
    std::string text;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    // The size the word is set in, in points, as the page draws it (scaling included).
    double fontSize = 0;
    // The font's name without the subset prefix ("NimbusRomNo9L-Medi" of "ABCDEF+NimbusRomNo9L-Medi").
    std::string fontName;
    // Whether a space follows the word on its line.
    bool spaceAfter = false;
    // False for words turned on the page, such as a stamp along the margin.
    bool upright = true;
};

// A page's words in the reading order the PDF engine finds, with the page's size in points.
struct PDFPageLayout {
    double width = 0;
    double height = 0;
    std::vector<PDFTextBox> boxes;
};

} // namespace quillbrae
