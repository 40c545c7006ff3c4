#pragma once

#include "Platform/RawValues.h"

namespace quillbrae {

// The workspace that should receive a captured item; `inbox` means no safe automatic route.
enum class WorkbenchRoute { papers, data, media, inbox };

template <>
struct RawValues<WorkbenchRoute> {
    static constexpr std::array<std::string_view, 4> names{"papers", "data", "media", "inbox"};
};

} // namespace quillbrae
