#pragma once

#include "Service/LocalAnalysisFrame.h"

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillbrae {

// The app's side of one call on an open service connection: sends the call's frame and waits for
// its reply, handing on the progress frames that come before it. The wait is bounded by a time
// limit, so a service that hangs or is stopped ends the call instead of blocking it, and it wakes
// at once when the call is cancelled. Every failure is a LocalAnalysisError.
class LocalAnalysisCall {
public:
    using FractionHandler = std::function<void(double)>;

    // Does not own the connection. The time limit counts from construction.
    LocalAnalysisCall(int connection, std::chrono::milliseconds timeLimit, std::stop_token stopToken = {});
    ~LocalAnalysisCall();
    LocalAnalysisCall(const LocalAnalysisCall&) = delete;
    LocalAnalysisCall& operator=(const LocalAnalysisCall&) = delete;

    // Sends the request blob and returns the reply blob. A stop that comes before the request was
    // sent sends nothing; a later one sends a cancel naming `requestID` and ends the call without
    // waiting for the service. Both throw `cancelled`.
    std::string execute(std::string_view requestID, std::string requestBlob, const FractionHandler& onFraction);

    // Sends one of the self-test calls (diagnostic, verifyNoNetwork, verifyLifecycle) and returns
    // the reply's bytes.
    std::string ask(LocalAnalysisFrameKind kind, const FractionHandler& onFraction);

private:
    void send(const LocalAnalysisFrame& frame);
    std::string awaitReply(const FractionHandler& onFraction, std::string_view cancelID);
    std::chrono::milliseconds remainingTime() const;

    int connection_;
    int wake_;
    std::chrono::steady_clock::time_point deadline_;
    std::stop_token stopToken_;
};

} // namespace quillbrae
