#pragma once

#include <string>
#include <vector>

namespace quillbrae {

// The keys one export writes, in input order: an empty key becomes "untitled", and a key already
// used earlier in the export gets the first free suffix "a", "b", ..., "z", "aa", ... A suffixed key
// never takes a key that another citation of the same export holds itself, so every key names one
// entry and references to the export resolve to exactly one record.
std::vector<std::string> exportCitationKeys(const std::vector<std::string>& keys);

} // namespace quillbrae
