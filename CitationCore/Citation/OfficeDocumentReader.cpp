/*
 * Decides by the first eight bytes whether a file is RTF or a ZIP archive and hands it to the
 * matching reader. An archive is read as Office Open XML when it holds the Word document part, and
 * as OpenDocument text when its mimetype member names text; otherwise it is refused. Every part is
 * read with maximumPartBytes as its limit, and a required part that yields nothing makes the
 * document damaged.
 */
#include "Citation/OfficeDocumentReader.h"

#include "Citation/OfficeDocumentError.h"
#include "Citation/OpenDocumentReader.h"
#include "Citation/OpenXMLDocumentReader.h"
#include "Citation/RTFReader.h"
#include "Citation/ZipArchive.h"
#include "Platform/RegularFile.h"

#include <string>
#include <string_view>

namespace quillbrae {
namespace {

constexpr std::string_view kRTFSignature = "{\\rtf";
constexpr std::string_view kZipSignature = "PK\x03\x04";
constexpr std::size_t kSignatureBytes = 8;

// Reads a part the format requires. When readMember gives nothing, the document counts as damaged.
std::string member(const ZipArchive& archive, std::string_view name, std::stop_token stopToken)
{
    std::optional<std::string> bytes =
        archive.readMember(std::string{name}, OfficeDocumentReader::maximumPartBytes, stopToken);
    if (!bytes)
        throw OfficeDocumentError(OfficeDocumentError::Kind::damaged);
    return std::move(*bytes);
}

OfficeDocument readArchive(const ZipArchive& archive, std::stop_token stopToken)
{
    const auto optionalMember = [&](std::string_view name) {
        return archive.readMember(std::string{name}, OfficeDocumentReader::maximumPartBytes, stopToken);
    };
    // Open XML is recognised by its document part alone, before any check for OpenDocument.
    if (archive.contains(std::string{OpenXMLDocumentReader::documentPartName})) {
        const std::string document = member(archive, OpenXMLDocumentReader::documentPartName, stopToken);
        const std::optional<std::string> coreProperties = optionalMember(OpenXMLDocumentReader::corePropertiesPartName);
        return OpenXMLDocumentReader::read(document, coreProperties);
    }
    // An archive without a mimetype member compares unequal here and falls through to
    // unsupportedFormat.
    if (optionalMember(OpenDocumentReader::mimeTypePartName) == OpenDocumentReader::textMimeType) {
        const std::string content = member(archive, OpenDocumentReader::contentPartName, stopToken);
        const std::optional<std::string> meta = optionalMember(OpenDocumentReader::metaPartName);
        return OpenDocumentReader::read(content, meta, OfficeDocumentReader::maximumPartBytes);
    }
    // Another kind of archive: a spreadsheet, a presentation, a plain ZIP file.
    throw OfficeDocumentError(OfficeDocumentError::Kind::unsupportedFormat);
}

} // namespace

OfficeDocument OfficeDocumentReader::read(const std::filesystem::path& path, std::stop_token stopToken)
{
    const RegularFile file = RegularFile::open(path);
    const std::string signature = file.readPrefix(kSignatureBytes, stopToken);
    if (signature.starts_with(kRTFSignature)) {
        // Reading one byte past the limit tells a file of exactly maximumRTFBytes, which is read,
        // from a longer one, which is tooLarge.
        const std::string bytes = file.readPrefix(maximumRTFBytes + 1, stopToken);
        if (bytes.size() > maximumRTFBytes)
            throw OfficeDocumentError(OfficeDocumentError::Kind::tooLarge);
        return RTFReader::read(bytes, stopToken);
    }
    if (signature.starts_with(kZipSignature))
        return readArchive(ZipArchive::open(file.descriptor()), stopToken);
    // An empty or short file has a short signature, so it also lands here.
    throw OfficeDocumentError(OfficeDocumentError::Kind::unsupportedFormat);
}

} // namespace quillbrae
