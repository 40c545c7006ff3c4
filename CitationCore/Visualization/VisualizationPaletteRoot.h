#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <string_view>

namespace quillbrae {

// The base colours a palette is built from.
enum class VisualizationPaletteRoot { blue, gold, orange, olive, pink };

template <>
struct RawValues<VisualizationPaletteRoot> {
    static constexpr std::array<std::string_view, 5> names{"blue", "gold", "orange", "olive", "pink"};
};

} // namespace quillbrae
