/*
 * Implements the shared client error. statusCode exposes the code only for httpStatus, what gives
 * a fixed name for each kind, and equality looks at the code only when both errors are httpStatus.
 */
#include "Platform/AcademicClientError.h"

namespace quillbrae {

std::optional<std::int64_t> AcademicClientError::statusCode() const noexcept
{
    // The code field exists for every kind but means something only for httpStatus.
    if (kind_ != Kind::httpStatus)
        return std::nullopt;
    return code_;
}

const char* AcademicClientError::what() const noexcept
{
    switch (kind_) {
    case Kind::httpStatus:
        return "AcademicClientError.httpStatus";
    case Kind::notFound:
        return "AcademicClientError.notFound";
    case Kind::parseFailed:
        return "AcademicClientError.parseFailed";
    }
    return "AcademicClientError";
}

bool operator==(const AcademicClientError& lhs, const AcademicClientError& rhs) noexcept
{
    // Kinds must match first; for the other kinds the code is ignored, so two notFound errors are
    // always equal.
    return lhs.kind_ == rhs.kind_ && (lhs.kind_ != AcademicClientError::Kind::httpStatus || lhs.code_ == rhs.code_);
}

} // namespace quillbrae
