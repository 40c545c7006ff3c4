/*
 * Builds the error from a kind and a key path. what() gives a fixed text for each kind, and the
 * path is kept apart rather than folded into that text.
 */
#include "Platform/JSONReadError.h"

#include <utility>

namespace quillbrae {

JSONReadError::JSONReadError(Kind kind, std::string path) : kind_(kind), path_(std::move(path))
{
}

const char* JSONReadError::what() const noexcept
{
    switch (kind_) {
    case Kind::malformedJSON:
        return "JSONReadError.malformedJSON";
    case Kind::numberOutOfRange:
        return "JSONReadError.numberOutOfRange";
    case Kind::keyNotFound:
        return "JSONReadError.keyNotFound";
    case Kind::valueNotFound:
        return "JSONReadError.valueNotFound";
    case Kind::typeMismatch:
        return "JSONReadError.typeMismatch";
    case Kind::invalidValue:
        return "JSONReadError.invalidValue";
    case Kind::unknownOrMissingKeys:
        return "JSONReadError.unknownOrMissingKeys";
    case Kind::duplicateKey:
        return "JSONReadError.duplicateKey";
    case Kind::nestingTooDeep:
        return "JSONReadError.nestingTooDeep";
    case Kind::tooLarge:
        return "JSONReadError.tooLarge";
    }
    // Reached only for a Kind value outside the named enumerators, such as one cast from an
    // integer.
    return "JSONReadError";
}

} // namespace quillbrae
