#pragma once

#include "Citation/Citation.h"

#include <string>
#include <vector>

namespace quillbrae {

namespace BibTeXExporter {

// One entry per citation, in input order, separated by one empty line and ending in a line feed.
// Every entry keeps its braces balanced, every character LaTeX would read as markup is escaped,
// an author without a given name (an organisation) is braced so it stays one author, and every
// key is ASCII letters and digits, non-empty and unique, and the bidirectional controls, which
// LaTeX refuses, are left out, so that the file reads in BibTeX and compiles with pdflatex
// whatever the values hold. Never fails.
std::string exportCitations(const std::vector<Citation>& citations);

} // namespace BibTeXExporter

} // namespace quillbrae
