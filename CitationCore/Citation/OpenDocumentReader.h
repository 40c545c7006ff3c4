#pragma once

#include "Citation/OfficeDocument.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace quillbrae {

// Reads an OpenDocument text document (.odt) from the parts of its archive.
namespace OpenDocumentReader {

// The member that names the document's type, and the type of a text document.
inline constexpr std::string_view mimeTypePartName = "mimetype";
inline constexpr std::string_view textMimeType = "application/vnd.oasis.opendocument.text";
inline constexpr std::string_view contentPartName = "content.xml";
inline constexpr std::string_view metaPartName = "meta.xml";

// The text of the body of `contentPart` (paragraphs and headings end in a line break; annotations
// and tracked deletions are left out) with the title and initial creator (else the creator) of
// `metaPart`, when the archive has that part. Throws OfficeDocumentError damaged when a part is
// not well-formed or declares a document type, tooLarge when the text would pass `maximumTextBytes`
// (runs of spaces are written as counts, so the text can outgrow its markup).
OfficeDocument read(std::string_view contentPart, std::optional<std::string_view> metaPart,
                    std::size_t maximumTextBytes);

} // namespace OpenDocumentReader

} // namespace quillbrae
