#pragma once

#include "Platform/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillbrae {

// One document to rename in place, with the citation fields its new name is made of.
struct RenameItem {
    UUID id;
    // Relative to the document's source root, components separated by "/".
    std::string currentRelativePath;
    std::optional<std::string> author;
    std::optional<std::string> title;
    std::optional<std::int64_t> year;

    friend bool operator==(const RenameItem&, const RenameItem&) = default;
};

} // namespace quillbrae
