#include "Platform/JSONReadError.h"

#include <utility>

namespace quillbrae {

JSONReadError::JSONReadError(Kind kind, std::string path)
    : kind_(kind)
    , path_(std::move(path))
{
}

const char* JSONReadError::what() const noexcept
{
    switch (kind_) {
    case Kind::malformedJSON:
        return "malformed JSON";
    case Kind::numberOutOfRange:
        return "number out of range";
    case Kind::keyNotFound:
        return "key not found";
    case Kind::valueNotFound:
        return "value not found";
    case Kind::typeMismatch:
        return "type mismatch";
    case Kind::invalidValue:
        return "invalid value";
    case Kind::unknownOrMissingKeys:
        return "Unknown or missing keys";
    case Kind::duplicateKey:
        return "duplicate key";
    }
    return "JSON read error";
}

} // namespace quillbrae
