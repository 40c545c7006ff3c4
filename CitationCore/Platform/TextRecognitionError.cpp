#include "Platform/TextRecognitionError.h"

namespace quillbrae {

const char* TextRecognitionError::what() const noexcept
{
    switch (kind_) {
    case Kind::unsupportedLanguages:
        return "no text recognition model for the requested languages";
    case Kind::engineUnavailable:
        return "the text recognition engine could not start";
    case Kind::recognitionFailed:
        return "text recognition failed";
    }
    return "text recognition error";
}

} // namespace quillbrae
