#pragma once

#include <string>
#include <string_view>

namespace quillbrae {

// The bytes in standard Base64 (the RFC 4648 alphabet with "=" padding), on one line.
std::string base64Encoded(std::string_view bytes);

} // namespace quillbrae
