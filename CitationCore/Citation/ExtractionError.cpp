/*
 * Maps each failure kind to a fixed message of type and kind; a value outside the four kinds
 * leaves the switch and gets plain "ExtractionError".
 */
#include "Citation/ExtractionError.h"

namespace quillbrae {

const char* ExtractionError::what() const noexcept
{
    switch (kind_) {
    case Kind::unreadable:
        return "ExtractionError.unreadable";
    case Kind::unsupported:
        return "ExtractionError.unsupported";
    case Kind::empty:
        return "ExtractionError.empty";
    case Kind::locked:
        return "ExtractionError.locked";
    }
    return "ExtractionError";
}

} // namespace quillbrae
