#pragma once

#include "Citation/RawValues.h"

namespace quillbrae {

// The kind of a scanned file; it decides which extractor reads the file.
enum class DocumentCategory { pdf, image, text, richDocument, web };

template <>
struct RawValues<DocumentCategory> {
    static constexpr std::array<std::pair<DocumentCategory, std::string_view>, 5> table{{
        {DocumentCategory::pdf, "pdf"},
        {DocumentCategory::image, "image"},
        {DocumentCategory::text, "text"},
        {DocumentCategory::richDocument, "richDocument"},
        {DocumentCategory::web, "web"},
    }};
};

} // namespace quillbrae
