#pragma once

#include "Tabular/TabularDataset.h"
#include "Tabular/TabularImportLimits.h"

#include <stop_token>
#include <string_view>

namespace quillbrae {

// The system's only readers of CSV and row-oriented JSON. Both work on the whole file in memory,
// bounded by the caller's limits, and either return a checked table or throw; nothing partial is
// returned.
class TabularImporter {
public:
    TabularImporter() = delete;

    // Comma-separated UTF-8 text, the first record being the header; column types are inferred from
    // the text and a quoted cell marks its column as text.
    // Throws TabularImportError, TabularDatasetError (emptyColumnName, duplicateColumn) and
    // CancellationError.
    static TabularDataset parseCSV(std::string_view data, const TabularImportLimits& limits,
                                   const std::stop_token& stopToken);

    // A JSON array of flat objects; the columns are the union of the keys in ascending order.
    static TabularDataset parseJSON(std::string_view data, const TabularImportLimits& limits,
                                    const std::stop_token& stopToken);

    // The reader behind parseJSON, also used directly by the dataset analyzer: a bounded scan of the
    // raw bytes that enforces the limits and refuses nested values before anything is built, then the
    // full parse, typing and conversion. Objects times distinct keys beyond the cell budget of the
    // limits (tabularImportCellBudget) give cellLimitExceeded, before any row is built.
    // Throws TabularImportError, TabularDatasetError and CancellationError.
    static TabularDataset scanJSONRows(std::string_view data, const TabularImportLimits& limits,
                                       const std::stop_token& stopToken);
};

} // namespace quillbrae
