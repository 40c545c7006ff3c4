#pragma once

#include "Platform/RawValues.h"
#include "Tabular/TabularColumn.h"
#include "Visualization/VisualizationComparison.h"
#include "Visualization/VisualizationScalar.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillbrae {

class JSONReader;

// A tree of conditions on the rows of one table: comparisons of a column with a value, joined by
// all, any and not. A value type: copies share nothing that can change.
class VisualizationFilter {
public:
    enum class Kind { comparison, all, any, not_ };

    struct Comparison {
        std::string field; // a column name
        VisualizationComparison operation = VisualizationComparison::equal;
        VisualizationScalar value;

        friend bool operator==(const Comparison&, const Comparison&) = default;
    };

    static VisualizationFilter comparison(std::string field, VisualizationComparison operation,
                                          VisualizationScalar value);
    static VisualizationFilter all(std::vector<VisualizationFilter> children);
    static VisualizationFilter any(std::vector<VisualizationFilter> children);
    static VisualizationFilter not_(VisualizationFilter child);

    Kind kind() const { return kind_; }
    // The payload of a comparison.
    const Comparison& comparisonPayload() const { return std::get<Comparison>(payload_); }
    // The children of all and any, in order; the one child of not.
    const std::vector<VisualizationFilter>& children() const { return std::get<Children>(payload_); }

    // The comparison fields in pre-order, repeats included.
    std::vector<std::string> referencedFields() const;
    // The most nodes a filter of a valid chart holds; validation refuses more with tooManyFilters.
    static constexpr std::size_t maximumNodeCount = 100;
    // The most nodes read from JSON. A filter somewhat over maximumNodeCount is read, so that
    // validation can say what is wrong with it; one far beyond is refused while reading, which
    // keeps every node in memory and walks the tree recursively, as deep as it is nested.
    static constexpr std::size_t maximumReadNodeCount = 10 * maximumNodeCount;

    // Every node counts one: a comparison 1, not 1 plus its child, all and any 1 plus their children.
    std::size_t nodeCount() const;
    // True when a comparison holds an infinite or NaN double.
    bool containsNonFiniteValue() const;

    // Walks the tree in pre-order and throws VisualizationSpecError for the first comparison whose
    // field names no column (unknownField) or whose value or operation does not suit the column's
    // type (invalidFilter).
    void validate(const std::vector<TabularColumn>& columns) const;

    // {"comparison": {"field", "operation", "value"}}, {"all": {"_0": [...]}}, {"any": {"_0": [...]}},
    // {"not": {"_0": filter}}. A tree of more than maximumReadNodeCount nodes fails with
    // JSONReadError(invalidValue) where the count is passed, before its deeper nodes are read, so
    // no tree read is deeper than that.
    static VisualizationFilter fromJSON(const JSONReader& reader);
    nlohmann::ordered_json toJSON() const;

    // Structural: same case, same payloads, children compared in order.
    friend bool operator==(const VisualizationFilter&, const VisualizationFilter&) = default;

private:
    using Children = std::vector<VisualizationFilter>;

    // Reads one node and its subtree, taking each node from `remainingNodes`.
    static VisualizationFilter read(const JSONReader& reader, std::size_t& remainingNodes);

    VisualizationFilter(Kind kind, std::variant<Comparison, Children> payload)
        : kind_(kind), payload_(std::move(payload))
    {
    }

    Kind kind_;
    std::variant<Comparison, Children> payload_;
};

template <>
struct RawValues<VisualizationFilter::Kind> {
    static constexpr std::array<std::string_view, 4> names{"comparison", "all", "any", "not"};
};

} // namespace quillbrae
