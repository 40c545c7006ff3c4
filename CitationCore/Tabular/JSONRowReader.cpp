#include "Tabular/JSONRowReader.h"

#include "Platform/Cancellation.h"
#include "Platform/ConcurrencyLimit.h"
#include "Platform/ConcurrentMap.h"
#include "Platform/JSONTextWriter.h"
#include "Platform/NumberText.h"
#include "Platform/Text.h"
#include "Tabular/ColumnNameIndex.h"
#include "Tabular/TabularImportError.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

namespace quillbrae {

namespace {

constexpr std::size_t kRowCancellationInterval = 256;

// What a column has held so far, to infer its type once all rows are read.
struct ColumnContents {
    bool integers = false;
    bool doubles = false;
    bool booleans = false;
    bool strings = false;

    TabularType type() const
    {
        if (strings || (booleans && (integers || doubles)))
            return TabularType::string;
        if (booleans)
            return TabularType::boolean;
        if (doubles)
            return TabularType::double_;
        return integers ? TabularType::integer : TabularType::string;
    }

    void note(TabularValue::Kind kind)
    {
        switch (kind) {
        case TabularValue::Kind::integer:
            integers = true;
            return;
        case TabularValue::Kind::double_:
            doubles = true;
            return;
        case TabularValue::Kind::boolean:
            booleans = true;
            return;
        case TabularValue::Kind::string:
            strings = true;
            return;
        case TabularValue::Kind::null:
            return;
        }
    }

    void merge(const ColumnContents& other)
    {
        integers = integers || other.integers;
        doubles = doubles || other.doubles;
        booleans = booleans || other.booleans;
        strings = strings || other.strings;
    }
};

TabularValue numberValue(double value)
{
    // -2^63 is exact as a double; 2^63 is the first value beyond the range.
    constexpr double lowest = -9223372036854775808.0;
    if (std::trunc(value) == value && value >= lowest && value < -lowest)
        return TabularValue::integer(static_cast<std::int64_t>(value));
    return TabularValue::double_(value);
}

// Fills one row at a time from the parser's events. The scan has already proved each object to hold
// scalars only, so the events come in that shape; any other event stops the parse as invalid JSON.
// A key repeated within one object keeps its last value, and only the values kept count towards
// their columns' types, once the row is complete.
class RowCollector final : public nlohmann::json_sax<nlohmann::json> {
public:
    RowCollector(const ColumnNameIndex& columns, std::vector<ColumnContents>& contents)
        : columns_(columns), contents_(contents)
    {
    }

    void beginRow(TabularRow& row)
    {
        row_ = &row;
        depth_ = 0;
        member_ = 0;
    }

    // Notes what the row's columns hold once its last value for each key is known.
    void endRow()
    {
        for (std::size_t column = 0; column < row_->size(); ++column)
            contents_[column].note((*row_)[column].kind());
    }

    bool null() override { return store(TabularValue::null()); }
    bool boolean(bool value) override { return store(TabularValue::boolean(value)); }
    bool number_integer(number_integer_t value) override { return store(TabularValue::integer(value)); }
    bool number_unsigned(number_unsigned_t value) override
    {
        if (value <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return store(TabularValue::integer(static_cast<std::int64_t>(value)));
        return store(TabularValue::double_(static_cast<double>(value)));
    }
    // The parser reads doubles with strtod in the process locale and keeps the literal with the
    // locale's decimal point in place of ".". The value is read again from the literal with the
    // locale-independent reader, the decimal point put back first: a JSON number holds no character
    // but digits, signs, "e" and the point. The parser has already refused literals that overflow.
    bool number_float(number_float_t, const string_t& literal) override
    {
        std::string text = literal;
        for (char& c : text) {
            if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E'))
                c = '.';
        }
        const auto value = readCDouble(text);
        return value && store(numberValue(*value));
    }
    bool string(string_t& value) override { return store(TabularValue::string(std::move(value))); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return depth_++ == 0; }
    bool key(string_t& key) override
    {
        column_ = columnOf(key);
        ++member_;
        return true;
    }
    bool end_object() override
    {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override { return false; }
    bool end_array() override { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool store(TabularValue value)
    {
        if (depth_ != 1)
            return false;
        (*row_)[column_] = std::move(value);
        return true;
    }

    // Objects of one file almost always repeat their keys in the same order, so the column of the
    // previous object's key at the same position is tried first.
    std::size_t columnOf(const std::string& key)
    {
        if (member_ < recentKeys_.size() && recentKeys_[member_].first == key)
            return recentKeys_[member_].second;
        // The scan has decoded every key of the input the same way, so each has its column.
        const std::size_t column = columns_.find(key).value();
        if (member_ < recentKeys_.size())
            recentKeys_[member_] = {key, column};
        else
            recentKeys_.emplace_back(key, column);
        return column;
    }

    const ColumnNameIndex& columns_;
    std::vector<ColumnContents>& contents_;
    TabularRow* row_ = nullptr;
    std::vector<std::pair<std::string, std::size_t>> recentKeys_;
    int depth_ = 0;
    std::size_t member_ = 0;
    std::size_t column_ = 0;
};

// Rows are parsed in chunks on the worker pool. The scan has delimited every object, so chunks
// share nothing but the column index; what each chunk's columns held is merged afterwards.
constexpr std::size_t kRowsPerChunk = 2048;

struct RowChunk {
    std::size_t begin = 0;
    std::size_t end = 0;
};

std::vector<RowChunk> rowChunks(std::size_t rowCount)
{
    std::vector<RowChunk> chunks;
    for (std::size_t begin = 0; begin < rowCount; begin += kRowsPerChunk)
        chunks.push_back({begin, std::min(rowCount, begin + kRowsPerChunk)});
    return chunks;
}

std::string integerText(std::int64_t value)
{
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string{buffer.data(), result.ptr};
}

// Appends a cell converted to its column's inferred type: integers widen in double columns, and in
// string columns every scalar becomes its text.
void appendCoerced(TabularColumnCells& cells, const TabularColumnCells& read, std::size_t row, TabularType type)
{
    switch (read.kind(row)) {
    case TabularValue::Kind::integer:
        if (type == TabularType::double_)
            cells.appendDouble(static_cast<double>(read.integerValue(row)));
        else if (type == TabularType::string)
            cells.appendString(integerText(read.integerValue(row)));
        else
            cells.appendInteger(read.integerValue(row));
        return;
    case TabularValue::Kind::double_:
        if (type == TabularType::string)
            cells.appendString(JSONTextWriter::numberText(read.doubleValue(row)));
        else
            cells.appendDouble(read.doubleValue(row));
        return;
    case TabularValue::Kind::boolean:
        if (type == TabularType::string)
            cells.appendString(read.booleanValue(row) ? "true" : "false");
        else
            cells.appendBoolean(read.booleanValue(row));
        return;
    case TabularValue::Kind::string:
        cells.appendString(read.stringValue(row));
        return;
    case TabularValue::Kind::null:
        cells.appendNull();
        return;
    }
}

// The cells one chunk of rows read, column by column, and what each column held.
struct ChunkCells {
    std::vector<TabularColumnCells> columns;
    std::vector<ColumnContents> contents;
};

} // namespace

TabularDataset JSONRowReader::read(const JSONRowsShape& shape, const std::stop_token& stopToken)
{
    // Ascending order of Unicode scalar values after canonical normalization: byte order of the NFC
    // forms, since UTF-8 keeps that order.
    std::vector<std::pair<std::string, const std::string*>> sortedKeys;
    sortedKeys.reserve(shape.keys.size());
    for (const std::string& key : shape.keys)
        sortedKeys.emplace_back(normalizedNFC(key), &key);
    std::sort(sortedKeys.begin(), sortedKeys.end());

    ColumnNameIndex columnIndex;
    for (const auto& [normalized, key] : sortedKeys)
        columnIndex.insert(*key);
    const std::size_t width = sortedKeys.size();

    const std::size_t rowCount = shape.objects.size();
    std::vector<ChunkCells> chunks = throwingConcurrentMap(
        rowChunks(rowCount), ConcurrencyLimit::forCPUWork(),
        [&](const RowChunk& chunk, const std::stop_token& chunkToken) {
            ChunkCells cells{std::vector<TabularColumnCells>(width), std::vector<ColumnContents>(width)};
            for (TabularColumnCells& column : cells.columns)
                column.reserve(chunk.end - chunk.begin);
            RowCollector collector{columnIndex, cells.contents};
            TabularRow row;
            for (std::size_t index = chunk.begin; index < chunk.end; ++index) {
                if ((index - chunk.begin) % kRowCancellationInterval == 0)
                    throwIfCancelled(chunkToken);
                row.assign(width, TabularValue::null());
                collector.beginRow(row);
                const std::string_view object = shape.objects[index];
                if (!nlohmann::json::sax_parse(object.begin(), object.end(), &collector))
                    throw TabularImportError::invalidJSON();
                collector.endRow();
                for (std::size_t column = 0; column < width; ++column)
                    cells.columns[column].append(row[column]);
            }
            return cells;
        },
        stopToken);

    std::vector<ColumnContents> contents(width);
    for (const ChunkCells& chunk : chunks)
        for (std::size_t column = 0; column < width; ++column)
            contents[column].merge(chunk.contents[column]);

    std::vector<TabularColumn> columns;
    columns.reserve(width);
    for (std::size_t column = 0; column < width; ++column)
        columns.push_back(TabularColumn{*sortedKeys[column].second, contents[column].type()});

    // Each column gathers its chunks' cells in row order, converted to its type, and lets them go.
    std::vector<std::size_t> columnIndexes(width);
    std::iota(columnIndexes.begin(), columnIndexes.end(), 0);
    std::vector<TabularColumnCells> cells = throwingConcurrentMap(
        columnIndexes, ConcurrencyLimit::forTableWork(rowCount * width),
        [&](std::size_t column, const std::stop_token& columnToken) {
            // The texts' room is made once: grown as they come, a long column's texts would be
            // copied on the way. Numbers that become texts may still grow it.
            std::size_t textBytes = 0;
            for (const ChunkCells& chunk : chunks)
                textBytes += chunk.columns[column].textBytes();
            TabularColumnCells gathered;
            gathered.reserve(rowCount, textBytes);
            for (ChunkCells& chunk : chunks) {
                throwIfCancelled(columnToken);
                const TabularColumnCells& read = chunk.columns[column];
                for (std::size_t row = 0; row < read.size(); ++row)
                    appendCoerced(gathered, read, row, columns[column].type);
                chunk.columns[column] = TabularColumnCells{};
            }
            return gathered;
        },
        stopToken);
    return TabularDataset{std::move(columns), rowCount, std::move(cells), stopToken};
}

} // namespace quillbrae
