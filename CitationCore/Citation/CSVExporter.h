#pragma once

#include "Citation/Citation.h"

#include <string>
#include <vector>

namespace quillbrae {

namespace CSVExporter {

// A header line and one line per citation, in input order, each ending in a line feed. A value is
// quoted when it holds a comma, a double quote, a line feed or a carriage return: readers that
// split lines at a lone CR would otherwise cut the row in two. A text value that a spreadsheet
// would take for a formula (it starts with "=", "+", "-", "@", a tab or a carriage return) is
// written quoted with an apostrophe in front, so that it is shown as the text it is. The
// bidirectional controls are left out of every value. Never fails.
std::string exportCitations(const std::vector<Citation>& citations);

} // namespace CSVExporter

} // namespace quillbrae
