/*
 * Names each error kind in its what() text.
 */
#include "Citation/OfficeDocumentError.h"

namespace quillbrae {

const char* OfficeDocumentError::what() const noexcept
{
    switch (kind_) {
    case Kind::unsupportedFormat:
        return "OfficeDocumentError.unsupportedFormat";
    case Kind::damaged:
        return "OfficeDocumentError.damaged";
    case Kind::tooLarge:
        return "OfficeDocumentError.tooLarge";
    }
    // Reached only for a value outside the three kinds, such as one cast from an integer.
    return "OfficeDocumentError";
}

} // namespace quillbrae
