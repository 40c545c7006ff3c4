#pragma once

#include "Platform/UUID.h"
#include "Tabular/TabularColumn.h"
#include "Visualization/VisualizationAccessibility.h"
#include "Visualization/VisualizationAggregation.h"
#include "Visualization/VisualizationFilter.h"
#include "Visualization/VisualizationMapping.h"
#include "Visualization/VisualizationPalette.h"
#include "Visualization/VisualizationSort.h"
#include "Visualization/VisualizationTemplate.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// The declarative description of one chart, bound to one dataset version by the version's
// identifier and content hash. Its canonical JSON is the one stored and exchanged form of a chart.
struct VisualizationSpec {
    std::int64_t version;
    VisualizationTemplate template_; // JSON key "template"
    std::int64_t templateVersion;
    UUID datasetVersionID;
    std::string datasetContentHash;
    std::vector<VisualizationMapping> mappings;
    std::optional<VisualizationFilter> filters;
    std::optional<VisualizationAggregation> aggregation;
    std::vector<VisualizationSort> sort;
    std::optional<std::int64_t> limit;
    VisualizationPalette palette;
    std::string title;
    std::optional<std::string> subtitle;
    std::optional<std::string> notes;
    VisualizationAccessibility accessibility;

    // Absent optional members are left out, never written as null. Reading requires every other
    // key, takes missing or null optional ones as absent, ignores unknown keys and checks nothing
    // but types, raw values and the filter's reading bound (VisualizationFilter::fromJSON): validate
    // before use.
    static VisualizationSpec fromJSON(const JSONReader& reader);
    nlohmann::ordered_json toJSON() const;

    // Compact JSON with sorted keys and "/" unescaped: the bytes stored for a saved chart. A filter
    // value that is infinite or NaN cannot be written and throws JSONWriteError.
    std::string canonicalData() const;

    // The checks on the specification alone and against the admissible column names: versions,
    // content hash, referenced fields, limit, filter size and values, palette, channels. Throws the
    // first VisualizationSpecError.
    void validate(const std::set<std::string>& acceptedFields) const;
    // validate(acceptedFields:) with the columns' names, then numeric channels and filter operands
    // against the column types.
    void validate(const std::vector<TabularColumn>& columns) const;
    // Only the mappings, against the columns of the data a chart is drawn from: known fields,
    // channels, numeric channels.
    void validateOutputMappings(const std::vector<TabularColumn>& columns) const;

    // Duplicated, unsupported or missing channels of the template.
    void validateChannels() const;
    // Every mapping on a numeric channel names an integer or double column.
    void validateNumericChannels(const std::vector<TabularColumn>& columns) const;

    friend bool operator==(const VisualizationSpec&, const VisualizationSpec&) = default;
};

} // namespace quillbrae
