#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <string_view>

namespace quillbrae {

// What a service request asks for. The two whose names begin with an underscore exist for the
// service's self-tests and follow the same rules as the others.
enum class LocalAnalysisOperation {
    profile, // one input: its profile
    compare, // two inputs: left compared with right
    diagnosticDelay, // waits 2 seconds under a 40-millisecond limit, so it times out
    diagnosticProgress, // offers 0.1, 0.5, 0.4, 1.0 as progress, then profiles "[]"
};

template <>
struct RawValues<LocalAnalysisOperation> {
    static constexpr std::array<std::string_view, 4> names{"profile", "compare", "_diagnosticDelay",
                                                           "_diagnosticProgress"};
};

} // namespace quillbrae
