/*
 * Builds frames of each kind, setting only the fields that kind uses so the rest keep their
 * defaults, and gives the payload limit that the reader checks every announced length against; for
 * fixed-size kinds the reader also requires that limit as the exact size.
 */
#include "Service/LocalAnalysisFrame.h"

#include "Service/LocalAnalysisXPCRequest.h"

namespace quillbrae {

LocalAnalysisFrame LocalAnalysisFrame::call(LocalAnalysisFrameKind kind, std::uint32_t callNumber, std::string body)
{
    return {.kind = kind, .callNumber = callNumber, .body = std::move(body)};
}

LocalAnalysisFrame LocalAnalysisFrame::cancel(std::string requestID)
{
    return {.kind = LocalAnalysisFrameKind::cancel, .body = std::move(requestID)};
}

LocalAnalysisFrame LocalAnalysisFrame::reply(std::uint32_t callNumber, std::string body)
{
    return {.kind = LocalAnalysisFrameKind::reply, .callNumber = callNumber, .body = std::move(body)};
}

LocalAnalysisFrame LocalAnalysisFrame::progress(double fraction)
{
    return {.kind = LocalAnalysisFrameKind::progress, .fraction = fraction};
}

std::size_t LocalAnalysisFrame::maximumPayloadBytes(LocalAnalysisFrameKind kind)
{
    switch (kind) {
    case LocalAnalysisFrameKind::diagnostic:
    case LocalAnalysisFrameKind::verifyNoNetwork:
    case LocalAnalysisFrameKind::verifyLifecycle:
        // These calls carry only their call number, so their payload is exactly these 4 bytes.
        return callNumberBytes;
    case LocalAnalysisFrameKind::execute:
        return callNumberBytes + LocalAnalysisXPCRequest::maximumBlobBytes;
    case LocalAnalysisFrameKind::cancel:
        return maximumCancelBytes;
    case LocalAnalysisFrameKind::reply:
        // 4 + 12,000,000 = 12,000,004 bytes: the call number and the longest reply.
        return callNumberBytes + maximumReplyBytes;
    case LocalAnalysisFrameKind::progress:
        return sizeof(double);
    }
    return 0;
}

} // namespace quillbrae
