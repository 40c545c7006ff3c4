/*
 * Declares the reader error as a std::exception whose kind decides which fields mean anything.
 * limit serves the four limit kinds, row serves malformed CSV, row with expected and actual serves
 * ragged rows, and row with column serves nested JSON values. Instances come only from the static
 * factories, because the constructor is private.
 */
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace quillbrae {

// The failures of the CSV and JSON readers. Limit kinds carry the limit that was exceeded, never the
// measured amount; row numbers are 1-based and count a CSV header as row 1.
class TabularImportError final : public std::exception {
public:
    // A new kind also needs a case in what(), or it falls through to the generic name.
    enum class Kind {
        byteLimitExceeded,
        rowLimitExceeded,
        columnLimitExceeded,
        malformedCSV,
        raggedRow,
        nestedJSONValue,
        invalidUTF8,
        invalidJSON,
        jsonRootMustBeArrayOfObjects,
        cellLimitExceeded,
    };

    static TabularImportError byteLimitExceeded(std::int64_t limit);
    static TabularImportError rowLimitExceeded(std::int64_t limit);
    static TabularImportError columnLimitExceeded(std::int64_t limit);
    static TabularImportError cellLimitExceeded(std::int64_t limit);
    static TabularImportError malformedCSV(std::int64_t row);
    static TabularImportError raggedRow(std::int64_t row, std::int64_t expected, std::int64_t actual);
    static TabularImportError nestedJSONValue(std::int64_t row, std::string column);
    static TabularImportError invalidUTF8();
    static TabularImportError invalidJSON();
    static TabularImportError jsonRootMustBeArrayOfObjects();

    Kind kind() const { return kind_; }
    std::int64_t limit() const { return limit_; }
    std::int64_t row() const { return row_; }
    std::int64_t expected() const { return expected_; }
    std::int64_t actual() const { return actual_; }
    const std::string& column() const { return column_; }

    const char* what() const noexcept override;
    // Compares every field, not just the kind, so errors of one kind at different rows or limits
    // are unequal.
    friend bool operator==(const TabularImportError& lhs, const TabularImportError& rhs)
    {
        return lhs.kind_ == rhs.kind_ && lhs.limit_ == rhs.limit_ && lhs.row_ == rhs.row_
            && lhs.expected_ == rhs.expected_ && lhs.actual_ == rhs.actual_ && lhs.column_ == rhs.column_;
    }

private:
    // Private so that each error starts from a factory that fills the fields its kind needs.
    explicit TabularImportError(Kind kind) : kind_(kind) { }

    Kind kind_;
    // Zero for kinds that report no limit, and likewise for the other counters below.
    std::int64_t limit_ = 0;
    std::int64_t row_ = 0;
    std::int64_t expected_ = 0;
    std::int64_t actual_ = 0;
    std::string column_;
};

} // namespace quillbrae
