/*
 * Validates a table, stores it column by column and writes it out. The constructors check column
 * names, row widths and that each cell fits its column's type. They then keep the columns, the row
 * count and one TabularColumnCells per column in a Contents behind a shared pointer. Canonical
 * bytes and the plain rows JSON are written in row blocks, which may be produced on worker threads
 * yet reach the consumer in row order. Equality compares texts by canonical equivalence.
 */
#include "Tabular/TabularDataset.h"

#include "Platform/Cancellation.h"
#include "Platform/ConcurrencyLimit.h"
#include "Platform/ConcurrentMap.h"
#include "Platform/JSONReader.h"
#include "Platform/JSONTextWriter.h"
#include "Platform/Text.h"
#include "Tabular/ColumnNameIndex.h"
#include "Tabular/TabularDatasetError.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>
#include <stdexcept>

namespace quillbrae {

// Holds one cells entry per column, each with rowCount cells; when the pointer is null, contents()
// supplies an empty instance.
struct TabularDataset::Contents {
    std::vector<TabularColumn> columns;
    std::size_t rowCount = 0;
    std::vector<TabularColumnCells> cells;
};

namespace {

using Kind = TabularValue::Kind;

// Cancellation is checked at rows that are multiples of 256, which bounds the work between checks
// without checking every row.
constexpr std::size_t kCancellationInterval = 256;

// Null fits any column, and an integer also fits a double column; a double never fits an integer
// column.
bool fits(Kind kind, TabularType type)
{
    switch (kind) {
    case Kind::null:
        return true;
    case Kind::string:
        return type == TabularType::string;
    case Kind::boolean:
        return type == TabularType::boolean;
    case Kind::integer:
        return type == TabularType::integer || type == TabularType::double_;
    case Kind::double_:
        return type == TabularType::double_;
    }
    return false;
}

bool fits(const TabularValue& value, TabularType type)
{
    // Non-finite doubles, NaN and the infinities, are refused even in a double column.
    return fits(value.kind(), type) && (value.kind() != Kind::double_ || std::isfinite(value.doubleValue()));
}

bool fits(const TabularColumnCells& cells, std::size_t row, TabularType type)
{
    const Kind kind = cells.kind(row);
    return fits(kind, type) && (kind != Kind::double_ || std::isfinite(cells.doubleValue(row)));
}

// A name made only of whitespace and newlines is refused, while a name with spaces around it is
// kept untrimmed. A name the index refuses to insert is reported as a duplicate.
void checkColumns(const std::vector<TabularColumn>& columns)
{
    ColumnNameIndex names;
    for (const TabularColumn& column : columns) {
        if (trimmedWhitespaceAndNewlines(column.name).empty())
            throw TabularDatasetError::emptyColumnName();
        if (!names.insert(column.name).second)
            throw TabularDatasetError::duplicateColumn(column.name);
    }
}

void checkRows(const std::vector<TabularColumn>& columns, const std::vector<TabularRow>& rows,
               const std::stop_token& stopToken)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i % kCancellationInterval == 0)
            throwIfCancelled(stopToken);
        const TabularRow& row = rows[i];
        // Rows are numbered from 1 in errors.
        const auto rowNumber = static_cast<std::int64_t>(i) + 1;
        // Width is checked before the cells, so row[c] below never reads past a short row and the
        // extra cells of a long row are not ignored.
        if (row.size() != columns.size()) {
            throw TabularDatasetError::rowWidth(rowNumber, static_cast<std::int64_t>(columns.size()),
                                                static_cast<std::int64_t>(row.size()));
        }
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (!fits(row[c], columns[c].type))
                throw TabularDatasetError::incompatibleValue(rowNumber, columns[c].name);
        }
    }
}

// The first misfit in row order, as a check row by row would meet it: the earliest row with one,
// and in it the first column.
void checkCells(const std::vector<TabularColumn>& columns, std::size_t rowCount,
                const std::vector<TabularColumnCells>& cells, const std::stop_token& stopToken)
{
    if (cells.size() != columns.size())
        throw std::invalid_argument("a table needs the cells of every column");
    // firstRow starts at rowCount, meaning no misfit found yet. Each column is scanned only up to
    // the earliest misfit so far, so a later column can replace it only with an earlier row. With
    // misfits at row 5 of both column 0 and column 1, column 1 stops before row 5 and column 0 is
    // reported.
    std::size_t firstRow = rowCount;
    std::size_t firstColumn = 0;
    for (std::size_t column = 0; column < columns.size(); ++column) {
        if (cells[column].size() != rowCount)
            throw std::invalid_argument("every column of a table has a cell in every row");
        for (std::size_t row = 0; row < firstRow; ++row) {
            if (row % kCancellationInterval == 0)
                throwIfCancelled(stopToken);
            if (!fits(cells[column], row, columns[column].type)) {
                firstRow = row;
                firstColumn = column;
                break;
            }
        }
    }
    // Checked again because a column scan may run no iterations, as when rowCount is zero or a
    // misfit sits at row 0.
    throwIfCancelled(stopToken);
    if (firstRow < rowCount)
        throw TabularDatasetError::incompatibleValue(static_cast<std::int64_t>(firstRow) + 1,
                                                     columns[firstColumn].name);
}

std::vector<TabularColumnCells> cellsOfRows(std::size_t width, const std::vector<TabularRow>& rows)
{
    // Callers must already have checked every row's width, since row[column] is read unchecked.
    std::vector<TabularColumnCells> cells(width);
    for (std::size_t column = 0; column < width; ++column) {
        cells[column].reserve(rows.size());
        for (const TabularRow& row : rows)
            cells[column].append(row[column]);
    }
    return cells;
}

void writeColumns(JSONTextWriter& writer, const std::vector<TabularColumn>& columns)
{
    writer.raw("[");
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // Written by hand with "name" before "type", so the canonical form and the schema alone
        // share these bytes.
        writer.raw(c == 0 ? "{\"name\":" : ",{\"name\":");
        writer.string(columns[c].name);
        writer.raw(",\"type\":\"");
        writer.raw(rawValue(columns[c].type));
        writer.raw("\"}");
    }
    writer.raw("]");
}

void writePlainCell(JSONTextWriter& writer, const TabularColumnCells& cells, std::size_t row)
{
    switch (cells.kind(row)) {
    case Kind::null:
        writer.null();
        return;
    case Kind::string:
        writer.string(cells.stringValue(row));
        return;
    case Kind::integer:
        writer.integer(cells.integerValue(row));
        return;
    case Kind::double_:
        writer.number(cells.doubleValue(row));
        return;
    case Kind::boolean:
        writer.boolean(cells.booleanValue(row));
        return;
    }
}

// The canonical object of one cell, keys in sorted order ("type" before "value").
void writeCanonicalCell(JSONTextWriter& writer, const TabularColumnCells& cells, std::size_t row)
{
    // A null cell closes its object at once, with no value key; the other kinds open the object
    // and fall through to the plain value and the closing brace.
    switch (cells.kind(row)) {
    case Kind::null:
        writer.raw(R"({"type":"null"})");
        return;
    case Kind::string:
        writer.raw(R"({"type":"string","value":)");
        break;
    case Kind::integer:
        writer.raw(R"({"type":"integer","value":)");
        break;
    case Kind::double_:
        writer.raw(R"({"type":"double","value":)");
        break;
    case Kind::boolean:
        writer.raw(R"({"type":"boolean","value":)");
        break;
    }
    writePlainCell(writer, cells, row);
    writer.raw("}");
}

// Rows [begin, end) of the canonical "rows" array, each after its separator.
void writeCanonicalRows(std::string& bytes, const std::vector<TabularColumnCells>& cells, std::size_t begin,
                        std::size_t end, const std::stop_token& stopToken)
{
    JSONTextWriter writer{bytes};
    for (std::size_t row = begin; row < end; ++row) {
        if (row % kCancellationInterval == 0)
            throwIfCancelled(stopToken);
        // The separator follows the row's index in the whole table, not in its block, so blocks
        // written apart join into one array: row 0 writes [ and every later row ,[.
        writer.raw(row == 0 ? "[" : ",[");
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c != 0)
                writer.raw(",");
            writeCanonicalCell(writer, cells[c], row);
        }
        writer.raw("]");
    }
}

// Every byte of the canonical form but the texts' own is known from the cell kinds, so the size of a
// row is estimated closely enough from the texts a column holds.
std::size_t estimatedRowBytes(const std::vector<TabularColumnCells>& cells, std::size_t rowCount)
{
    // Example: three columns, 1,000 rows and 50,000 bytes of stored text give 2 + 3 * 40 + 50 =
    // 172 bytes per row. The stored text bytes include the length prefixes.
    constexpr std::size_t bytesPerCell = 40;
    std::size_t textBytes = 0;
    for (const TabularColumnCells& column : cells)
        textBytes += column.textBytes();
    return 2 + cells.size() * bytesPerCell + (rowCount == 0 ? 0 : textBytes / rowCount);
}

// Writes rows of a large table in blocks on the worker pool and hands the blocks to `consume` in
// row order. The blocks of one round are written while those of the round before are consumed, so a
// consumer that must take the bytes in order (a hash) is kept busy. A table of one block is written
// on the calling thread.
template <typename WriteRows, typename Consume>
void writeRowsInBlocks(std::size_t rowCount, std::size_t rowBytes, WriteRows writeRows, Consume consume,
                       const std::stop_token& stopToken)
{
    // With 172-byte rows, a block holds 1,048,576 / 172 / 256 = 23 intervals, or 5,888 rows. Rows
    // over 4,096 bytes give 0 intervals, which is raised to 1, so a block never has fewer than 256
    // rows.
    constexpr std::size_t kBlockBytes = 1 << 20;
    // Blocks start at multiples of the cancellation interval, so each block checks where a pass
    // row by row would.
    const std::size_t rowsPerBlock =
        std::max<std::size_t>(1, kBlockBytes / std::max<std::size_t>(rowBytes, 1) / kCancellationInterval)
        * kCancellationInterval;
    // Rounds up, so 10,000 rows at 5,888 per block make two blocks. No rows make zero blocks,
    // which takes the single-block path and consumes one empty string.
    const std::size_t blockCount = (rowCount + rowsPerBlock - 1) / rowsPerBlock;
    if (blockCount <= 1) {
        std::string bytes;
        bytes.reserve(rowBytes * rowCount);
        writeRows(bytes, 0, rowCount, stopToken);
        consume(bytes);
        return;
    }
    // Each round writes two blocks per worker, and the map is allowed one more concurrent task
    // than that width, for the consumer task.
    const int width = ConcurrencyLimit::forCPUWork();
    const auto blocksPerRound = static_cast<std::size_t>(2 * width);
    std::vector<std::string> written; // by the round before, consumed during this one
    // After the last blocks are written, one more round runs with only the consumer task so that
    // they are consumed; written is then empty and the loop ends.
    for (std::size_t first = 0; first < blockCount || !written.empty(); first += blocksPerRound) {
        const std::size_t last = std::min(blockCount, first + blocksPerRound);
        // Task 0 consumes what the round before wrote; task k writes block first + k - 1.
        std::vector<std::size_t> tasks(1 + (last > first ? last - first : 0));
        std::iota(tasks.begin(), tasks.end(), 0);
        std::vector<std::string> results = throwingConcurrentMap(
            tasks, width + 1,
            [&](std::size_t task, const std::stop_token& taskToken) {
                std::string bytes;
                if (task == 0) {
                    for (std::string& block : written)
                        consume(block);
                    return bytes;
                }
                // Block indices count across the whole table, so task k writes rows from (first +
                // k - 1) * rowsPerBlock up to the next block's start or rowCount.
                const std::size_t begin = (first + task - 1) * rowsPerBlock;
                const std::size_t end = std::min(rowCount, begin + rowsPerBlock);
                // Leaves one row of room beyond the estimate.
                bytes.reserve(rowBytes * (end - begin) + rowBytes);
                writeRows(bytes, begin, end, taskToken);
                return bytes;
            },
            stopToken);
        // Result 0 is the consumer's empty string; the rest, taken in task order, are this round's
        // blocks in row order, held for the next round's consumer.
        written.assign(std::make_move_iterator(results.begin() + 1), std::make_move_iterator(results.end()));
    }
}

bool equalCells(const TabularColumnCells& lhs, const TabularColumnCells& rhs, std::size_t row)
{
    // Kinds must match, so integer 1 and double 1.0 differ. Doubles compare with ==, so -0.0
    // equals 0.0, and texts compare by canonical equivalence.
    if (lhs.kind(row) != rhs.kind(row))
        return false;
    switch (lhs.kind(row)) {
    case Kind::null:
        return true;
    case Kind::string:
        return canonicallyEquivalent(lhs.stringValue(row), rhs.stringValue(row));
    case Kind::integer:
        return lhs.integerValue(row) == rhs.integerValue(row);
    case Kind::double_:
        return lhs.doubleValue(row) == rhs.doubleValue(row);
    case Kind::boolean:
        return lhs.booleanValue(row) == rhs.booleanValue(row);
    }
    return false;
}

} // namespace

TabularDataset::TabularDataset() : contents_(std::make_shared<Contents>())
{
}

TabularDataset::TabularDataset(std::vector<TabularColumn> columns, std::vector<TabularRow> rows,
                               const std::stop_token& stopToken)
{
    // All checks run before any storage is built. cellsOfRows reads columns.size() before columns
    // is moved away.
    checkColumns(columns);
    checkRows(columns, rows, stopToken);
    auto contents = std::make_shared<Contents>();
    contents->cells = cellsOfRows(columns.size(), rows);
    contents->columns = std::move(columns);
    contents->rowCount = rows.size();
    contents_ = std::move(contents);
}

TabularDataset::TabularDataset(std::vector<TabularColumn> columns, std::size_t rowCount,
                               std::vector<TabularColumnCells> cells, const std::stop_token& stopToken)
{
    checkColumns(columns);
    // Cells built elsewhere get the same checks as rows: std::invalid_argument for a shape
    // mismatch, and TabularDatasetError for the first misfit in row order.
    checkCells(columns, rowCount, cells, stopToken);
    auto contents = std::make_shared<Contents>();
    contents->columns = std::move(columns);
    contents->rowCount = rowCount;
    contents->cells = std::move(cells);
    contents_ = std::move(contents);
}

const TabularDataset::Contents& TabularDataset::contents() const
{
    // A table moved from is left without contents; it reads as the empty table.
    static const Contents empty;
    return contents_ ? *contents_ : empty;
}

TabularDataset TabularDataset::fromJSON(const JSONReader& reader, const std::stop_token& stopToken)
{
    // Parsing only reads the two arrays; the constructor then applies all of the table's checks.
    return TabularDataset{reader.required<std::vector<TabularColumn>>("columns"),
                          reader.required<std::vector<TabularRow>>("rows"), stopToken};
}

nlohmann::ordered_json TabularDataset::toJSON() const
{
    const Contents& table = contents();
    nlohmann::ordered_json columns = nlohmann::ordered_json::array();
    for (const TabularColumn& column : table.columns)
        columns.push_back(column.toJSON());
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (std::size_t row = 0; row < table.rowCount; ++row) {
        nlohmann::ordered_json cells = nlohmann::ordered_json::array();
        for (const TabularColumnCells& column : table.cells)
            cells.push_back(column.value(row).toJSON());
        rows.push_back(std::move(cells));
    }
    return {{"columns", std::move(columns)}, {"rows", std::move(rows)}};
}

const std::vector<TabularColumn>& TabularDataset::columns() const
{
    return contents().columns;
}

std::size_t TabularDataset::rowCount() const
{
    return contents().rowCount;
}

const TabularColumnCells& TabularDataset::cells(std::size_t column) const
{
    // at throws std::out_of_range for an index past the last column.
    return contents().cells.at(column);
}

std::vector<TabularRow> TabularDataset::rows() const
{
    const Contents& table = contents();
    std::vector<TabularRow> rows(table.rowCount);
    for (std::size_t row = 0; row < table.rowCount; ++row) {
        rows[row].reserve(table.cells.size());
        for (const TabularColumnCells& column : table.cells)
            rows[row].push_back(column.value(row));
    }
    return rows;
}

TabularDataset TabularDataset::selectingRows(const std::vector<std::size_t>& rows) const
{
    const Contents& table = contents();
    // Every index is checked before anything is built. Indices may repeat or come in any order,
    // and the result keeps that order.
    for (const std::size_t row : rows) {
        if (row >= table.rowCount)
            throw std::out_of_range("a row past the last row of the table");
    }
    auto selected = std::make_shared<Contents>();
    selected->columns = table.columns;
    selected->rowCount = rows.size();
    selected->cells.resize(table.cells.size());
    for (std::size_t column = 0; column < table.cells.size(); ++column) {
        TabularColumnCells& cells = selected->cells[column];
        cells.reserve(rows.size());
        for (const std::size_t row : rows)
            cells.appendCell(table.cells[column], row);
    }
    // A default table has its contents replaced, skipping the checks, because its columns and
    // cells come from a table that already passed them.
    TabularDataset result;
    result.contents_ = std::move(selected);
    return result;
}

void TabularDataset::writeCanonicalBytes(const std::function<void(std::string_view)>& consume,
                                         const std::stop_token& stopToken) const
{
    const Contents& table = contents();
    throwIfCancelled(stopToken);
    std::string head;
    JSONTextWriter writer{head};
    // The head, made of the schema and the opening of the rows array, is consumed before any row
    // block, and the closing ]} after the last one.
    writer.raw("{\"columns\":");
    writeColumns(writer, table.columns);
    writer.raw(",\"rows\":[");
    consume(head);
    writeRowsInBlocks(
        table.rowCount, estimatedRowBytes(table.cells, table.rowCount),
        [&table](std::string& block, std::size_t begin, std::size_t end, const std::stop_token& blockToken) {
            writeCanonicalRows(block, table.cells, begin, end, blockToken);
        },
        [&consume](const std::string& block) { consume(block); }, stopToken);
    consume("]}");
    throwIfCancelled(stopToken);
}

std::string TabularDataset::canonicalBytes(const std::stop_token& stopToken) const
{
    const Contents& table = contents();
    std::string bytes;
    // The reservation is 64 bytes of framing, 48 per column description, and the row estimate for
    // every row.
    bytes.reserve(64 + table.columns.size() * 48 + estimatedRowBytes(table.cells, table.rowCount) * table.rowCount);
    writeCanonicalBytes([&bytes](std::string_view block) { bytes.append(block); }, stopToken);
    return bytes;
}

std::string TabularDataset::canonicalSchemaBytes(const std::stop_token& stopToken) const
{
    throwIfCancelled(stopToken);
    std::string bytes;
    JSONTextWriter writer{bytes};
    writeColumns(writer, contents().columns);
    throwIfCancelled(stopToken);
    return bytes;
}

std::string TabularDataset::talvikRowsJSON(const std::stop_token& stopToken) const
{
    const Contents& table = contents();
    std::string bytes;
    // Half the canonical estimate, since these rows carry no per-cell type objects.
    bytes.reserve(2 + estimatedRowBytes(table.cells, table.rowCount) / 2 * table.rowCount);
    writeTalvikRowsJSON([&bytes](std::string_view block) { bytes.append(block); }, stopToken);
    return bytes;
}

void TabularDataset::writeTalvikRowsJSON(const std::function<void(std::string_view)>& consume,
                                         const std::stop_token& stopToken) const
{
    const Contents& table = contents();
    throwIfCancelled(stopToken);
    // Keys in the serializer's sorted order (byte order of the names), each written once with its
    // quotes and colon.
    std::vector<std::size_t> order(table.columns.size());
    std::iota(order.begin(), order.end(), 0);
    // The < of std::string compares bytes, so names sort in byte order, not by canonical form;
    // keys[k] belongs to column order[k].
    std::sort(order.begin(), order.end(),
              [&table](std::size_t lhs, std::size_t rhs) { return table.columns[lhs].name < table.columns[rhs].name; });
    std::vector<std::string> keys;
    keys.reserve(order.size());
    for (const std::size_t column : order) {
        std::string key;
        JSONTextWriter{key}.string(table.columns[column].name);
        key.push_back(':');
        keys.push_back(std::move(key));
    }

    consume("[");
    writeRowsInBlocks(
        table.rowCount, estimatedRowBytes(table.cells, table.rowCount) / 2,
        [&](std::string& block, std::size_t begin, std::size_t end, const std::stop_token& blockToken) {
            JSONTextWriter writer{block};
            for (std::size_t row = begin; row < end; ++row) {
                if (row % kCancellationInterval == 0)
                    throwIfCancelled(blockToken);
                // As in the canonical rows, the separator follows the global row index, so blocks
                // join into one array of objects.
                writer.raw(row == 0 ? "{" : ",{");
                for (std::size_t k = 0; k < order.size(); ++k) {
                    if (k != 0)
                        writer.raw(",");
                    writer.raw(keys[k]);
                    writePlainCell(writer, table.cells[order[k]], row);
                }
                writer.raw("}");
            }
        },
        [&consume](const std::string& block) { consume(block); }, stopToken);
    consume("]");
    throwIfCancelled(stopToken);
}

std::vector<TabularColumnCells> TabularDataset::takeCells() &&
{
    if (!contents_)
        return {};
    std::vector<TabularColumnCells> cells;
    // A sole owner moves its cells out; while other tables share the contents, the cells are
    // copied so those tables keep theirs. Either way, this table is then left empty.
    if (contents_.use_count() == 1)
        cells = std::move(const_cast<Contents&>(*contents_).cells);
    else
        cells = contents_->cells;
    contents_.reset();
    return cells;
}

bool operator==(const TabularDataset& lhs, const TabularDataset& rhs)
{
    const TabularDataset::Contents& left = lhs.contents();
    const TabularDataset::Contents& right = rhs.contents();
    // The same contents, including two empty tables both read through the static instance, are
    // equal without a scan.
    if (&left == &right)
        return true;
    // Columns compare in order, by type and canonically equivalent name, so the same columns in
    // another order make the tables unequal.
    if (left.columns != right.columns || left.rowCount != right.rowCount)
        return false;
    for (std::size_t column = 0; column < left.cells.size(); ++column) {
        for (std::size_t row = 0; row < left.rowCount; ++row) {
            if (!equalCells(left.cells[column], right.cells[column], row))
                return false;
        }
    }
    return true;
}

} // namespace quillbrae
