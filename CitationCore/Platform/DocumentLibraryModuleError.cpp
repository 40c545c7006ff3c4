/*
 * Names the failure for what() as a literal "DocumentLibraryModuleError.kind"; a value outside
 * Kind gets the bare type name.
 */
#include "Platform/DocumentLibraryModuleError.h"

namespace quillbrae {

const char* DocumentLibraryModuleError::what() const noexcept
{
    switch (kind_) {
    case Kind::unavailable:
        return "DocumentLibraryModuleError.unavailable";
    }
    return "DocumentLibraryModuleError";
}

} // namespace quillbrae
