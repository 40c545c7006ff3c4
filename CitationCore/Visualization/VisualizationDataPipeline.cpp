#include "Visualization/VisualizationDataPipeline.h"

#include "Platform/JSONTextWriter.h"
#include "Platform/Text.h"
#include "Tabular/ColumnNameIndex.h"
#include "Visualization/VisualizationPipelineError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
#include <numeric>
#include <optional>
#include <unordered_map>

namespace quillbrae {
namespace {

using Operation = VisualizationComparison;

// Orders two cells; kinds that cannot be ordered against each other throw incomparableValues.
std::weak_ordering compare(const TabularValue& lhs, const TabularValue& rhs)
{
    using Kind = TabularValue::Kind;
    const auto asDouble = [](const TabularValue& value) {
        return value.kind() == Kind::integer ? static_cast<double>(value.integerValue()) : value.doubleValue();
    };
    const auto isNumber = [](Kind kind) { return kind == Kind::integer || kind == Kind::double_; };
    if (isNumber(lhs.kind()) && isNumber(rhs.kind())) {
        // Cells are finite, so the partial order of doubles is total here.
        const double left = asDouble(lhs);
        const double right = asDouble(rhs);
        return left < right ? std::weak_ordering::less
                            : (right < left ? std::weak_ordering::greater : std::weak_ordering::equivalent);
    }
    if (lhs.kind() != rhs.kind())
        throw VisualizationPipelineError::incomparableValues();
    switch (lhs.kind()) {
    case Kind::string:
        return compareCanonicalOrder(lhs.stringValue(), rhs.stringValue());
    case Kind::boolean:
        return lhs.booleanValue() <=> rhs.booleanValue();
    default:
        return std::weak_ordering::equivalent; // two nulls
    }
}

void appendQuoted(std::string& key, std::string_view text)
{
    key.push_back('"');
    for (const char character : normalizedNFC(text)) {
        const auto byte = static_cast<unsigned char>(character);
        switch (character) {
        case '"':
            key.append("\\\"");
            break;
        case '\\':
            key.append("\\\\");
            break;
        case '\n':
            key.append("\\n");
            break;
        case '\r':
            key.append("\\r");
            break;
        case '\t':
            key.append("\\t");
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                constexpr char kHexDigits[] = "0123456789abcdef";
                key.append("\\u{");
                if (byte >= 0x10)
                    key.push_back(kHexDigits[byte >> 4]);
                key.push_back(kHexDigits[byte & 0x0F]);
                key.push_back('}');
            } else {
                key.push_back(character);
            }
        }
    }
    key.push_back('"');
}

void appendInteger(std::string& key, std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    key.append(buffer, result.ptr);
}

// "[string(\"A\"), integer(2), null]": the text by which groups are told apart and ordered and
// sort ties are broken. Strings are normalized, so canonically equivalent texts share a key.
std::string rowTextKey(const TabularRow& row, const std::vector<std::size_t>& columns)
{
    std::string key = "[";
    for (std::size_t position = 0; position < columns.size(); ++position) {
        if (position != 0)
            key.append(", ");
        const TabularValue& value = row[columns[position]];
        switch (value.kind()) {
        case TabularValue::Kind::string:
            key.append("string(");
            appendQuoted(key, value.stringValue());
            break;
        case TabularValue::Kind::integer:
            key.append("integer(");
            appendInteger(key, value.integerValue());
            break;
        case TabularValue::Kind::double_:
            key.append("double(");
            key.append(JSONTextWriter::numberText(value.doubleValue()));
            break;
        case TabularValue::Kind::boolean:
            key.append(value.booleanValue() ? "boolean(true" : "boolean(false");
            break;
        case TabularValue::Kind::null:
            key.append("null");
            continue;
        }
        key.push_back(')');
    }
    key.push_back(']');
    return key;
}

std::vector<std::size_t> indicesUpTo(std::size_t count)
{
    std::vector<std::size_t> columns(count);
    std::iota(columns.begin(), columns.end(), 0);
    return columns;
}

bool holds(const VisualizationFilter::Comparison& comparison, const TabularValue& cell)
{
    const Operation operation = comparison.operation;
    if (comparison.value.kind() == VisualizationScalar::Kind::null) {
        if (operation == Operation::equal)
            return cell.isNull();
        return operation == Operation::notEqual && !cell.isNull();
    }
    if (cell.isNull())
        return operation == Operation::notEqual;
    const TabularValue value = comparison.value.tabularValue();
    if (operation == Operation::contains && cell.kind() == TabularValue::Kind::string
        && value.kind() == TabularValue::Kind::string)
        return containsIgnoringCaseAndDiacritics(cell.stringValue(), value.stringValue());
    const std::weak_ordering order = compare(cell, value);
    switch (operation) {
    case Operation::equal:
        return order == 0;
    case Operation::notEqual:
        return order != 0;
    case Operation::lessThan:
        return order < 0;
    case Operation::lessThanOrEqual:
        return order <= 0;
    case Operation::greaterThan:
        return order > 0;
    case Operation::greaterThanOrEqual:
        return order >= 0;
    case Operation::contains:
        break;
    }
    return false;
}

bool evaluate(const VisualizationFilter& filter, const TabularRow& row, const ColumnNameIndex& columns)
{
    switch (filter.kind()) {
    case VisualizationFilter::Kind::all:
        return std::all_of(filter.children().begin(), filter.children().end(),
                           [&](const VisualizationFilter& child) { return evaluate(child, row, columns); });
    case VisualizationFilter::Kind::any:
        return std::any_of(filter.children().begin(), filter.children().end(),
                           [&](const VisualizationFilter& child) { return evaluate(child, row, columns); });
    case VisualizationFilter::Kind::not_:
        return !evaluate(filter.children().front(), row, columns);
    case VisualizationFilter::Kind::comparison:
        break;
    }
    const VisualizationFilter::Comparison& comparison = filter.comparisonPayload();
    const auto column = columns.find(comparison.field);
    if (!column)
        throw VisualizationPipelineError::fieldMissing(comparison.field);
    return holds(comparison, row[*column]);
}

std::size_t requiredColumn(const std::vector<TabularColumn>& columns, const std::string& field)
{
    const auto column = columnIndex(columns, field);
    if (!column)
        throw VisualizationPipelineError::fieldMissing(field);
    return *column;
}

struct Group {
    std::string key;
    TabularRow values; // the group-by values of the group's first row
    std::size_t rowCount = 0;
    std::size_t measureCount = 0;
    double sum = 0;
    double minimum = 0;
    double maximum = 0;

    void add(const TabularValue& measure)
    {
        const double value = measure.kind() == TabularValue::Kind::integer ? static_cast<double>(measure.integerValue())
                                                                           : measure.doubleValue();
        sum += value;
        minimum = measureCount == 0 ? value : std::min(minimum, value);
        maximum = measureCount == 0 ? value : std::max(maximum, value);
        ++measureCount;
    }

    double measure(VisualizationAggregationOperation operation) const
    {
        switch (operation) {
        case VisualizationAggregationOperation::count:
            return static_cast<double>(rowCount);
        case VisualizationAggregationOperation::sum:
            return sum;
        case VisualizationAggregationOperation::mean:
            return sum / static_cast<double>(measureCount);
        case VisualizationAggregationOperation::minimum:
            return minimum;
        case VisualizationAggregationOperation::maximum:
            return maximum;
        }
        return 0;
    }
};

TabularDataset aggregate(const std::vector<TabularRow>& rows, const std::vector<TabularColumn>& columns,
                         const VisualizationAggregation& aggregation, const std::stop_token& stopToken)
{
    using Operation = VisualizationAggregationOperation;
    std::vector<std::size_t> groupColumns;
    for (const std::string& field : aggregation.groupBy)
        groupColumns.push_back(requiredColumn(columns, field));

    std::optional<std::size_t> measureColumn;
    if (aggregation.operation != Operation::count) {
        if (!aggregation.field)
            throw VisualizationPipelineError::missingAggregationMeasure();
        measureColumn = requiredColumn(columns, *aggregation.field);
        const TabularType type = columns[*measureColumn].type;
        if (type != TabularType::integer && type != TabularType::double_)
            throw VisualizationPipelineError::nonNumericAggregationMeasure(*aggregation.field);
    }

    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> groupByKey;
    for (const TabularRow& row : rows) {
        std::string key = rowTextKey(row, groupColumns);
        const auto [position, inserted] = groupByKey.try_emplace(key, groups.size());
        if (inserted) {
            Group group{std::move(key), {}};
            for (const std::size_t column : groupColumns)
                group.values.push_back(row[column]);
            groups.push_back(std::move(group));
        }
        Group& group = groups[position->second];
        ++group.rowCount;
        if (measureColumn && !row[*measureColumn].isNull())
            group.add(row[*measureColumn]);
    }
    if (measureColumn
        && std::any_of(groups.begin(), groups.end(), [](const Group& group) { return group.measureCount == 0; }))
        throw VisualizationPipelineError::emptyAggregation();
    std::sort(groups.begin(), groups.end(), [](const Group& lhs, const Group& rhs) { return lhs.key < rhs.key; });

    const std::string measureName = aggregation.field.value_or("count");
    std::vector<TabularColumn> outputColumns;
    for (const std::size_t column : groupColumns)
        outputColumns.push_back(columns[column]);
    outputColumns.push_back({measureName, TabularType::double_});

    std::vector<TabularRow> outputRows;
    outputRows.reserve(groups.size());
    for (Group& group : groups) {
        const double measure = group.measure(aggregation.operation);
        // A sum beyond the range of doubles has no value to draw; leaving the group out would
        // show a chart that silently misses it.
        if (!std::isfinite(measure))
            throw VisualizationPipelineError::aggregationOverflow(measureName);
        group.values.push_back(TabularValue::double_(measure));
        outputRows.push_back(std::move(group.values));
    }
    return TabularDataset{std::move(outputColumns), std::move(outputRows), stopToken};
}

// The column of the projected table that a mapping or sort key names.
std::size_t outputColumn(const TabularDataset& table, const std::string& field)
{
    const auto column = columnIndex(table.columns(), field);
    if (!column)
        throw VisualizationPipelineError::postTransformFieldMissing(field);
    return *column;
}

struct ResolvedSortKey {
    std::size_t column;
    bool ascending;
};

// Orders rows by the sort keys, then by their row text keys. Null cells come first in either
// direction, so that one missing value does not make a column unsortable.
std::vector<TabularRow> sorted(const TabularDataset& table, const std::vector<ResolvedSortKey>& resolved)
{
    const std::vector<TabularRow>& rows = table.rows();
    const std::vector<std::size_t> everyColumn = indicesUpTo(table.columns().size());
    std::vector<std::optional<std::string>> textKeys(rows.size());
    const auto textKey = [&](std::size_t row) -> const std::string& {
        if (!textKeys[row])
            textKeys[row] = rowTextKey(rows[row], everyColumn);
        return *textKeys[row];
    };
    const auto precedes = [&](std::size_t lhs, std::size_t rhs) {
        for (const ResolvedSortKey& key : resolved) {
            const TabularValue& left = rows[lhs][key.column];
            const TabularValue& right = rows[rhs][key.column];
            if (left.isNull() != right.isNull())
                return left.isNull();
            const std::weak_ordering order = compare(left, right);
            if (order != 0)
                return key.ascending ? order < 0 : order > 0;
        }
        return textKey(lhs) < textKey(rhs);
    };

    std::vector<std::size_t> order = indicesUpTo(rows.size());
    std::stable_sort(order.begin(), order.end(), precedes);
    std::vector<TabularRow> result;
    result.reserve(rows.size());
    for (const std::size_t row : order)
        result.push_back(rows[row]);
    return result;
}

} // namespace

TabularDataset VisualizationDataPipeline::project(const TabularDataset& dataset, const VisualizationSpec& chart,
                                                  const std::stop_token& stopToken) const
{
    chart.validate(dataset.columns());
    return projectChecked(dataset, dataset.canonicalHash(stopToken), chart, stopToken);
}

TabularDataset VisualizationDataPipeline::project(const TabularDataset& dataset, std::string_view datasetContentHash,
                                                  const VisualizationSpec& chart,
                                                  const std::stop_token& stopToken) const
{
    chart.validate(dataset.columns());
    return projectChecked(dataset, datasetContentHash, chart, stopToken);
}

TabularDataset VisualizationDataPipeline::projectChecked(const TabularDataset& dataset,
                                                         std::string_view datasetContentHash,
                                                         const VisualizationSpec& chart,
                                                         const std::stop_token& stopToken) const
{
    if (datasetContentHash != chart.datasetContentHash)
        throw VisualizationPipelineError::invalidDatasetHash();

    // Without an aggregation or a sort, a limit keeps the first rows that pass the filter, so none
    // after them is copied. The filter still sees every row: a comparison that cannot be made fails
    // the projection wherever its row is.
    const std::size_t kept = !chart.aggregation && chart.sort.empty() && chart.limit
        ? static_cast<std::size_t>(*chart.limit)
        : dataset.rows().size();
    std::vector<TabularRow> rows;
    if (chart.filters) {
        ColumnNameIndex columns;
        for (const TabularColumn& column : dataset.columns())
            columns.insert(column.name);
        for (const TabularRow& row : dataset.rows()) {
            if (evaluate(*chart.filters, row, columns) && rows.size() < kept)
                rows.push_back(row);
        }
    } else {
        rows.assign(dataset.rows().begin(),
                    dataset.rows().begin() + static_cast<std::ptrdiff_t>(std::min(kept, dataset.rows().size())));
    }

    TabularDataset table = chart.aggregation ? aggregate(rows, dataset.columns(), *chart.aggregation, stopToken)
                                             : TabularDataset{dataset.columns(), std::move(rows), stopToken};

    for (const VisualizationMapping& mapping : chart.mappings)
        outputColumn(table, mapping.field);
    std::vector<ResolvedSortKey> sortKeys;
    for (const VisualizationSort& key : chart.sort)
        sortKeys.push_back({outputColumn(table, key.field), key.direction == VisualizationSortDirection::ascending});
    chart.validateOutputMappings(table.columns());

    if (!sortKeys.empty())
        table = TabularDataset{table.columns(), sorted(table, sortKeys), stopToken};
    if (chart.limit && static_cast<std::size_t>(*chart.limit) < table.rows().size()) {
        std::vector<TabularRow> kept(table.rows().begin(), table.rows().begin() + *chart.limit);
        table = TabularDataset{table.columns(), std::move(kept), stopToken};
    }
    return table;
}

bool VisualizationDataPipeline::isStale(const VisualizationSpec& chart, const TabularDataset& dataset,
                                        const std::stop_token& stopToken) const
{
    return dataset.canonicalHash(stopToken) != chart.datasetContentHash;
}

} // namespace quillbrae
