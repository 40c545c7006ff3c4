#pragma once

#include <functional>
#include <string>

namespace quillbrae {

// The calls the local-analysis service answers, one per frame kind of the connection
// (LocalAnalysisFrameKind). The service implements them (LocalAnalysisExecutor); a client can
// implement them by sending frames. Each reply function is called exactly once, on any thread.
class LocalAnalysisXPCServiceProtocol {
public:
    using TextReply = std::function<void(std::string)>;
    using BooleanReply = std::function<void(bool)>;
    using BlobReply = std::function<void(std::string)>;

    virtual ~LocalAnalysisXPCServiceProtocol() = default;

    // "quillbrae-local/" and the analyzer's engine version.
    virtual void diagnostic(TextReply reply) = 0;
    // True when outbound network access is refused inside the service.
    virtual void verifyNoNetwork(BooleanReply reply) = 0;
    // The JSON of a LocalAnalysisLifecycleReport, or an empty blob when it cannot be encoded.
    virtual void verifyLifecycle(BlobReply reply) = 0;
    // The JSON of a LocalAnalysisXPCRequest in, the JSON of a LocalAnalysisXPCResponse out (or an
    // empty blob when there is nobody left to answer for).
    virtual void execute(std::string request, BlobReply reply) = 0;
    // Cancels the registered request with exactly this id; no effect for any other id.
    virtual void cancel(const std::string& requestID) = 0;
};

} // namespace quillbrae
