#include "Tabular/TabularImporter.h"

#include "Platform/Cancellation.h"
#include "Platform/TextDecoding.h"
#include "Tabular/BoundedJSONScanner.h"
#include "Tabular/CSVColumnTyping.h"
#include "Tabular/CSVTokenizer.h"
#include "Tabular/JSONRowReader.h"
#include "Tabular/TabularImportError.h"

namespace quillbrae {

namespace {

constexpr std::size_t kRowCancellationInterval = 256;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void checkByteLimit(std::string_view data, const TabularImportLimits& limits)
{
    if (static_cast<std::int64_t>(data.size()) > limits.maximumBytes)
        throw TabularImportError::byteLimitExceeded(limits.maximumBytes);
}

// CR LF and lone CR both become LF, inside quoted fields too, so multi-line values hold line feeds
// only.
std::string withLineFeeds(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            result.push_back(text[i]);
            continue;
        }
        result.push_back('\n');
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return result;
}

} // namespace

TabularDataset TabularImporter::parseCSV(std::string_view data, const TabularImportLimits& limits,
                                         const std::stop_token& stopToken)
{
    throwIfCancelled(stopToken);
    checkByteLimit(data, limits);
    if (!isValidUTF8(data))
        throw TabularImportError::invalidUTF8();
    std::string_view text = data;
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    std::string normalized;
    if (text.find('\r') != std::string_view::npos) {
        normalized = withLineFeeds(text);
        text = normalized;
    }

    const CSVRecords records = CSVTokenizer::parseCSVRecords(text, limits, stopToken);
    throwIfCancelled(stopToken);
    if (records.widths.empty())
        return TabularDataset{};

    // The tokenizer has refused records wider than the header; narrower ones are found here, once
    // the whole file is known to be well-formed.
    const std::size_t width = records.widths.front();
    for (std::size_t record = 1; record < records.widths.size(); ++record) {
        if (records.widths[record] != width) {
            throw TabularImportError::raggedRow(static_cast<std::int64_t>(record) + 1, static_cast<std::int64_t>(width),
                                                static_cast<std::int64_t>(records.widths[record]));
        }
    }

    const std::size_t rowCount = records.widths.size() - 1;
    std::vector<CSVColumnTyping> typings(width);
    for (std::size_t row = 0; row < rowCount; ++row) {
        if (row % kRowCancellationInterval == 0)
            throwIfCancelled(stopToken);
        for (std::size_t column = 0; column < width; ++column) {
            const std::size_t field = (row + 1) * width + column;
            typings[column].add(records.fieldText(field), records.fields[field].quoted());
        }
    }

    std::vector<TabularColumn> columns;
    columns.reserve(width);
    for (std::size_t column = 0; column < width; ++column)
        columns.push_back(TabularColumn{std::string{records.fieldText(column)}, typings[column].type()});

    std::vector<TabularRow> rows(rowCount);
    for (std::size_t row = 0; row < rowCount; ++row) {
        if (row % kRowCancellationInterval == 0)
            throwIfCancelled(stopToken);
        rows[row].reserve(width);
        for (std::size_t column = 0; column < width; ++column) {
            const std::size_t field = (row + 1) * width + column;
            rows[row].push_back(CSVColumnTyping::coerceCSVCell(records.fieldText(field), records.fields[field].quoted(),
                                                               columns[column].type));
        }
    }
    return TabularDataset{std::move(columns), std::move(rows), stopToken};
}

TabularDataset TabularImporter::parseJSON(std::string_view data, const TabularImportLimits& limits,
                                          const std::stop_token& stopToken)
{
    return scanJSONRows(data, limits, stopToken);
}

TabularDataset TabularImporter::scanJSONRows(std::string_view data, const TabularImportLimits& limits,
                                             const std::stop_token& stopToken)
{
    throwIfCancelled(stopToken);
    checkByteLimit(data, limits);
    JSONRowsShape shape = BoundedJSONScanner{data, limits, stopToken}.scan();
    const auto cells = static_cast<std::int64_t>(shape.keys.size()) * shape.rowCount;
    if (cells > tabularImportCellBudget(limits))
        throw TabularImportError::cellLimitExceeded(tabularImportCellBudget(limits));
    return JSONRowReader::read(shape, stopToken);
}

} // namespace quillbrae
