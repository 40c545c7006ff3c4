#include "Service/LocalAnalysisFrameError.h"

namespace quillbrae {

const char* LocalAnalysisFrameError::what() const noexcept
{
    switch (kind_) {
    case Kind::unknownKind:
        return "unknownKind";
    case Kind::payloadTooLarge:
        return "payloadTooLarge";
    case Kind::malformedPayload:
        return "malformedPayload";
    case Kind::truncated:
        return "truncated";
    case Kind::readFailed:
        return "readFailed";
    case Kind::writeFailed:
        return "writeFailed";
    }
    return "LocalAnalysisFrameError";
}

} // namespace quillbrae
