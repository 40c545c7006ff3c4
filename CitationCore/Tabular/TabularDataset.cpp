#include "Tabular/TabularDataset.h"

#include "Platform/Cancellation.h"
#include "Platform/JSONReader.h"
#include "Platform/JSONTextWriter.h"
#include "Platform/SHA256Hasher.h"
#include "Platform/Text.h"
#include "Tabular/ColumnNameIndex.h"
#include "Tabular/TabularDatasetError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace quillbrae {

namespace {

constexpr std::size_t kCancellationInterval = 256;

bool fits(const TabularValue& value, TabularType type)
{
    switch (value.kind()) {
    case TabularValue::Kind::null:
        return true;
    case TabularValue::Kind::string:
        return type == TabularType::string;
    case TabularValue::Kind::boolean:
        return type == TabularType::boolean;
    case TabularValue::Kind::integer:
        return type == TabularType::integer || type == TabularType::double_;
    case TabularValue::Kind::double_:
        return type == TabularType::double_ && std::isfinite(value.doubleValue());
    }
    return false;
}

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
        const auto rowNumber = static_cast<std::int64_t>(i) + 1;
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

void writeColumns(JSONTextWriter& writer, const std::vector<TabularColumn>& columns)
{
    writer.raw("[");
    for (std::size_t c = 0; c < columns.size(); ++c) {
        writer.raw(c == 0 ? "{\"name\":" : ",{\"name\":");
        writer.string(columns[c].name);
        writer.raw(",\"type\":\"");
        writer.raw(rawValue(columns[c].type));
        writer.raw("\"}");
    }
    writer.raw("]");
}

void writePlainCell(JSONTextWriter& writer, const TabularValue& value)
{
    switch (value.kind()) {
    case TabularValue::Kind::null:
        writer.null();
        return;
    case TabularValue::Kind::string:
        writer.string(value.stringValue());
        return;
    case TabularValue::Kind::integer:
        writer.integer(value.integerValue());
        return;
    case TabularValue::Kind::double_:
        writer.number(value.doubleValue());
        return;
    case TabularValue::Kind::boolean:
        writer.boolean(value.booleanValue());
        return;
    }
}

// The canonical object of one cell, keys in sorted order ("type" before "value").
void writeCanonicalCell(JSONTextWriter& writer, const TabularValue& value)
{
    writer.raw("{\"type\":\"");
    writer.raw(rawValue(value.kind()));
    if (value.isNull()) {
        writer.raw("\"}");
        return;
    }
    writer.raw("\",\"value\":");
    writePlainCell(writer, value);
    writer.raw("}");
}

// Every byte of the canonical form but the strings' own is known from the cell kinds, so the size is
// estimated closely enough for large tables to be written without reallocation.
std::size_t estimatedCanonicalSize(const std::vector<TabularColumn>& columns, const std::vector<TabularRow>& rows)
{
    constexpr std::size_t bytesPerCell = 40;
    std::size_t size = 64 + columns.size() * 48;
    for (const TabularRow& row : rows) {
        size += 2 + row.size() * bytesPerCell;
        for (const TabularValue& value : row) {
            if (value.kind() == TabularValue::Kind::string)
                size += value.stringValue().size();
        }
    }
    return size;
}

// Writes the canonical bytes into `bytes`, giving them to `drain` whenever a chunk has gathered
// (drain may take and clear them) and once at the end.
template <typename Drain>
void writeCanonicalBytes(const std::vector<TabularColumn>& columns, const std::vector<TabularRow>& rows,
                         std::string& bytes, std::size_t chunkSize, Drain drain, const std::stop_token& stopToken)
{
    JSONTextWriter writer{bytes};
    writer.raw("{\"columns\":");
    writeColumns(writer, columns);
    writer.raw(",\"rows\":[");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i % kCancellationInterval == 0)
            throwIfCancelled(stopToken);
        writer.raw(i == 0 ? "[" : ",[");
        const TabularRow& row = rows[i];
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c != 0)
                writer.raw(",");
            writeCanonicalCell(writer, row[c]);
        }
        writer.raw("]");
        if (bytes.size() >= chunkSize)
            drain(bytes);
    }
    writer.raw("]}");
    drain(bytes);
}

} // namespace

TabularDataset::TabularDataset(std::vector<TabularColumn> columns, std::vector<TabularRow> rows,
                               const std::stop_token& stopToken)
{
    checkColumns(columns);
    checkRows(columns, rows, stopToken);
    columns_ = std::move(columns);
    rows_ = std::move(rows);
}

TabularDataset TabularDataset::fromJSON(const JSONReader& reader, const std::stop_token& stopToken)
{
    return TabularDataset{reader.required<std::vector<TabularColumn>>("columns"),
                          reader.required<std::vector<TabularRow>>("rows"), stopToken};
}

nlohmann::ordered_json TabularDataset::toJSON() const
{
    nlohmann::ordered_json columns = nlohmann::ordered_json::array();
    for (const TabularColumn& column : columns_)
        columns.push_back(column.toJSON());
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const TabularRow& row : rows_) {
        nlohmann::ordered_json cells = nlohmann::ordered_json::array();
        for (const TabularValue& value : row)
            cells.push_back(value.toJSON());
        rows.push_back(std::move(cells));
    }
    return {{"columns", std::move(columns)}, {"rows", std::move(rows)}};
}

std::string TabularDataset::canonicalBytes(const std::stop_token& stopToken) const
{
    throwIfCancelled(stopToken);
    std::string bytes;
    bytes.reserve(estimatedCanonicalSize(columns_, rows_));
    writeCanonicalBytes(
        columns_, rows_, bytes, std::numeric_limits<std::size_t>::max(), [](std::string&) {}, stopToken);
    throwIfCancelled(stopToken);
    return bytes;
}

std::string TabularDataset::canonicalSchemaBytes(const std::stop_token& stopToken) const
{
    throwIfCancelled(stopToken);
    std::string bytes;
    JSONTextWriter writer{bytes};
    writeColumns(writer, columns_);
    throwIfCancelled(stopToken);
    return bytes;
}

std::string TabularDataset::canonicalHash(const std::stop_token& stopToken) const
{
    // The canonical bytes are hashed as they are written, a chunk at a time, rather than kept whole:
    // the digest is the same and a large table's bytes never have to be held at once.
    constexpr std::size_t chunkSize = 1 << 20;
    throwIfCancelled(stopToken);
    SHA256Hasher hasher;
    std::string chunk;
    chunk.reserve(2 * chunkSize);
    writeCanonicalBytes(
        columns_, rows_, chunk, chunkSize,
        [&hasher](std::string& bytes) {
            hasher.update(bytes);
            bytes.clear();
        },
        stopToken);
    std::string hash = hasher.finish();
    throwIfCancelled(stopToken);
    return hash;
}

std::string TabularDataset::talvikRowsJSON(const std::stop_token& stopToken) const
{
    throwIfCancelled(stopToken);
    // Keys in the serializer's sorted order (byte order of the names), each written once with its
    // quotes and colon.
    std::vector<std::size_t> order(columns_.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [this](std::size_t lhs, std::size_t rhs) { return columns_[lhs].name < columns_[rhs].name; });
    std::vector<std::string> keys;
    keys.reserve(order.size());
    for (const std::size_t column : order) {
        std::string key;
        JSONTextWriter{key}.string(columns_[column].name);
        key.push_back(':');
        keys.push_back(std::move(key));
    }

    std::string bytes;
    bytes.reserve(estimatedCanonicalSize(columns_, rows_) / 2);
    JSONTextWriter writer{bytes};
    writer.raw("[");
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (i % kCancellationInterval == 0)
            throwIfCancelled(stopToken);
        writer.raw(i == 0 ? "{" : ",{");
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (k != 0)
                writer.raw(",");
            writer.raw(keys[k]);
            writePlainCell(writer, rows_[i][order[k]]);
        }
        writer.raw("}");
    }
    writer.raw("]");
    throwIfCancelled(stopToken);
    return bytes;
}

} // namespace quillbrae
