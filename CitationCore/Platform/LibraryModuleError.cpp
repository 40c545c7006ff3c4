/*
 * Maps each error kind to a fixed what() text; the explanation is kept separately.
 */
#include "Platform/LibraryModuleError.h"

namespace quillbrae {

const char* LibraryModuleError::what() const noexcept
{
    switch (kind_) {
    case Kind::unavailable:
        return "LibraryModuleError.unavailable";
    }
    return "LibraryModuleError";
}

} // namespace quillbrae
