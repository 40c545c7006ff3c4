/*
 * Wraps one opened PDF behind a mutex so that each reading method runs alone against the library
 * document. Opening goes through a regular file's descriptor, and a file that will not open gives
 * null rather than an exception. Every reading method first checks whether the document is locked
 * and then returns an empty result, and page indices are checked against the page count before the
 * library sees them. Text from the library is repaired to valid UTF-8 before it is returned.
 * Recognition renders a page under the lock and then recognises the image with the lock released.
 */
#include "Platform/PDFDocumentReader.h"

#include "Platform/Cancellation.h"
#include "Platform/DocumentLibraries.h"
#include "Platform/RegularFile.h"
#include "Platform/RegularFileError.h"
#include "Platform/Text.h"
#include "Platform/TextDecoding.h"
#include "Platform/VisionTextRecognizer.h"

#include <algorithm>

namespace quillbrae {
namespace {

// Clamps a request to the pages that exist: a negative count reads as 0, and asking a 2-page
// document for 5 pages gives 2. The result is never above pageCount, so the cast back to int
// cannot overflow even for a huge request.
int pagesToRead(int pageCount, std::size_t requested)
{
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(pageCount, 0)), requested));
}

} // namespace

std::unique_ptr<PDFDocumentReader> PDFDocumentReader::open(const std::filesystem::path& file)
{
    try {
        // RegularFile::open throws RegularFileError for a path it will not open, such as a
        // symbolic link, a pipe or a missing file. That case becomes null here, and any other
        // exception passes on.
        return open(RegularFile::open(file));
    } catch (const RegularFileError&) {
        return nullptr;
    }
}

std::unique_ptr<PDFDocumentReader> PDFDocumentReader::open(const RegularFile& file)
{
    std::unique_ptr<PDFLibraryDocument> document = DocumentLibraries::loaded().openPDF(file.descriptor());
    if (!document)
        return nullptr;
    // The constructor is private and std::make_unique cannot reach it, so the object is built with
    // new.
    return std::unique_ptr<PDFDocumentReader>(new PDFDocumentReader(std::move(document)));
}

PDFDocumentReader::PDFDocumentReader(std::unique_ptr<PDFLibraryDocument> document) : document_(std::move(document))
{
}

PDFDocumentReader::~PDFDocumentReader() = default;

bool PDFDocumentReader::isLocked() const
{
    const std::lock_guard lock{mutex_};
    return document_->isLocked();
}

int PDFDocumentReader::pageCount() const
{
    const std::lock_guard lock{mutex_};
    // Poppler has no catalogue for a locked document to count from.
    return document_->isLocked() ? 0 : document_->pageCount();
}

std::map<std::string, std::string> PDFDocumentReader::attributes() const
{
    const std::lock_guard lock{mutex_};
    std::map<std::string, std::string> attributes;
    if (document_->isLocked())
        return attributes;
    attributes = document_->attributes();
    for (auto& [key, value] : attributes)
        value = replacingInvalidUTF8(value);
    return attributes;
}

std::string PDFDocumentReader::text(std::size_t firstPages) const
{
    const std::lock_guard lock{mutex_};
    std::string joined;
    if (document_->isLocked())
        return joined;
    const int count = pagesToRead(document_->pageCount(), firstPages);
    bool first = true;
    for (int index = 0; index < count; ++index) {
        const std::string page = replacingInvalidUTF8(document_->pageText(index));
        // A page with no text is skipped, so it leaves no empty line between its neighbours.
        if (page.empty())
            continue;
        if (!first)
            joined += '\n';
        joined += page;
        first = false;
    }
    return joined;
}

std::vector<PDFPageText> PDFDocumentReader::pageTexts(std::size_t maximumPages,
                                                      std::size_t maximumCharactersPerPage) const
{
    const std::lock_guard lock{mutex_};
    std::vector<PDFPageText> pages;
    if (document_->isLocked())
        return pages;
    const int count = pagesToRead(document_->pageCount(), maximumPages);
    for (int index = 0; index < count; ++index)
        pages.push_back(PDFPageText{
            index + 1, graphemePrefix(replacingInvalidUTF8(document_->pageText(index)), maximumCharactersPerPage)});
    return pages;
}

std::optional<PDFPageLayout> PDFDocumentReader::pageLayout(int pageIndex) const
{
    const std::lock_guard lock{mutex_};
    // The index is checked under the lock before the library sees it, so a negative or
    // past-the-end index gives absent instead of reaching the library.
    if (document_->isLocked() || pageIndex < 0 || pageIndex >= document_->pageCount())
        return std::nullopt;
    std::optional<PDFPageLayout> layout = document_->pageLayout(pageIndex);
    if (layout) {
        for (PDFTextBox& box : layout->boxes) {
            box.text = replacingInvalidUTF8(box.text);
            box.fontName = replacingInvalidUTF8(box.fontName);
        }
    }
    return layout;
}

PixPointer PDFDocumentReader::renderPage(int pageIndex) const
{
    const std::lock_guard lock{mutex_};
    if (document_->isLocked() || pageIndex < 0 || pageIndex >= document_->pageCount())
        return nullptr;
    // Renders at the class's resolution and pixel cap, and the caller owns the returned image.
    return document_->renderPage(pageIndex, recognitionDotsPerInch, maximumRenderedPixels);
}

std::optional<std::string> PDFDocumentReader::recognizedPageText(int pageIndex, std::stop_token stopToken) const
{
    // renderPage takes and releases the lock itself, so the recognition below runs without holding
    // it and other calls can use the document meanwhile.
    const PixPointer image = renderPage(pageIndex);
    if (!image)
        return std::nullopt;
    return VisionTextRecognizer::recognizedText(*image, {"en-US"}, std::move(stopToken));
}

std::string PDFDocumentReader::recognizedText(std::size_t firstPages, std::stop_token stopToken) const
{
    // pageCount() takes the lock separately from each render, so other calls can interleave
    // between pages. A locked document counts 0 pages and yields "".
    const int count = pagesToRead(pageCount(), firstPages);
    std::string joined;
    for (int index = 0; index < count; ++index) {
        // Checked before each page, so a stop that was already requested throws before any page is
        // rendered. When there are no pages to read, nothing is checked.
        throwIfCancelled(stopToken);
        const std::optional<std::string> page = recognizedPageText(index, stopToken);
        // Pages that fail to render or have no recognised line are skipped, so the join gets no
        // empty line.
        if (!page || page->empty())
            continue;
        if (!joined.empty())
            joined += '\n';
        joined += *page;
    }
    return joined;
}

} // namespace quillbrae
