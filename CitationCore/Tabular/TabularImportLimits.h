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

// Rows times columns may stay far below the product of the limits: a few kilobytes of sparse JSON
// (100,000 empty objects beside one object with 1,000 keys) would otherwise expand into 100 million
// cells. The readers check this budget before they build any row.
inline constexpr std::int64_t kTabularImportCellBudget = 10'000'000;

} // namespace quillbrae
