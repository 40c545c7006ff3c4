#pragma once

#include "Platform/RawValues.h"

namespace quillbrae {

// The kind of a scanned file; it decides which extractor reads the file.
enum class DocumentCategory { pdf, image, text, richDocument, web };

template <>
struct RawValues<DocumentCategory> {
    static constexpr std::array<std::string_view, 5> names{"pdf", "image", "text", "richDocument", "web"};
};

} // namespace quillbrae
