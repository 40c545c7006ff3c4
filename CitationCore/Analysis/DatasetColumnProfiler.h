#pragma once

#include "Analysis/TalvikColumnKind.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <stop_token>

namespace quillbrae {

class TabularDataset;

// One column's kind and its column-profile object, as the profile and the comparison write them.
struct DatasetColumnProfile {
    TalvikColumnKind kind = TalvikColumnKind::unknown;
    nlohmann::json object;
};

// The per-column statistics of the local dataset analyzer. Every statistic is a full pass over the
// column: no sampling, no rounding. Sums are compensated and run in extended precision, so every
// figure lies within a few roundings of the exact one, also for values that share a part far larger
// than their spread, and a sum of large finite values does not overflow on its way to a finite mean.
class DatasetColumnProfiler {
public:
    DatasetColumnProfiler() = delete;

    // Checks for cancellation every 256 rows (row 0 included).
    static DatasetColumnProfile profile(const TabularDataset& dataset, std::size_t column,
                                        const std::stop_token& stopToken);

    // The mean of the right column's numbers less the mean of the left one's, taken from the two
    // compensated sums and rounded once, so that the digits the two means share do not cancel
    // into noise; nothing when either column holds no number.
    static std::optional<double> meanDifference(const TabularDataset& left, std::size_t leftColumn,
                                                const TabularDataset& right, std::size_t rightColumn,
                                                const std::stop_token& stopToken);

    // The JSON number of a statistic in the stored number form. A value that is not finite is kept
    // as it is, for the contract check to refuse: it never becomes null.
    static nlohmann::json statistic(double value);
};

} // namespace quillbrae
