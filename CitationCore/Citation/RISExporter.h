#pragma once

#include "Citation/Citation.h"

#include <string>
#include <vector>

namespace quillbrae {

namespace RISExporter {

// One entry per citation, in input order, each ending with "ER  - " and a line feed, entries
// separated by one empty line. RIS is read line by line, so a line break inside a value is written
// as a space: it could otherwise end the value or start a tag of its own. The bidirectional
// controls are left out of every value. Never fails.
std::string exportCitations(const std::vector<Citation>& citations);

} // namespace RISExporter

} // namespace quillbrae
