#pragma once

#include "Platform/PDFPageLayout.h"
#include "Platform/PixPointer.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillbrae {

class PDFLibraryDocument;
class RegularFile;

// The text of one page, cut to a limit: its number counted from 1 and its text.
struct PDFPageText {
    int pageNumber = 0;
    std::string text;

    friend bool operator==(const PDFPageText&, const PDFPageText&) = default;
};

// Owns one open PDF document (poppler, through the document libraries' module) and lets one call at
// a time touch it: poppler's objects of one document are not safe to use from several threads at
// once. Page text recognition renders a
// page under the lock and recognises it after releasing it, so other calls proceed meanwhile.
class PDFDocumentReader {
public:
    // Pages are rendered for recognition at this resolution...
    static constexpr double recognitionDotsPerInch = 200.0;
    // ...unless that gives more pixels than this; then at the resolution that gives about this many.
    static constexpr std::int64_t maximumRenderedPixels = 50'000'000;

    // Null when the path is not a regular file (symbolic links are not followed) or poppler cannot
    // open it as a PDF. A locked (encrypted) document does open; see isLocked. Both opens throw
    // LibraryModuleError when the module cannot be loaded.
    static std::unique_ptr<PDFDocumentReader> open(const std::filesystem::path& file);
    // Over a file the caller holds open, for callers that read the same file for other ends as
    // well (its hash): poppler opens the very file behind the descriptor. Null when poppler cannot
    // open it as a PDF.
    static std::unique_ptr<PDFDocumentReader> open(const RegularFile& file);

    ~PDFDocumentReader();
    PDFDocumentReader(const PDFDocumentReader&) = delete;
    PDFDocumentReader& operator=(const PDFDocumentReader&) = delete;

    // True when the document is encrypted and no password unlocked it. Nothing else can be read
    // from a locked document.
    bool isLocked() const;

    int pageCount() const;

    // At most the keys "title" and "author" (when not empty), "keywords" (the document's keyword
    // text, when not empty) and "year" (of the creation date, in the Gregorian calendar and the
    // local time zone).
    std::map<std::string, std::string> attributes() const;

    // The texts of the first `firstPages` pages joined by "\n"; a page without text adds nothing.
    std::string text(std::size_t firstPages) const;

    // One entry per page of the first `maximumPages`, a page without text included, each text cut
    // to its first `maximumCharactersPerPage` user-perceived characters.
    std::vector<PDFPageText> pageTexts(std::size_t maximumPages, std::size_t maximumCharactersPerPage) const;

    // The words of one page with their positions and sizes; absent for a missing page or a locked
    // document.
    std::optional<PDFPageLayout> pageLayout(int pageIndex) const;

    // The page drawn on white in 8-bit grey at recognitionDotsPerInch, lowered to keep within
    // maximumRenderedPixels, with the resolution recorded in the image. Null for a missing page,
    // an empty or unusable media box, or a failed rendering.
    PixPointer renderPage(int pageIndex) const;

    // The recognised lines of one page (in "en-US") joined by "\n": empty when recognition finds
    // no line or fails, absent when the page cannot be rendered. Throws CancellationError when
    // stopped.
    std::optional<std::string> recognizedPageText(int pageIndex, std::stop_token stopToken) const;

    // The recognised lines of each of the first `firstPages` pages, the lines of one page joined by
    // "\n" and the pages' entries joined by "\n". A page that cannot be rendered or recognised, or
    // that has no line, adds nothing. Throws CancellationError when stopped.
    std::string recognizedText(std::size_t firstPages, std::stop_token stopToken) const;

private:
    explicit PDFDocumentReader(std::unique_ptr<PDFLibraryDocument> document);

    mutable std::mutex mutex_;
    std::unique_ptr<PDFLibraryDocument> document_;
};

} // namespace quillbrae
