#pragma once

#include "Tabular/ColumnNameIndex.h"
#include "Tabular/TabularImportLimits.h"

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// What the structural scan learned: how many objects the array holds, where each one lies in the
// input (views into the scanned bytes, from "{" to "}"), and the distinct keys over all of them,
// each in the spelling it first appeared in.
struct JSONRowsShape {
    std::int64_t rowCount = 0;
    std::vector<std::string_view> objects;
    std::vector<std::string> keys;
};

// The first phase of reading row-oriented JSON: one pass over the raw bytes that checks the shape
// (an array of objects whose values are not objects or arrays) and enforces the limits before any
// parser builds anything, so oversized or deeply nested input never reaches the full parse. Literals
// and numbers are only delimited here; the full parse checks them.
//
// Throws TabularImportError (jsonRootMustBeArrayOfObjects, invalidJSON, rowLimitExceeded,
// columnLimitExceeded, nestedJSONValue) and CancellationError.
class BoundedJSONScanner {
public:
    BoundedJSONScanner(std::string_view data, const TabularImportLimits& limits, const std::stop_token& stopToken);

    JSONRowsShape scan();

private:
    bool atEnd() const { return index_ >= data_.size(); }
    char peek() const { return data_[index_]; }
    void skipWhitespace();
    void expect(char c);
    void scanObject();
    std::string decodeKey(std::string_view quoted) const;
    void skipString();
    void skipValue();
    void noteKey(std::size_t position, std::string_view quotedKey);

    std::string_view data_;
    const TabularImportLimits& limits_;
    const std::stop_token& stopToken_;
    std::size_t index_ = 0;
    std::int64_t row_ = 0;
    JSONRowsShape shape_;
    ColumnNameIndex names_;
    std::vector<std::string> previousObjectKeys_; // raw spellings, by position in the object
};

} // namespace quillbrae
