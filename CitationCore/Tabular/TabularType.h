#pragma once

#include <optional>
#include <string_view>

namespace quillbrae {

// The kind of every non-null cell of a column. Stored and sent as its raw value, so the raw values
// never change.
enum class TabularType {
    string,
    integer,
    double_, // raw value "double"; the keyword cannot name an enumerator
    boolean,
};

std::string_view rawValue(TabularType type);

// The exact, case-sensitive inverse of rawValue; any other text names no type.
std::optional<TabularType> tabularTypeFromRawValue(std::string_view rawValue);

} // namespace quillbrae
