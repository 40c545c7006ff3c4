#pragma once

#include "Visualization/VisualizationSortDirection.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace quillbrae {

class JSONReader;

// One sort key: a column and a direction.
struct VisualizationSort {
    std::string field;
    VisualizationSortDirection direction = VisualizationSortDirection::ascending;

    // {"field": ..., "direction": ...}, both required.
    static VisualizationSort fromJSON(const JSONReader& reader);
    nlohmann::ordered_json toJSON() const;

    friend bool operator==(const VisualizationSort&, const VisualizationSort&) = default;
};

} // namespace quillbrae
