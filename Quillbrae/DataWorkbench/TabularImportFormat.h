#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <string_view>

namespace quillbrae {

// How an imported file was read, decided by its extension alone: "csv", "json", and "arrow" for
// both Arrow and Feather files. The raw value becomes the accepted version's format.
enum class TabularImportFormat {
    csv,
    json,
    arrow,
};

template <>
struct RawValues<TabularImportFormat> {
    static constexpr std::array<std::string_view, 3> names{"csv", "json", "arrow"};
};

} // namespace quillbrae
