#pragma once

#include "Tabular/TabularType.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

class JSONReader;

struct TabularColumn {
    std::string name; // exactly as received, never trimmed
    TabularType type = TabularType::string;

    // {"name": ..., "type": ...}, both required; other keys are ignored. A type other than the four
    // raw values (letter case included) fails with JSONReadError::Kind::invalidValue.
    static TabularColumn fromJSON(const JSONReader& reader);
    nlohmann::ordered_json toJSON() const;

    // Names compare by canonical equivalence, as every text of the system does.
    friend bool operator==(const TabularColumn& lhs, const TabularColumn& rhs);
};

// The position of the first column whose name is canonically equivalent to `name`; absent when no
// column has it.
std::optional<std::size_t> columnIndex(const std::vector<TabularColumn>& columns, std::string_view name);

} // namespace quillbrae
