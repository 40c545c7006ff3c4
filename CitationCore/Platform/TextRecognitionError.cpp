/*
 * Gives each error kind a fixed message naming it, and falls back to the type's name for a value
 * outside the listed kinds.
 */
#include "Platform/TextRecognitionError.h"

namespace quillbrae {

const char* TextRecognitionError::what() const noexcept
{
    switch (kind_) {
    case Kind::unsupportedLanguages:
        return "TextRecognitionError.unsupportedLanguages";
    case Kind::engineUnavailable:
        return "TextRecognitionError.engineUnavailable";
    case Kind::recognitionFailed:
        return "TextRecognitionError.recognitionFailed";
    }
    return "TextRecognitionError";
}

} // namespace quillbrae
