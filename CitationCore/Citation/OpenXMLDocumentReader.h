#pragma once

#include "Citation/OfficeDocument.h"

#include <optional>
#include <string_view>

namespace quillbrae {

// Reads a Word document in the Office Open XML format (.docx) from the parts of its archive.
namespace OpenXMLDocumentReader {

// The main document part, where the archive keeps it.
inline constexpr std::string_view documentPartName = "word/document.xml";
// The core properties part: title and creator.
inline constexpr std::string_view corePropertiesPartName = "docProps/core.xml";

// The text of `documentPart` (paragraphs end in a line break; deleted text and field instructions
// are left out) with the title and creator of `coreProperties`, when the archive has that part.
// Throws OfficeDocumentError damaged when a part is not well-formed or declares a document type.
OfficeDocument read(std::string_view documentPart, std::optional<std::string_view> coreProperties);

} // namespace OpenXMLDocumentReader

} // namespace quillbrae
