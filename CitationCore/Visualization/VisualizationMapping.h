#pragma once

#include "Visualization/VisualizationChannel.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace quillbrae {

class JSONReader;

// One column feeding one visual channel.
struct VisualizationMapping {
    VisualizationChannel channel = VisualizationChannel::x;
    std::string field; // a column name

    // {"channel": ..., "field": ...}, both required.
    static VisualizationMapping fromJSON(const JSONReader& reader);
    nlohmann::ordered_json toJSON() const;

    friend bool operator==(const VisualizationMapping&, const VisualizationMapping&) = default;
};

} // namespace quillbrae
