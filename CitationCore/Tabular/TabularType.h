#pragma once

#include "Platform/RawValues.h"

#include <array>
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

template <>
struct RawValues<TabularType> {
    static constexpr std::array<std::string_view, 4> names{"string", "integer", "double", "boolean"};
};

} // namespace quillbrae
