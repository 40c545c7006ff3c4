#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae::testing {

// One page of a generated PDF. `textLines` become a text layer in Helvetica, one line each;
// `scannedLines` are drawn into a black-and-white image at 200 pixels per inch that covers the
// page, with no text layer, as a scanner would leave them.
struct PDFFixturePage {
    std::vector<std::string> textLines;
    std::vector<std::string> scannedLines;
    // Text drawn invisibly (render mode 3), as recognition layers over scans are: it is read as
    // the page's text but not drawn.
    bool textInvisible = false;
    // The media box in points.
    double width = 612;
    double height = 792;
};

// A whole document. Texts are written as PDF literal strings, so they should be printable ASCII.
struct PDFFixture {
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<std::string> keywords;
    // A PDF date such as "D:20190501120000Z".
    std::optional<std::string> creationDate;
    std::vector<PDFFixturePage> pages;
};

// Writes the document as a small, valid PDF 1.4 file (a document without pages gets an empty page tree).
void writePDF(const PDFFixture& fixture, const std::filesystem::path& destination);

// Writes an AES-256 encrypted copy that needs the user password "secret" to open, by
// `qpdf --encrypt`. Throws when qpdf is missing or fails.
void writeLockedCopy(const std::filesystem::path& source, const std::filesystem::path& destination);

} // namespace quillbrae::testing
