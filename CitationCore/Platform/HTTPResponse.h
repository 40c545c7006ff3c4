#pragma once

#include <cstdint>
#include <string>

namespace quillbrae {

// What one exchange brought back, before any status rule is applied.
struct HTTPResponse {
    std::int64_t status = 0;
    std::string body;
    std::string url; // the address the body finally came from, after any redirects followed

    // The body when the status is 200-299; otherwise throws AcademicClientError::httpStatus with
    // the status and drops the body. 1xx and 3xx statuses fail as well.
    std::string successBody() &&;
};

} // namespace quillbrae
