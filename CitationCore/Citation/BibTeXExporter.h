#pragma once

#include "Citation/Citation.h"

#include <string>
#include <vector>

namespace quillbrae {

namespace BibTeXExporter {

// One entry per citation, in input order, separated by one empty line and ending in a line feed.
// Every entry keeps its braces balanced and every key is non-empty and unique, so no value can
// end an entry early or make a reference ambiguous. Never fails.
std::string exportCitations(const std::vector<Citation>& citations);

} // namespace BibTeXExporter

} // namespace quillbrae
