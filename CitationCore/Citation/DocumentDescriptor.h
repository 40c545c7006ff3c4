#pragma once

#include "Citation/DocumentCategory.h"
#include "Platform/UUID.h"

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace quillbrae {

class JSONReader;

// One scanned file with its fingerprint, before anything is read from it. Nothing is checked on
// construction or decoding beyond the JSON types: the scan that builds it vouches for its facts.
struct DocumentDescriptor {
    // Also the descriptor's identity in lists.
    UUID id;
    // Relative to the scanned root folder.
    std::string relativePath;
    // The file's uniform type identifier.
    std::string contentType;
    DocumentCategory category;
    std::int64_t byteCount;
    // SHA-256 of the content, 64 lower-case hexadecimal characters.
    std::string sha256;

    // Every key is required; a category that is no raw value fails as an invalid value.
    static DocumentDescriptor fromJSON(const JSONReader& reader);

    friend bool operator==(const DocumentDescriptor& lhs, const DocumentDescriptor& rhs);
};

// Every field, in field order.
void to_json(nlohmann::ordered_json& json, const DocumentDescriptor& descriptor);

} // namespace quillbrae
