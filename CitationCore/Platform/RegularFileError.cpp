#include "Platform/RegularFileError.h"

namespace quillbrae {

const char* RegularFileError::what() const noexcept
{
    switch (kind_) {
    case Kind::openFailed:
        return "opening the file failed";
    case Kind::notRegularFile:
        return "not a regular file";
    case Kind::readFailed:
        return "reading the file failed";
    }
    return "regular file error";
}

} // namespace quillbrae
