#pragma once

#include "Platform/UUID.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace quillbrae {

class JSONReader;

// One rename inside one source root; both paths are relative to that root.
struct PlannedRename {
    UUID itemID;
    std::string oldRelativePath;
    std::string newRelativePath;

    // The paths differ, but only in letter case: such a rename goes through a temporary name.
    bool isCaseOnly() const;

    // Every key is required.
    static PlannedRename fromJSON(const JSONReader& reader);

    friend bool operator==(const PlannedRename&, const PlannedRename&) = default;
};

void to_json(nlohmann::ordered_json& json, const PlannedRename& rename);

} // namespace quillbrae
