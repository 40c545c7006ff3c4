#pragma once

#include "Visualization/VisualizationAggregationOperation.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// Grouping by columns and one measure per group.
struct VisualizationAggregation {
    VisualizationAggregationOperation operation = VisualizationAggregationOperation::count;
    std::optional<std::string> field; // the measured column; count may go without one
    std::vector<std::string> groupBy; // may be empty: then all rows form one group

    // {"operation": ..., "field": ..., "groupBy": [...]}; "field" is left out when absent,
    // "groupBy" is required.
    static VisualizationAggregation fromJSON(const JSONReader& reader);
    nlohmann::ordered_json toJSON() const;

    friend bool operator==(const VisualizationAggregation&, const VisualizationAggregation&) = default;
};

} // namespace quillbrae
