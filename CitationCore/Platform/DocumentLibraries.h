#pragma once

#include "Platform/ImageProperties.h"
#include "Platform/OCRLine.h"
#include "Platform/PDFPageLayout.h"
#include "Platform/PixPointer.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillbrae {

// One PDF document open in poppler. Texts are poppler's UTF-8, which a damaged document can make
// invalid. Poppler's objects of one document are not safe to use from several threads at once.
class PDFLibraryDocument {
public:
    virtual ~PDFLibraryDocument() = default;

    virtual bool isLocked() const = 0;
    // Of an unlocked document.
    virtual int pageCount() const = 0;
    // At most the keys "title", "author" and "keywords" (when not empty) and "year" (of the
    // creation date, in the Gregorian calendar and the local time zone), of an unlocked document.
    virtual std::map<std::string, std::string> attributes() const = 0;
    // The page's text in reading order; empty for a page that cannot be read.
    virtual std::string pageText(int pageIndex) const = 0;
    // Absent for a page that cannot be read.
    virtual std::optional<PDFPageLayout> pageLayout(int pageIndex) const = 0;
    // The page drawn on white in 8-bit grey at `dotsPerInch`, lowered to keep within
    // `maximumPixels`, with the resolution recorded in the image. Null for an empty or unusable
    // media box or a failed rendering.
    virtual PixPointer renderPage(int pageIndex, double dotsPerInch, std::int64_t maximumPixels) const = 0;
};

// One member of a ZIP archive being inflated.
class ZipLibraryMember {
public:
    virtual ~ZipLibraryMember() = default;
    // Inflates up to `count` bytes into `bytes`: the number inflated, 0 at the end, -1 when the
    // member cannot be inflated (broken, encrypted or failing its checksum).
    virtual std::int64_t read(char* bytes, std::size_t count) = 0;
};

// A ZIP archive open in libzip, read-only.
class ZipLibraryArchive {
public:
    virtual ~ZipLibraryArchive() = default;
    virtual bool contains(const std::string& name) const = 0;
    // Null when there is no such member or it cannot be opened.
    virtual std::unique_ptr<ZipLibraryMember> openMember(const std::string& name) const = 0;
};

// What text recognition gave: the lines as the engine wrote them, in its reading order, with its
// confidence in percent.
struct RecognizedLines {
    enum class Status { recognized, engineUnavailable, recognitionFailed, cancelled };

    Status status = Status::recognized;
    std::vector<OCRLine> lines;
};

// The calls into poppler, tesseract with leptonica, libzip and exiv2. They live in a module of their
// own, loaded on first use: the libraries add about a third to the start of a program that links
// them, and most starts read no document. Nothing here throws; every failure is in the result.
class DocumentLibraries {
public:
    // The module's file, found as libraryModuleEntry finds modules.
    static constexpr char moduleFileName[] = "QuillbraeDocumentLibraries.so";

    // The module, loaded on the first call. Throws LibraryModuleError when it cannot be.
    static const DocumentLibraries& loaded();

    virtual ~DocumentLibraries() = default;

    // Null when poppler cannot open the file behind the descriptor as a PDF.
    virtual std::unique_ptr<PDFLibraryDocument> openPDF(int descriptor) const = 0;

    // Null when the file cannot be opened as a ZIP archive. The archive reads a duplicate of the
    // descriptor.
    virtual std::unique_ptr<ZipLibraryArchive> openZip(int descriptor) const = 0;

    // The properties of the image file's primary image (see ImagePropertyReader); none for a file
    // exiv2 cannot read or finds malformed.
    virtual ImageProperties readImageProperties(const std::string& path) const = 0;

    // Leptonica's images. The width and height the image file's header gives (leptonica decodes a
    // GIF or BMP image to learn them); absent for no image it knows.
    struct ImageSize {
        std::int64_t width = 0;
        std::int64_t height = 0;
    };
    virtual std::optional<ImageSize> readImageSize(const std::string& path) const = 0;
    // The first frame or page of the image file, decoded; null when it cannot be.
    virtual PixPointer readImage(const std::string& path) const = 0;
    virtual void destroyImage(Pix* image) const noexcept = 0;

    // PerceptualImageHasher's hash of the image in the file open as `descriptor`, absent for a file
    // whose header announces more than `maximumPixels` pixels (or whose decoding gives more), no
    // image leptonica decodes, or a stop requested before decoding.
    virtual std::optional<std::uint64_t> averageImageHash(int descriptor, std::uint64_t maximumPixels,
                                                          std::stop_token stopToken) const = 0;

    // Recognises the lines of the image with tesseract's models named as it names them ("eng",
    // "eng+deu"). Each thread keeps an engine of its own.
    virtual RecognizedLines recognize(const Pix& image, const std::string& models, std::stop_token stopToken) const = 0;
};

} // namespace quillbrae

// The one function the module exports.
extern "C" [[gnu::visibility("default")]] const quillbrae::DocumentLibraries* quillbraeDocumentLibraries();
