#pragma once

#include "Platform/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillbrae {

// One document to copy into the library, with what its name and folder are made of.
struct ConsolidationItem {
    UUID id;
    std::optional<std::string> author;
    std::optional<std::string> title;
    std::optional<std::int64_t> year;
    // The container title: journal, proceedings or book.
    std::optional<std::string> journal;
    // Without the leading "."; may be empty.
    std::string fileExtension;
    // The content hash the scan recorded; empty when the file could not be hashed.
    std::string sha256;
    // The file name, extension included, used when the item has no title.
    std::string originalName;

    friend bool operator==(const ConsolidationItem&, const ConsolidationItem&) = default;
};

} // namespace quillbrae
