/*
 * Holds one document's id and the optional citation fields that the bibliographic grouper compares
 * to find duplicates.
 */
#pragma once

#include "Platform/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillbrae {

// What the bibliographic grouper knows of one document.
struct BibliographicItem {
    // Orders group members and groups, and names each group.
    UUID id;
    std::optional<std::string> doi;
    std::optional<std::string> arxiv;
    std::optional<std::string> isbn;
    std::optional<std::string> title;
    std::optional<std::string> firstAuthorFamily;
    std::optional<std::int64_t> year;

    friend bool operator==(const BibliographicItem&, const BibliographicItem&) = default;
};

} // namespace quillbrae
