#pragma once

#include <cstdint>

namespace quillbrae {

// The bounds every table reader is given; every caller passes the standard ones below: 25,000,000
// bytes, 100,000 rows and 1,000 columns.
struct TabularImportLimits {
    std::int64_t maximumBytes;
    std::int64_t maximumRows;
    std::int64_t maximumColumns;

    friend bool operator==(const TabularImportLimits&, const TabularImportLimits&) = default;
};

inline constexpr TabularImportLimits kStandardTabularImportLimits{25'000'000, 100'000, 1'000};

// The most cells a table read within `limits` may hold: as many as the byte limit. Every cell of a
// CSV file costs at least one byte (the comma or line feed before it), so no CSV file within the
// byte limit reaches the budget. A JSON object leaves out the keys it has no value for, and every
// key left out is a null cell, so a few kilobytes of sparse JSON (100,000 empty objects beside one
// object with 1,000 keys) would expand into 100 million cells; the JSON reader checks the budget
// before it builds any row.
constexpr std::int64_t tabularImportCellBudget(const TabularImportLimits& limits)
{
    return limits.maximumBytes;
}

} // namespace quillbrae
