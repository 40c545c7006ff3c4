#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <string_view>

namespace quillbrae {

// What a contract says a column holds; coded as the case name. allCases<TalvikColumnKind>() lists
// the five in this order.
enum class TalvikColumnKind { numeric, text, categorical, boolean, unknown };

template <>
struct RawValues<TalvikColumnKind> {
    static constexpr std::array<std::string_view, 5> names{"numeric", "text", "categorical", "boolean", "unknown"};
};

// Whether a contract profiles one dataset or compares two.
enum class TalvikContractKind { datasetProfile, datasetComparison };

template <>
struct RawValues<TalvikContractKind> {
    static constexpr std::array<std::string_view, 2> names{"dataset_profile", "dataset_comparison"};
};

} // namespace quillbrae
