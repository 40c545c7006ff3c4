#pragma once

#include "Citation/Citation.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

// One citation as a CSL-JSON item, behind the CSL-JSON export and the sidecar. Only written.
struct CSLEntry {
    std::string id;
    std::string type;
    std::optional<std::string> title;
    std::vector<CitationAuthor> author;
    std::optional<std::int64_t> issued;
    std::optional<std::string> containerTitle;
    std::optional<std::string> publisher;
    std::optional<std::string> DOI;
    std::optional<std::string> ISBN;
    std::optional<std::string> URL;
    std::optional<std::string> abstract;

    // The entry of the citation under its own key.
    explicit CSLEntry(const Citation& citation);
    // The entry under the key an export gave it.
    CSLEntry(const Citation& citation, std::string id);

    // The CSL item with absent fields left out; "issued" holds "date-parts" [[year]]. Texts that are
    // not valid UTF-8 are written with U+FFFD in place of the bad bytes. Keys are in no particular
    // order: the writers sort them.
    nlohmann::ordered_json toJSON() const;
};

} // namespace quillbrae
