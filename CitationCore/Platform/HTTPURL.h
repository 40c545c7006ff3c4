#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

// The parts of an http or https URL that the HTTP layer decides on, as libcurl reads them (so the
// host is the one libcurl connects to: "http://010.0.0.1" has the host 8.0.0.1).
struct HTTPURL {
    std::string scheme; // "http" or "https", lower-case
    std::string host; // an IPv6 address keeps its square brackets
    std::optional<std::uint16_t> port; // absent unless the URL names one; a default port written out is kept
    std::string path; // percent-encoded as written; "/" when the URL has none

    // Both read the URL with libcurl, in the HTTP transport's module: they throw LibraryModuleError
    // when it cannot be loaded.

    // Absent unless the text is a well-formed absolute URL with the scheme http or https (in any
    // letter case) and a host.
    static std::optional<HTTPURL> parse(std::string_view text);

    // The URL with its path replaced by `encodedPath` (already percent-encoded); scheme, host, port,
    // query and fragment stay, and the result is in the form libcurl sends. Absent when the text
    // does not parse as above.
    static std::optional<std::string> replacingPath(std::string_view text, std::string_view encodedPath);
};

} // namespace quillbrae
