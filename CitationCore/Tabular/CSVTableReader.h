#pragma once

#include "Tabular/TabularDataset.h"
#include "Tabular/TabularImportLimits.h"

#include <stop_token>
#include <string_view>

namespace quillbrae {

// Reads CSV text (valid UTF-8, line feeds only, no byte-order mark) into a table, the first record
// being the header. Three passes over the text, none of which copies it: the first checks its
// shape and limits and splits it into parts of whole records; the second infers each column's type
// (CSVColumnTyping) and the third writes every field straight into its column's cells, both in
// parts on the worker pool.
//
// Throws TabularImportError, TabularDatasetError (emptyColumnName, duplicateColumn) and
// CancellationError.
class CSVTableReader {
public:
    static TabularDataset read(std::string_view text, const TabularImportLimits& limits,
                               const std::stop_token& stopToken);
};

} // namespace quillbrae
