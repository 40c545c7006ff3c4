#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks), as wire records carry bytes.
std::string base64Encoded(std::string_view bytes);

// The bytes of a standard Base64 text; absent when the text has a character outside the
// alphabet, a line break or white space, a length that is not a multiple of four, or padding
// anywhere but at the end.
std::optional<std::string> base64Decoded(std::string_view text);

} // namespace quillbrae
