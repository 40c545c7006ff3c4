#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <string_view>

namespace quillbrae {

// How a filter compares a cell with its value.
enum class VisualizationComparison {
    equal,
    notEqual,
    lessThan,
    lessThanOrEqual,
    greaterThan,
    greaterThanOrEqual,
    contains,
};

template <>
struct RawValues<VisualizationComparison> {
    static constexpr std::array<std::string_view, 7> names{
        "equal", "notEqual", "lessThan", "lessThanOrEqual", "greaterThan", "greaterThanOrEqual", "contains"};
};

} // namespace quillbrae
