/*
 * Defines the two sort directions and their JSON names, which are listed in the same order as the
 * enumerators.
 */
#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <string_view>

namespace quillbrae {

enum class VisualizationSortDirection { ascending, descending };

template <>
struct RawValues<VisualizationSortDirection> {
    static constexpr std::array<std::string_view, 2> names{"ascending", "descending"};
};

} // namespace quillbrae
