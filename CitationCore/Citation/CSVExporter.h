#pragma once

#include "Citation/Citation.h"

#include <string>
#include <vector>

namespace quillbrae {

namespace CSVExporter {

// A header line and one line per citation, in input order, each ending in a line feed. A value is
// quoted when it holds a comma, a double quote, a line feed or a carriage return: readers that
// split lines at a lone CR would otherwise cut the row in two. Never fails.
std::string exportCitations(const std::vector<Citation>& citations);

} // namespace CSVExporter

} // namespace quillbrae
