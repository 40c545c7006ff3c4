#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <stop_token>
#include <vector>

namespace quillbrae {

class TabularDataset;

// The "correlations" object of a profile: Pearson coefficients and pair counts for every ordered
// pair of the given numeric columns, the diagonal included.
class DatasetCorrelations {
public:
    DatasetCorrelations() = delete;

    // A pair is a row in which both cells are numbers. A coefficient needs two pairs and spread on
    // both sides: a constant column correlates with nothing, itself included. Coefficients are not
    // clamped to [-1, 1]. Checks for cancellation once per column and every 256 rows.
    static nlohmann::json correlations(const TabularDataset& dataset, const std::vector<std::size_t>& numericColumns,
                                       const std::stop_token& stopToken);
};

} // namespace quillbrae
