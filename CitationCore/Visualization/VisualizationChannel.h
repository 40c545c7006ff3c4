#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <string_view>

namespace quillbrae {

// The visual channels a column can feed. "row" and "column" belong to the stored vocabulary, but no
// template allows them.
enum class VisualizationChannel { x, y, color, size, label, source, target, row, column };

template <>
struct RawValues<VisualizationChannel> {
    static constexpr std::array<std::string_view, 9> names{"x",      "y",      "color", "size",  "label",
                                                           "source", "target", "row",   "column"};
};

} // namespace quillbrae
