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
// column: no sampling, no rounding. Sums run in extended precision, so a sum of large finite values
// does not overflow on its way to a finite mean.
class DatasetColumnProfiler {
public:
    DatasetColumnProfiler() = delete;

    // Checks for cancellation every 256 rows (row 0 included).
    static DatasetColumnProfile profile(const TabularDataset& dataset, std::size_t column,
                                        const std::stop_token& stopToken);

    // The mean of the column's numbers added in row order; nothing when it holds none.
    static std::optional<double> rowOrderMean(const TabularDataset& dataset, std::size_t column,
                                              const std::stop_token& stopToken);

    // The JSON number of a statistic in the stored number form. A value that is not finite is kept
    // as it is, for the contract check to refuse: it never becomes null.
    static nlohmann::json statistic(double value);
};

} // namespace quillbrae
