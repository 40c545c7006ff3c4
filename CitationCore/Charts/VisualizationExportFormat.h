#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <string_view>

namespace quillbrae {

// The formats a chart is exported in; each raw value is also the file's extension.
enum class VisualizationExportFormat { svg, png, pdf, html };

template <>
struct RawValues<VisualizationExportFormat> {
    static constexpr std::array<std::string_view, 4> names{"svg", "png", "pdf", "html"};
};

} // namespace quillbrae
