/*
 * Lists the measures an aggregation can compute, with one raw name per enumerator, given in
 * enumerator order.
 */
#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <string_view>

namespace quillbrae {

enum class VisualizationAggregationOperation { count, sum, mean, minimum, maximum };

template <>
struct RawValues<VisualizationAggregationOperation> {
    static constexpr std::array<std::string_view, 5> names{"count", "sum", "mean", "minimum", "maximum"};
};

} // namespace quillbrae
