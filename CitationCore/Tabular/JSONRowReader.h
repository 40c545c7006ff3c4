#pragma once

#include "Tabular/BoundedJSONScanner.h"
#include "Tabular/TabularDataset.h"

#include <stop_token>

namespace quillbrae {

// The second phase of reading row-oriented JSON, run only on input the BoundedJSONScanner has
// accepted: the full parse with the platform JSON reader, typing and conversion.
//
// Columns are the scanned keys in ascending order of their canonical (NFC) form; a missing key is
// null. Integer literals within 64 bits are integers; other numbers are integers when integral and
// within 64 bits, else doubles. A column of integers and doubles is double; a column holding any
// other mix is string, its numbers and booleans written as text.
//
// Throws TabularImportError::invalidJSON, TabularDatasetError and CancellationError.
class JSONRowReader {
public:
    static TabularDataset read(const JSONRowsShape& shape, const std::stop_token& stopToken);
};

} // namespace quillbrae
