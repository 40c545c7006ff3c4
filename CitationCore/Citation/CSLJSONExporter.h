#pragma once

#include "Citation/Citation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillbrae {

// CSL-JSON: an array of items in input order, pretty-printed with sorted keys and unescaped
// slashes. Ids are the citation keys, made non-empty and unique within the export.
namespace CSLJSONExporter {

// The UTF-8 bytes of the document; throws the JSON writer's error.
std::vector<std::uint8_t> data(const std::vector<Citation>& citations);

// The same document as text; throws what data() throws.
std::string string(const std::vector<Citation>& citations);

} // namespace CSLJSONExporter

} // namespace quillbrae
