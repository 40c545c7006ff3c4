/*
 * Turns a dataset and a chart spec into the table the chart draws: rows are filtered, optionally
 * grouped and measured, then sorted and cut to a limit. Both project overloads validate the spec
 * against the source columns and hand over to projectChecked, which first requires the dataset's
 * content hash to match the spec's. Rows travel as indices into the source or aggregated table.
 * CellView reads cells in place for filters and sorts, and rowTextKey builds the text that
 * separates groups and breaks sort ties. Long loops poll the stop token every
 * kCancellationInterval rows, and spec or data problems surface as VisualizationPipelineError.
 */
#include "Visualization/VisualizationDataPipeline.h"

#include "Platform/Cancellation.h"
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
using Kind = TabularValue::Kind;

// Loops check for cancellation at positions 0, 256, 512 and so on. A stop request is noticed
// within 256 rows without a check on every row.
constexpr std::size_t kCancellationInterval = 256;

// One cell read in place, from a table's column or from a filter's value, so that rows are compared
// without making a value of every cell.
struct CellView {
    // Only the field that matches kind is filled in; the others keep these defaults. compare and
    // asDouble read only the field of the kind.
    Kind kind = Kind::null;
    std::int64_t integer = 0;
    double number = 0;
    bool boolean = false;
    std::string_view text;

    // The kind of the row decides which typed accessor is called, so no accessor is ever asked for
    // a kind the cell does not have.
    static CellView of(const TabularColumnCells& cells, std::size_t row)
    {
        CellView cell{.kind = cells.kind(row)};
        switch (cell.kind) {
        case Kind::string:
            cell.text = cells.stringValue(row);
            break;
        case Kind::integer:
            cell.integer = cells.integerValue(row);
            break;
        case Kind::double_:
            cell.number = cells.doubleValue(row);
            break;
        case Kind::boolean:
            cell.boolean = cells.booleanValue(row);
            break;
        case Kind::null:
            break;
        }
        return cell;
    }

    // Gives a filter's value the same view, so both sides of a comparison are read alike. For
    // strings, the view borrows the text of value, which must outlive it.
    static CellView of(const TabularValue& value)
    {
        CellView cell{.kind = value.kind()};
        switch (cell.kind) {
        case Kind::string:
            cell.text = value.stringValue();
            break;
        case Kind::integer:
            cell.integer = value.integerValue();
            break;
        case Kind::double_:
            cell.number = value.doubleValue();
            break;
        case Kind::boolean:
            cell.boolean = value.booleanValue();
            break;
        case Kind::null:
            break;
        }
        return cell;
    }

    bool isNull() const { return kind == Kind::null; }
    bool isNumber() const { return kind == Kind::integer || kind == Kind::double_; }
    // An integer is widened to double, so integer 3 and double 3.0 give the same number.
    double asDouble() const { return kind == Kind::integer ? static_cast<double>(integer) : number; }
};

// Orders two cells; kinds that cannot be ordered against each other throw incomparableValues.
std::weak_ordering compare(const CellView& lhs, const CellView& rhs)
{
    // Numbers of either kind order by value: integer 2 sorts before double 2.5, and integer 3 is
    // equivalent to double 3.0.
    if (lhs.isNumber() && rhs.isNumber()) {
        // Cells are finite, so the partial order of doubles is total here.
        const double left = lhs.asDouble();
        const double right = rhs.asDouble();
        return left < right ? std::weak_ordering::less
                            : (right < left ? std::weak_ordering::greater : std::weak_ordering::equivalent);
    }
    // Apart from numbers, only like kinds compare. A string against an integer, or a boolean
    // against a null, throws rather than choosing an order.
    if (lhs.kind != rhs.kind)
        throw VisualizationPipelineError::incomparableValues();
    switch (lhs.kind) {
    case Kind::string:
        return compareCanonicalOrder(lhs.text, rhs.text);
    case Kind::boolean:
        // false orders before true.
        return lhs.boolean <=> rhs.boolean;
    default:
        return std::weak_ordering::equivalent; // two nulls
    }
}

// Writes the NFC form of text between double quotes. Quotes, backslashes and control characters
// are escaped, so text inside one cell cannot imitate the ", " separator or closing quote that
// rowTextKey puts between cells.
void appendQuoted(std::string& key, std::string_view text)
{
    key.push_back('"');
    // Normalizing first makes canonically equivalent strings, such as a precomposed letter and its
    // decomposed form, produce the same key.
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
                // Bytes from 0x80 up pass through unchanged, so multi-byte UTF-8 sequences stay
                // whole.
                key.push_back(character);
            }
        }
    }
    key.push_back('"');
}

void appendInteger(std::string& key, std::int64_t value)
{
    // 24 characters hold the longest int64 text, "-9223372036854775808" (20 characters), so
    // to_chars always fits and its error code goes unchecked.
    char buffer[24];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    key.append(buffer, result.ptr);
}

// "[string(\"A\"), integer(2), null]": the text by which groups are told apart and ordered and
// sort ties are broken. Strings are normalized, so canonically equivalent texts share a key.
std::string rowTextKey(const TabularDataset& table, std::size_t row, const std::vector<std::size_t>& columns)
{
    // Each cell is written as its kind tag and payload, so integer(2) and string("2") stay apart
    // even though both show 2.
    std::string key = "[";
    for (std::size_t position = 0; position < columns.size(); ++position) {
        if (position != 0)
            key.append(", ");
        const TabularColumnCells& cells = table.cells(columns[position]);
        switch (cells.kind(row)) {
        case Kind::string:
            key.append("string(");
            appendQuoted(key, cells.stringValue(row));
            break;
        case Kind::integer:
            key.append("integer(");
            appendInteger(key, cells.integerValue(row));
            break;
        case Kind::double_:
            key.append("double(");
            key.append(JSONTextWriter::numberText(cells.doubleValue(row)));
            break;
        case Kind::boolean:
            // The closing parenthesis is added after the switch for every kind except null.
            key.append(cells.booleanValue(row) ? "boolean(true" : "boolean(false");
            break;
        case Kind::null:
            key.append("null");
            // continue skips the ')' below, so a null cell reads as null rather than null).
            continue;
        }
        key.push_back(')');
    }
    key.push_back(']');
    return key;
}

// Returns 0 to count-1: count 3 gives {0, 1, 2}. It serves both as the list of every column and as
// rows kept in their original order.
std::vector<std::size_t> indicesUpTo(std::size_t count)
{
    std::vector<std::size_t> columns(count);
    std::iota(columns.begin(), columns.end(), 0);
    return columns;
}

// A null filter value tests only presence: equal matches null cells, notEqual matches non-null
// ones, and every ordering or contains is false.
bool holds(const VisualizationFilter::Comparison& comparison, const CellView& cell)
{
    const Operation operation = comparison.operation;
    if (comparison.value.kind() == VisualizationScalar::Kind::null) {
        if (operation == Operation::equal)
            return cell.isNull();
        return operation == Operation::notEqual && !cell.isNull();
    }
    // A null cell fails every comparison with a non-null value except notEqual, so "lessThan 5"
    // does not match a missing cell.
    if (cell.isNull())
        return operation == Operation::notEqual;
    // Kept in a local because compared borrows its text when the value is a string.
    const TabularValue value = comparison.value.tabularValue();
    const CellView compared = CellView::of(value);
    // contains is a text match only when both sides are strings. Otherwise it reaches compare,
    // which throws for mismatched kinds; for matching kinds it ends at the contains case and
    // returns false.
    if (operation == Operation::contains && cell.kind == Kind::string && compared.kind == Kind::string)
        return containsIgnoringCaseAndDiacritics(cell.text, compared.text);
    const std::weak_ordering order = compare(cell, compared);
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

// Walks the filter tree recursively for one row. An all with no children is true and an any with
// none is false, as all_of and any_of give. not_ reads only its first child, so it needs at least
// one.
bool evaluate(const VisualizationFilter& filter, const TabularDataset& table, std::size_t row,
              const ColumnNameIndex& columns)
{
    switch (filter.kind()) {
    case VisualizationFilter::Kind::all:
        return std::all_of(filter.children().begin(), filter.children().end(),
                           [&](const VisualizationFilter& child) { return evaluate(child, table, row, columns); });
    case VisualizationFilter::Kind::any:
        return std::any_of(filter.children().begin(), filter.children().end(),
                           [&](const VisualizationFilter& child) { return evaluate(child, table, row, columns); });
    case VisualizationFilter::Kind::not_:
        return !evaluate(filter.children().front(), table, row, columns);
    case VisualizationFilter::Kind::comparison:
        break;
    }
    const VisualizationFilter::Comparison& comparison = filter.comparisonPayload();
    // An unknown field throws only on the first row whose evaluation reaches this comparison. A
    // short-circuiting all or any can keep it from being reached.
    const auto column = columns.find(comparison.field);
    if (!column)
        throw VisualizationPipelineError::fieldMissing(comparison.field);
    return holds(comparison, CellView::of(table.cells(*column), row));
}

// Looks a field up in the source table for aggregation and throws fieldMissing when absent.
// outputColumn, by contrast, checks the projected table and throws postTransformFieldMissing.
std::size_t requiredColumn(const std::vector<TabularColumn>& columns, const std::string& field)
{
    const auto column = columnIndex(columns, field);
    if (!column)
        throw VisualizationPipelineError::fieldMissing(field);
    return *column;
}

// Accumulates one group in a single pass. rowCount counts every row, measureCount counts only rows
// with a non-null measure, and minimum and maximum mean something only once measureCount is
// positive.
struct Group {
    std::string key;
    std::size_t firstRow = 0; // the row whose group-by values the group shows
    std::size_t rowCount = 0;
    std::size_t measureCount = 0;
    double sum = 0;
    double minimum = 0;
    double maximum = 0;

    // The first value seeds minimum and maximum instead of being compared with the zero defaults.
    // Values 5 then 3 give minimum 3 and maximum 5, not minimum 0.
    void add(double value)
    {
        sum += value;
        minimum = measureCount == 0 ? value : std::min(minimum, value);
        maximum = measureCount == 0 ? value : std::max(maximum, value);
        ++measureCount;
    }

    double measure(VisualizationAggregationOperation operation) const
    {
        switch (operation) {
        case VisualizationAggregationOperation::count:
            // count counts rows, including those whose measure is null, and needs no measure
            // column.
            return static_cast<double>(rowCount);
        case VisualizationAggregationOperation::sum:
            return sum;
        case VisualizationAggregationOperation::mean:
            // measureCount is positive here, because aggregate throws emptyAggregation before any
            // group without a measured value is measured. Measures 2, 4 and null give sum 6 over
            // 2, so the mean is 3.
            return sum / static_cast<double>(measureCount);
        case VisualizationAggregationOperation::minimum:
            return minimum;
        case VisualizationAggregationOperation::maximum:
            return maximum;
        }
        return 0;
    }
};

// The groups of the given rows, one row each: its group-by values and the measure, in the order of
// the groups' text keys.
TabularDataset aggregate(const TabularDataset& table, const std::vector<std::size_t>& rows,
                         const VisualizationAggregation& aggregation, const std::stop_token& stopToken)
{
    using Operation = VisualizationAggregationOperation;
    // Every named column is resolved before any row is read, so a misnamed field fails before any
    // grouping work is done.
    const std::vector<TabularColumn>& columns = table.columns();
    std::vector<std::size_t> groupColumns;
    for (const std::string& field : aggregation.groupBy)
        groupColumns.push_back(requiredColumn(columns, field));

    const TabularColumnCells* measure = nullptr;
    // Every operation except count needs a measure column of integer or double type. count ignores
    // field for measuring but still uses it as the name of the output column.
    if (aggregation.operation != Operation::count) {
        if (!aggregation.field)
            throw VisualizationPipelineError::missingAggregationMeasure();
        const std::size_t measureColumn = requiredColumn(columns, *aggregation.field);
        const TabularType type = columns[measureColumn].type;
        if (type != TabularType::integer && type != TabularType::double_)
            throw VisualizationPipelineError::nonNumericAggregationMeasure(*aggregation.field);
        measure = &table.cells(measureColumn);
    }

    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> groupByKey;
    // A single pass assigns each row to a group by its text key. groups keeps groups in first-seen
    // order, and groupByKey maps a key to its index in groups.
    for (std::size_t position = 0; position < rows.size(); ++position) {
        if (position % kCancellationInterval == 0)
            throwIfCancelled(stopToken);
        const std::size_t row = rows[position];
        std::string key = rowTextKey(table, row, groupColumns);
        // try_emplace copies key into the map and inserts only for a new key. The key is moved
        // into the group only after that, so the map's copy is unaffected.
        const auto [found, inserted] = groupByKey.try_emplace(key, groups.size());
        if (inserted)
            groups.push_back({.key = std::move(key), .firstRow = row});
        // push_back may have moved the groups, so the reference is taken only after it.
        Group& group = groups[found->second];
        ++group.rowCount;
        // A null measure cell adds to rowCount but not to the measure.
        if (measure && !measure->isNull(row))
            group.add(CellView::of(*measure, row).asDouble());
    }
    // A group whose measure cells are all null has no sum, mean, minimum or maximum to show, so
    // the whole aggregation fails.
    if (measure
        && std::any_of(groups.begin(), groups.end(), [](const Group& group) { return group.measureCount == 0; }))
        throw VisualizationPipelineError::emptyAggregation();
    // Sorting by key makes the output order independent of row order. With an empty groupBy, every
    // row has key "[]" and forms a single group; with no rows there are no groups and the table is
    // empty.
    std::sort(groups.begin(), groups.end(), [](const Group& lhs, const Group& rhs) { return lhs.key < rhs.key; });

    // The measure column is named after the measured field, or "count" when there is none. It is
    // always of double type, even for counts.
    const std::string measureName = aggregation.field.value_or("count");
    std::vector<TabularColumn> outputColumns;
    std::vector<TabularColumnCells> outputCells(groupColumns.size() + 1);
    for (std::size_t position = 0; position < groupColumns.size(); ++position) {
        // Each group-by column keeps its source name and type and takes the cell of the group's
        // first row.
        outputColumns.push_back(columns[groupColumns[position]]);
        outputCells[position].reserve(groups.size());
        for (const Group& group : groups)
            outputCells[position].appendCell(table.cells(groupColumns[position]), group.firstRow);
    }
    outputColumns.push_back({measureName, TabularType::double_});
    outputCells.back().reserve(groups.size());
    for (const Group& group : groups) {
        const double value = group.measure(aggregation.operation);
        // A sum beyond the range of doubles has no value to draw; leaving the group out would
        // show a chart that silently misses it.
        if (!std::isfinite(value))
            throw VisualizationPipelineError::aggregationOverflow(measureName);
        outputCells.back().appendDouble(value);
    }
    // The new table has one row per group.
    return TabularDataset{std::move(outputColumns), groups.size(), std::move(outputCells), stopToken};
}

// The column of the projected table that a mapping or sort key names.
std::size_t outputColumn(const std::vector<TabularColumn>& columns, const std::string& field)
{
    // The lookup is in the projected table. After aggregation that table holds only the group-by
    // columns and the measure, so a mapping or sort key naming any other source column fails here.
    const auto column = columnIndex(columns, field);
    if (!column)
        throw VisualizationPipelineError::postTransformFieldMissing(field);
    return *column;
}

// A sort key with its column resolved once, so the comparator never looks names up during the
// sort.
struct ResolvedSortKey {
    std::size_t column;
    bool ascending;
};

// Orders the rows by the sort keys, then by their row text keys. Null cells come first in either
// direction, so that one missing value does not make a column unsortable.
void sortRows(const TabularDataset& table, const std::vector<ResolvedSortKey>& resolved, std::vector<std::size_t>& rows)
{
    // The tie-break key spans every column, so rows that are equal on all sort keys still get a
    // fixed order.
    const std::vector<std::size_t> everyColumn = indicesUpTo(table.columns().size());
    // Text keys are built lazily and cached per row, because one row meets many comparisons during
    // a sort.
    std::unordered_map<std::size_t, std::string> textKeys;
    const auto textKey = [&](std::size_t row) -> const std::string& {
        auto found = textKeys.find(row);
        if (found == textKeys.end())
            found = textKeys.emplace(row, rowTextKey(table, row, everyColumn)).first;
        return found->second;
    };
    const auto precedes = [&](std::size_t lhs, std::size_t rhs) {
        for (const ResolvedSortKey& key : resolved) {
            const CellView left = CellView::of(table.cells(key.column), lhs);
            const CellView right = CellView::of(table.cells(key.column), rhs);
            // Nulls come first in both directions: descending, the cells 3, null, 5 sort as null,
            // 5, 3.
            if (left.isNull() != right.isNull())
                return left.isNull();
            const std::weak_ordering order = compare(left, right);
            if (order != 0)
                return key.ascending ? order < 0 : order > 0;
        }
        // Rows that tie on every key fall back to the full-row text key. Only rows whose keys
        // match exactly keep their current order under stable_sort.
        return textKey(lhs) < textKey(rhs);
    };
    std::stable_sort(rows.begin(), rows.end(), precedes);
}

// True only when rows is exactly 0 to rowCount-1, the case where the table can be returned as it
// is.
bool isEveryRowInOrder(const std::vector<std::size_t>& rows, std::size_t rowCount)
{
    if (rows.size() != rowCount)
        return false;
    for (std::size_t position = 0; position < rows.size(); ++position) {
        if (rows[position] != position)
            return false;
    }
    return true;
}

} // namespace

// Computes the dataset's canonical hash here; the overload below takes a hash the caller already
// has.
TabularDataset VisualizationDataPipeline::project(const TabularDataset& dataset, const VisualizationSpec& chart,
                                                  const std::stop_token& stopToken) const
{
    // The spec is validated against the source columns before the hash is compared, so a malformed
    // spec fails first.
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
    // A spec whose recorded hash differs from the dataset's is refused before any row is read.
    if (datasetContentHash != chart.datasetContentHash)
        throw VisualizationPipelineError::invalidDatasetHash();

    // The rows are carried as indices into the table they come from, and their cells copied once,
    // at the end. Without an aggregation or a sort, a limit keeps the first rows that pass the
    // filter, so none after them is kept. The filter still sees every row: a comparison that cannot
    // be made fails the projection wherever its row is.
    const std::size_t kept = !chart.aggregation && chart.sort.empty() && chart.limit
        ? static_cast<std::size_t>(*chart.limit)
        : dataset.rowCount();
    // With limit 10 and no aggregation or sort, kept is 10: every row is still filtered, but only
    // the first 10 that pass are stored.
    std::vector<std::size_t> rows;
    if (chart.filters) {
        // The name index is built once per projection and shared by the evaluation of every row.
        ColumnNameIndex columns;
        for (const TabularColumn& column : dataset.columns())
            columns.insert(column.name);
        for (std::size_t row = 0; row < dataset.rowCount(); ++row) {
            if (row % kCancellationInterval == 0)
                throwIfCancelled(stopToken);
            if (evaluate(*chart.filters, dataset, row, columns) && rows.size() < kept)
                rows.push_back(row);
        }
    } else {
        // Without filters, the first min(kept, rowCount) rows are taken directly: limit 10 on 4
        // rows gives {0, 1, 2, 3}.
        rows = indicesUpTo(std::min(kept, dataset.rowCount()));
    }

    std::optional<TabularDataset> groups;
    if (chart.aggregation) {
        // Aggregation sees only the filtered rows and yields a new table with one row per group.
        // From here on, rows index that table.
        groups = aggregate(dataset, rows, *chart.aggregation, stopToken);
        rows = indicesUpTo(groups->rowCount());
    }
    // table refers either to groups, which lives until the return, or to the input dataset.
    const TabularDataset& table = groups ? *groups : dataset;

    // Mappings are checked here only for existence in the projected table. The index is discarded,
    // and an unknown field throws postTransformFieldMissing.
    for (const VisualizationMapping& mapping : chart.mappings)
        outputColumn(table.columns(), mapping.field);
    std::vector<ResolvedSortKey> sortKeys;
    for (const VisualizationSort& key : chart.sort)
        sortKeys.push_back(
            {outputColumn(table.columns(), key.field), key.direction == VisualizationSortDirection::ascending});
    chart.validateOutputMappings(table.columns());

    if (!sortKeys.empty())
        sortRows(table, sortKeys, rows);
    // The limit is applied after sorting, so it keeps the first rows of the chosen order. On the
    // filter-only path, rows is already no longer than the limit.
    if (chart.limit && static_cast<std::size_t>(*chart.limit) < rows.size())
        rows.resize(static_cast<std::size_t>(*chart.limit));
    // A last cancellation check before any cells are copied.
    throwIfCancelled(stopToken);
    // Every row in its place needs no copy: tables share their cells.
    if (isEveryRowInOrder(rows, table.rowCount()))
        return table;
    return table.selectingRows(rows);
}

// Recomputes the dataset's canonical hash and reports whether it differs from the one the spec
// records. Unlike project, it does not validate the spec.
bool VisualizationDataPipeline::isStale(const VisualizationSpec& chart, const TabularDataset& dataset,
                                        const std::stop_token& stopToken) const
{
    return dataset.canonicalHash(stopToken) != chart.datasetContentHash;
}

} // namespace quillbrae
