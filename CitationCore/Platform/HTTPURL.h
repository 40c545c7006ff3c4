#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

// The parts of an http or https URL that the HTTP layer decides on.
struct HTTPURL {
    std::string scheme; // "http" or "https", lower-case
    std::string host;   // as written in the URL; an IPv6 address keeps its square brackets

    // Absent unless the text is a well-formed absolute URL with the scheme http or https (in any
    // letter case) and a host.
    static std::optional<HTTPURL> parse(std::string_view text);
};

} // namespace quillbrae
