#pragma once

#include "Citation/DocumentCategory.h"
#include "FileOperations/ConsolidationItem.h"
#include "Platform/UUID.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

// Turns a document without a citation into a consolidation item, named after its extracted
// title or, failing that, after its kind, date and content hash.
namespace GeneralRenamePlanner {

ConsolidationItem item(const UUID& id, const std::string& originalName, DocumentCategory category,
                       const std::string& fileExtension, const std::string& sha256,
                       std::optional<std::chrono::system_clock::time_point> creationDate,
                       const std::optional<std::string>& extractedTitle,
                       const std::optional<std::string>& extractedAuthor);

// "document-2024-01-05-a1b2c3.pdf": the kind word, the UTC date or "undated", the hash prefix and
// the extension when there is one.
std::string fallbackName(DocumentCategory category, std::string_view fileExtension,
                         std::optional<std::chrono::system_clock::time_point> date, std::string_view sha256Prefix);

} // namespace GeneralRenamePlanner
} // namespace quillbrae
