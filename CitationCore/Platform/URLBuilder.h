#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

struct URLQueryItem {
    std::string name;
    std::string value;
};

namespace URLBuilder {

// Joins a configured base address (an http or https URL with a host, such as "https://api.crossref.org"; one trailing
// slash is dropped), a path that the caller has already percent-encoded, and query items, which are percent-encoded
// here and written in their order. Absent when the result is not an http or https URL with a host.
std::optional<std::string> url(std::string_view baseAddress, std::string_view encodedPath,
                               const std::vector<URLQueryItem>& queryItems = {});

} // namespace URLBuilder

} // namespace quillbrae
