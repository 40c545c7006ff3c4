#include "Platform/SHA256Error.h"

namespace quillbrae {

const char* SHA256Error::what() const noexcept
{
    return kind_ == Kind::readFailed ? "reading for SHA-256 failed" : "SHA-256 digest failed";
}

} // namespace quillbrae
