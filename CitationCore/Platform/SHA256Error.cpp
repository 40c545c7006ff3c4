/*
 * Maps each Kind to a fixed what() text; a kind_ outside the enumerators falls through to the bare
 * class name.
 */
#include "Platform/SHA256Error.h"

namespace quillbrae {

const char* SHA256Error::what() const noexcept
{
    switch (kind_) {
    case Kind::readFailed:
        return "SHA256Error.readFailed";
    case Kind::longerThanReported:
        return "SHA256Error.longerThanReported";
    case Kind::digestFailed:
        return "SHA256Error.digestFailed";
    }
    return "SHA256Error";
}

} // namespace quillbrae
