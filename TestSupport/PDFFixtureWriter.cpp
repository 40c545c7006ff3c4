/*
 * Builds small PDF 1.4 files as text. writePDF reserves numbers for the catalog, page tree, font
 * and info objects first. It then gives each page a page object and a content stream, plus an
 * image object for scanned lines. PDFBuilder appends each object while noting its byte offset, and
 * finish() writes the cross-reference table and trailer from those offsets, so every reserved
 * number must be written before finish(). Scanned lines are rendered through leptonica into 1-bit
 * images. writeLockedCopy runs qpdf to produce an encrypted copy.
 */
#include "PDFFixtureWriter.h"

#include "ExternalProgram.h"
#include "TemporaryDirectory.h"
#include "TextImage.h"

#include <leptonica/allheaders.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace quillbrae::testing {
namespace {

// Pixels per inch of scanned images, used to turn page sizes in points into pixels.
constexpr double kScanDotsPerInch = 200;

// Escapes the three characters that are special inside a PDF literal string, so a(b) becomes
// (a\(b\)).
std::string literal(std::string_view text)
{
    std::string escaped = "(";
    for (const char character : text) {
        if (character == '(' || character == ')' || character == '\\')
            escaped += '\\';
        escaped += character;
    }
    return escaped + ")";
}

// to_string gives six decimals. Trailing zeros and then a bare dot are trimmed, so 612.0 gives
// "612" and 720.5 gives "720.5".
std::string number(double value)
{
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// The lines drawn by drawTextImage, rows packed into bytes from the left as PDF reads them.
std::string scannedImage(const std::vector<std::string>& lines, int width, int height)
{
    const PixPointer full = drawTextImage(lines, width, height);
    // Leptonica keeps pixels in 32-bit words in host order. The swapped copy puts each row's bytes
    // left to right, as PDF reads them.
    const PixPointer bytesInOrder{pixEndianByteSwapNew(full.get())};
    // A row needs ceil(width/8) bytes, while leptonica pads rows to whole words. For 1700 pixels
    // that is 213 bytes out of 54 words (216 bytes), so the padding is skipped.
    const auto rowBytes = static_cast<std::size_t>((pixGetWidth(full.get()) + 7) / 8);
    const auto wordsPerLine = static_cast<std::size_t>(pixGetWpl(bytesInOrder.get()));
    const auto* data = reinterpret_cast<const char*>(pixGetData(bytesInOrder.get()));
    std::string image;
    for (int row = 0; row < pixGetHeight(full.get()); ++row)
        image.append(data + static_cast<std::size_t>(row) * wordsPerLine * 4, rowBytes);
    return image;
}

class PDFBuilder {
public:
    // Objects may be written in any order. offsets_ grows to the highest number, and a number not
    // yet written keeps offset 0.
    void object(int number, const std::string& body)
    {
        if (offsets_.size() < static_cast<std::size_t>(number))
            offsets_.resize(static_cast<std::size_t>(number), 0);
        // The offset is taken before appending, so it points at the "N 0 obj" line.
        offsets_[static_cast<std::size_t>(number) - 1] = bytes_.size();
        bytes_ += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }

    void stream(int number, const std::string& dictionary, const std::string& content)
    {
        // /Length counts only the content bytes, not the newline before endstream.
        object(number,
               "<< " + dictionary + " /Length " + std::to_string(content.size()) + " >>\nstream\n" + content
                   + "\nendstream");
    }

    std::string finish(int root, int info)
    {
        // startxref must point at the xref keyword, so its offset is taken before the table is
        // written.
        const std::size_t xref = bytes_.size();
        // Entry 0 is the free head that the table starts with, and Size counts it: eight objects
        // give Size 9.
        bytes_ += "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
        for (const std::size_t offset : offsets_) {
            const std::string digits = std::to_string(offset);
            // Each entry is a ten-digit offset, a five-digit generation and "n", ending in space
            // and newline: 20 bytes.
            bytes_ += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
        }
        bytes_ +=
            "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " + std::to_string(root) + " 0 R";
        // An info number of 0 or less leaves /Info out of the trailer.
        if (info > 0)
            bytes_ += " /Info " + std::to_string(info) + " 0 R";
        bytes_ += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        // Moves the bytes out, leaving the builder empty, so finish() is meant to be called once.
        return std::move(bytes_);
    }

private:
    std::string bytes_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets_;
};

} // namespace

void writePDF(const PDFFixture& fixture, const std::filesystem::path& destination)
{
    PDFBuilder pdf;
    // The fixed objects take 1 to 4. A text-only first page is then object 5 with contents 6, and
    // a scanned page's image comes after its contents.
    int next = 1;
    const int catalog = next++;
    const int pages = next++;
    const int font = next++;
    const int info = next++;

    std::string kids;
    for (const PDFFixturePage& page : fixture.pages) {
        const int pageObject = next++;
        const int contentObject = next++;
        kids += std::to_string(pageObject) + " 0 R ";

        std::string content;
        std::string resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
        if (!page.scannedLines.empty()) {
            const int imageObject = next++;
            // Points are 1/72 inch, so a 612 by 792 page at 200 dpi becomes a 1700 by 2200 image.
            const int width = static_cast<int>(std::lround(page.width / 72 * kScanDotsPerInch));
            const int height = static_cast<int>(std::lround(page.height / 72 * kScanDotsPerInch));
            // /Decode [1 0] inverts the 1-bit samples, so set bits from the rendering print as
            // black.
            pdf.stream(imageObject,
                       "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height "
                           + std::to_string(height) + " /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]",
                       scannedImage(page.scannedLines, width, height));
            resources += " /XObject << /Scan " + std::to_string(imageObject) + " 0 R >>";
            // The cm matrix scales the unit-square image to the whole page before it is drawn.
            content += "q " + number(page.width) + " 0 0 " + number(page.height) + " 0 0 cm /Scan Do Q\n";
        }
        if (!page.textLines.empty()) {
            // Helvetica at 12 points with 16-point leading, which T* uses to step to the next
            // line.
            content += "BT /F1 12 Tf 16 TL ";
            // Render mode 3 paints nothing but leaves the text extractable.
            if (page.textInvisible)
                content += "3 Tr ";
            // The first baseline starts one inch from the left and one inch below the top.
            content += "72 " + number(page.height - 72) + " Td\n";
            for (const std::string& line : page.textLines)
                content += literal(line) + " Tj T*\n";
            content += "ET\n";
        }
        // Every page gets a content stream, which is empty when the page has neither scan nor
        // text.
        pdf.stream(contentObject, "", content);
        pdf.object(pageObject,
                   "<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [0 0 " + number(page.width) + " "
                       + number(page.height) + "] /Resources << " + resources + " >> /Contents "
                       + std::to_string(contentObject) + " 0 R >>");
    }

    // Written after the pages; their numbers were reserved up front so the pages could refer to
    // them.
    pdf.object(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
    // With no pages, Kids is empty and Count is 0.
    pdf.object(pages, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(fixture.pages.size()) + " >>");
    pdf.object(font, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    // Only the fields that are set are written; with none, the dictionary is "<< >>".
    std::string infoEntries;
    if (fixture.title)
        infoEntries += " /Title " + literal(*fixture.title);
    if (fixture.author)
        infoEntries += " /Author " + literal(*fixture.author);
    if (fixture.keywords)
        infoEntries += " /Keywords " + literal(*fixture.keywords);
    if (fixture.creationDate)
        infoEntries += " /CreationDate " + literal(*fixture.creationDate);
    pdf.object(info, "<<" + infoEntries + " >>");
    writeFile(destination, pdf.finish(catalog, info));
}

void writeLockedCopy(const std::filesystem::path& source, const std::filesystem::path& destination)
{
    // Checked first, so a missing qpdf gives a clear message instead of a bare failure status.
    if (!findProgram("qpdf"))
        throw std::runtime_error("qpdf is not installed (scripts/install-deps installs it)");
    // User password "secret", owner password "owner-secret", a 256-bit key; "--" ends the
    // encryption options.
    const int status =
        runProgram({"qpdf", "--encrypt", "secret", "owner-secret", "256", "--", source.string(), destination.string()});
    if (status != 0)
        throw std::runtime_error("qpdf --encrypt failed with status " + std::to_string(status));
}

} // namespace quillbrae::testing
