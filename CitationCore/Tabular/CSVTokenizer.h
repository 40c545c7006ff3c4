#pragma once

#include "Tabular/TabularImportLimits.h"

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// One field of a record. Its text (quotes removed, doubled quotes reduced to one) ends at end() in
// CSVRecords::text and begins where the previous field's ended, since fields are written back to back.
// Packed into 8 bytes: a file at the byte limit may hold 25 million of them.
class CSVField {
public:
    CSVField(std::size_t end, bool quoted) : packed_((static_cast<std::uint64_t>(end) << 1) | (quoted ? 1 : 0)) { }

    std::size_t end() const { return static_cast<std::size_t>(packed_ >> 1); }
    bool quoted() const { return (packed_ & 1) != 0; } // the field began with a quotation mark

private:
    std::uint64_t packed_;
};

// Every record of a file, the first being the header. Fields are kept flat, record after record,
// so a large file costs one allocation per array rather than one per field or record.
struct CSVRecords {
    std::string text;
    std::vector<CSVField> fields;
    std::vector<std::size_t> widths; // the field count of each record

    std::string_view fieldText(std::size_t index) const
    {
        const std::size_t begin = index == 0 ? 0 : fields[index - 1].end();
        return std::string_view{text}.substr(begin, fields[index].end() - begin);
    }
};

// Splits CSV text (valid UTF-8, line breaks already reduced to line feeds, no byte-order mark) into
// records. The dialect is fixed: comma, double quotation mark, doubled quotation marks inside quotes,
// no trimming. A comma, quotation mark or line feed counts only when it is a character of its own:
// one that a combining mark follows (or a prepended mark precedes) is text.
//
// Throws TabularImportError (malformedCSV, columnLimitExceeded, raggedRow for a record wider than the
// header, rowLimitExceeded) and CancellationError.
class CSVTokenizer {
public:
    static CSVRecords parseCSVRecords(std::string_view text, const TabularImportLimits& limits,
                                      const std::stop_token& stopToken);
};

} // namespace quillbrae
