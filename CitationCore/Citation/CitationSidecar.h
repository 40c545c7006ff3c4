#pragma once

#include "Citation/Citation.h"

#include <cstdint>
#include <vector>

namespace quillbrae {

// The JSON record written beside each file copied into the library.
namespace CitationSidecar {

// The UTF-8 bytes of the citation's CSL-JSON item (one object, not an array), pretty-printed with
// sorted keys and unescaped slashes; throws the JSON writer's error.
std::vector<std::uint8_t> data(const Citation& citation);

} // namespace CitationSidecar

} // namespace quillbrae
