/*
 * Gives each frame error kind a fixed name for what(); the numeric value stays available through
 * value() and is not part of the text.
 */
#include "Service/LocalAnalysisFrameError.h"

namespace quillbrae {

const char* LocalAnalysisFrameError::what() const noexcept
{
    switch (kind_) {
    case Kind::unknownKind:
        return "LocalAnalysisFrameError.unknownKind";
    case Kind::payloadTooLarge:
        return "LocalAnalysisFrameError.payloadTooLarge";
    case Kind::malformedPayload:
        return "LocalAnalysisFrameError.malformedPayload";
    case Kind::truncated:
        return "LocalAnalysisFrameError.truncated";
    case Kind::readFailed:
        return "LocalAnalysisFrameError.readFailed";
    case Kind::writeFailed:
        return "LocalAnalysisFrameError.writeFailed";
    }
    // Reached only for a kind outside the enumerators.
    return "LocalAnalysisFrameError";
}

} // namespace quillbrae
