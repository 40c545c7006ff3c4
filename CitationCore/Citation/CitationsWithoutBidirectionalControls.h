#pragma once

#include "Citation/Citation.h"

#include <vector>

namespace quillbrae {

// The citations with every text (key, title, names, container, publisher, identifiers, address,
// abstract) stripped of its bidirectional controls, as the text exports write them: LaTeX stops at
// such a character, a spreadsheet cell could hide a formula's sign behind one, and any reader is
// shown the rest of the value in another order than it is stored.
std::vector<Citation> citationsWithoutBidirectionalControls(const std::vector<Citation>& citations);

} // namespace quillbrae
