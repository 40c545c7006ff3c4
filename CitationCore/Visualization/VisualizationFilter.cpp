/*
 * Builds, inspects, validates and serialises filter trees. The factories put either a comparison
 * or a list of children into the variant payload, and each recursive walk branches on comparison
 * versus children: referencedFields, nodeCount, containsNonFiniteValue and validate. validate
 * matches every comparison against its column's type through suits, and lets a null value through
 * only with equal or notEqual. fromJSON sets up a node budget that read spends one node at a time
 * as it descends, so an oversized document stops early. toJSON writes the same tagged-case shape
 * back.
 */
#include "Visualization/VisualizationFilter.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/TaggedUnionJSON.h"
#include "Visualization/VisualizationSpecError.h"

#include <cmath>

namespace quillbrae {
namespace {

using Operation = VisualizationComparison;
using ScalarKind = VisualizationScalar::Kind;

// True for the four ordering comparisons only.
bool isOrdering(Operation operation)
{
    return operation == Operation::lessThan || operation == Operation::lessThanOrEqual
        || operation == Operation::greaterThan || operation == Operation::greaterThanOrEqual;
}

bool isEquality(Operation operation)
{
    return operation == Operation::equal || operation == Operation::notEqual;
}

// Which values and operations a column of each type accepts; a null value is handled before.
bool suits(TabularType type, ScalarKind value, Operation operation)
{
    // A double column also takes integer values, so "score > 3" passes on a double column, while
    // an integer column refuses a double value such as 3.5. contains applies to string columns
    // only.
    switch (type) {
    case TabularType::string:
        return value == ScalarKind::string && (isEquality(operation) || operation == Operation::contains);
    case TabularType::integer:
        return value == ScalarKind::integer && (isEquality(operation) || isOrdering(operation));
    case TabularType::double_:
        return (value == ScalarKind::integer || value == ScalarKind::double_)
            && (isEquality(operation) || isOrdering(operation));
    case TabularType::boolean:
        return value == ScalarKind::boolean && isEquality(operation);
    }
    // Reached only for a TabularType value outside the listed cases.
    return false;
}

// Appends fields in pre-order, so all(a > 1, not(a == 2)) yields [a, a].
void collectFields(const VisualizationFilter& filter, std::vector<std::string>& fields)
{
    if (filter.kind() == VisualizationFilter::Kind::comparison) {
        fields.push_back(filter.comparisonPayload().field);
        return;
    }
    for (const VisualizationFilter& child : filter.children())
        collectFields(child, fields);
}

} // namespace

VisualizationFilter VisualizationFilter::comparison(std::string field, VisualizationComparison operation,
                                                    VisualizationScalar value)
{
    return {Kind::comparison, Comparison{std::move(field), operation, std::move(value)}};
}

VisualizationFilter VisualizationFilter::all(std::vector<VisualizationFilter> children)
{
    return {Kind::all, std::move(children)};
}

VisualizationFilter VisualizationFilter::any(std::vector<VisualizationFilter> children)
{
    return {Kind::any, std::move(children)};
}

VisualizationFilter VisualizationFilter::not_(VisualizationFilter child)
{
    // The Children vector of not_ always holds exactly one element, which toJSON reads with
    // front().
    return {Kind::not_, Children{std::move(child)}};
}

std::vector<std::string> VisualizationFilter::referencedFields() const
{
    std::vector<std::string> fields;
    collectFields(*this, fields);
    return fields;
}

std::size_t VisualizationFilter::nodeCount() const
{
    if (kind_ == Kind::comparison)
        return 1;
    // The node itself counts one, so all() with no children counts 1 and not(comparison) counts 2.
    std::size_t count = 1;
    for (const VisualizationFilter& child : children())
        count += child.nodeCount();
    return count;
}

bool VisualizationFilter::containsNonFiniteValue() const
{
    if (kind_ == Kind::comparison) {
        const VisualizationScalar& value = comparisonPayload().value;
        // Only doubles can be non-finite, so an integer, string, boolean or null value gives false
        // here.
        return value.kind() == ScalarKind::double_ && !std::isfinite(std::get<double>(value.storage()));
    }
    for (const VisualizationFilter& child : children()) {
        if (child.containsNonFiniteValue())
            return true;
    }
    return false;
}

void VisualizationFilter::validate(const std::vector<TabularColumn>& columns) const
{
    // all, any and not validate their children in order, and the first throw ends the whole walk.
    if (kind_ != Kind::comparison) {
        for (const VisualizationFilter& child : children())
            child.validate(columns);
        return;
    }
    const Comparison& comparison = comparisonPayload();
    const auto column = columnIndex(columns, comparison.field);
    if (!column)
        throw VisualizationSpecError::unknownField(comparison.field);
    const ScalarKind value = comparison.value.kind();
    // A null value needs only equal or notEqual, whatever the column type; every other value goes
    // through suits.
    const bool accepted = value == ScalarKind::null ? isEquality(comparison.operation)
                                                    : suits(columns[*column].type, value, comparison.operation);
    if (!accepted)
        throw VisualizationSpecError::invalidFilter(comparison.field);
}

VisualizationFilter VisualizationFilter::fromJSON(const JSONReader& reader)
{
    // The budget is local to this call, so every fromJSON starts again from maximumReadNodeCount.
    std::size_t remainingNodes = maximumReadNodeCount;
    return read(reader, remainingNodes);
}

VisualizationFilter VisualizationFilter::read(const JSONReader& reader, std::size_t& remainingNodes)
{
    // The node is taken from the budget before its payload is read, so the budget also bounds
    // recursion depth. With 1000 nodes allowed, the 1000th node brings the count to 0 and the
    // 1001st throws before it descends.
    if (remainingNodes == 0)
        throw JSONReadError(JSONReadError::Kind::invalidValue, reader.path());
    --remainingNodes;
    const auto [kind, payload] = requiredSingleCase<Kind>(reader);
    if (kind == Kind::comparison) {
        return comparison(payload.required<std::string>("field"),
                          requiredRawValue<VisualizationComparison>(payload, "operation"),
                          payload.required<VisualizationScalar>("value"));
    }
    if (kind == Kind::not_)
        return not_(read(payload.requiredObject("_0"), remainingNodes));
    // Each child is one node at least, so a longer list cannot fit.
    Children children;
    for (const JSONReader& child : payload.requiredObjects("_0", remainingNodes))
        children.push_back(read(child, remainingNodes));
    // Any case that reaches here is all or any, and the children keep their JSON order.
    return kind == Kind::all ? all(std::move(children)) : any(std::move(children));
}

nlohmann::ordered_json VisualizationFilter::toJSON() const
{
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    if (kind_ == Kind::comparison) {
        const Comparison& comparison = comparisonPayload();
        payload["field"] = comparison.field;
        payload["operation"] = rawValue(comparison.operation);
        payload["value"] = comparison.value.toJSON();
    } else if (kind_ == Kind::not_) {
        // not_ writes its one child as an object under _0, not as an array.
        payload["_0"] = children().front().toJSON();
    } else {
        payload["_0"] = jsonArrayOf(children());
    }
    // Wraps the payload under the case's raw name, e.g. {"not": {"_0": {...}}}.
    return taggedCase(rawValue(kind_), std::move(payload));
}

} // namespace quillbrae
