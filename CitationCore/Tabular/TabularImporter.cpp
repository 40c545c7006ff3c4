/*
 * Prepares raw bytes for the CSV and JSON table readers and runs the checks that must come before
 * them. parseCSV checks cancellation, the byte limit and UTF-8 validity in that order, then drops
 * one leading byte order mark and rewrites line breaks to LF before CSVTableReader sees the text.
 * parseJSON is scanJSONRows, which checks cancellation and the byte limit and lets
 * BoundedJSONScanner measure the rows and distinct keys. It refuses a product of the two above the
 * cell budget, and only then has JSONRowReader build the table. JSON input gets no byte order mark
 * removal.
 */
#include "Tabular/TabularImporter.h"

#include "Platform/Cancellation.h"
#include "Platform/TextDecoding.h"
#include "Tabular/BoundedJSONScanner.h"
#include "Tabular/CSVTableReader.h"
#include "Tabular/JSONRowReader.h"
#include "Tabular/TabularImportError.h"

namespace quillbrae {

namespace {

// The UTF-8 encoding of U+FEFF; only one copy at the very start is removed.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void checkByteLimit(std::string_view data, const TabularImportLimits& limits)
{
    // A file exactly maximumBytes long passes. The check runs on the raw bytes, so an oversize
    // file is refused before its encoding is examined.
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
        // "a CR LF b" and "a CR b" both give "a LF b", while CR CR LF gives two LFs: the first CR
        // stands alone and the second is paired with its LF.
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
    // Text without CR is passed on as a view of the input, with no copy. normalized must outlive
    // the read call, since text then points into it.
    if (text.find('\r') != std::string_view::npos) {
        normalized = withLineFeeds(text);
        text = normalized;
    }

    return CSVTableReader::read(text, limits, stopToken);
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
    // Every object gets a cell for each distinct key, absent keys becoming nulls. So 1,000 keys
    // over 25,001 objects make 25,001,000 cells, one million over the standard budget of
    // 25,000,000.
    const auto cells = static_cast<std::int64_t>(shape.keys.size()) * shape.rowCount;
    if (cells > tabularImportCellBudget(limits))
        throw TabularImportError::cellLimitExceeded(tabularImportCellBudget(limits));
    return JSONRowReader::read(shape, stopToken);
}

} // namespace quillbrae
