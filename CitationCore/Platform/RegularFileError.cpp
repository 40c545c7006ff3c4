/*
 * Gives each Kind a fixed what() text named after the class and kind; the last return serves a
 * kind_ outside the four enumerators.
 */
#include "Platform/RegularFileError.h"

namespace quillbrae {

const char* RegularFileError::what() const noexcept
{
    switch (kind_) {
    case Kind::openFailed:
        return "RegularFileError.openFailed";
    case Kind::notRegularFile:
        return "RegularFileError.notRegularFile";
    case Kind::kernelFile:
        return "RegularFileError.kernelFile";
    case Kind::readFailed:
        return "RegularFileError.readFailed";
    }
    return "RegularFileError";
}

} // namespace quillbrae
