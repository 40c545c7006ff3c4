#pragma once

#include "Tabular/TabularColumnCells.h"
#include "Tabular/TabularValue.h"

#include <cstddef>
#include <string>

namespace quillbrae {

// A cell as a chart's table shows it, in every locale alike: a text unchanged, an integer in
// decimal without grouping, a double as the shortest text that reads back as the same number and
// always with a fraction or an exponent (2.0, 0.1, 1e-05), a boolean as "Yes" or "No" and a
// missing value as "Missing".
std::string cellText(const TabularValue& cell);
// The same for a cell read in place.
std::string cellText(const TabularColumnCells& cells, std::size_t row);

} // namespace quillbrae
