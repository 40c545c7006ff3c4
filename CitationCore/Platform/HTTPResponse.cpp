/*
 * Applies the 200-299 status rule to a response, moving the body out only on success.
 */
#include "Platform/HTTPResponse.h"

#include "Platform/AcademicClientError.h"

namespace quillbrae {

std::string HTTPResponse::successBody() &&
{
    if (status < 200 || status > 299)
        throw AcademicClientError::httpStatus(status);
    return std::move(body);
}

} // namespace quillbrae
