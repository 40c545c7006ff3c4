#pragma once

// Helpers of the service's tests: the app's progress object, calls that wait for their reply,
// and requests built the way the app builds them.

#include "LocalAnalysisExecutor.h"

#include "Platform/JSONReadError.h"
#include "Service/LocalAnalysisLifecycleReport.h"
#include "Service/LocalAnalysisOperation.h"
#include "Service/LocalAnalysisProgressProtocol.h"
#include "Service/LocalAnalysisXPCRequest.h"
#include "Service/LocalAnalysisXPCResponse.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae::testing {

// Records the fractions that reach the app.
class ProgressRecorder final : public LocalAnalysisProgressProtocol {
public:
    void report(double fraction) override
    {
        std::lock_guard lock(mutex_);
        fractions_.push_back(fraction);
    }
    std::vector<double> fractions() const
    {
        std::lock_guard lock(mutex_);
        return fractions_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<double> fractions_;
};

// The reply of one execute call, when it comes. A second reply would throw inside the service.
inline std::future<std::string> execute(LocalAnalysisExecutor& executor, std::string blob)
{
    auto promise = std::make_shared<std::promise<std::string>>();
    auto reply = promise->get_future();
    executor.execute(std::move(blob), [promise](std::string answer) { promise->set_value(std::move(answer)); });
    return reply;
}

inline std::string requestBlob(std::string_view operation, std::string_view id,
                               std::vector<LocalAnalysisXPCInput> inputs = {{.data = "[]", .label = "diagnostic"}})
{
    return LocalAnalysisXPCRequest{
        .id = std::string(id), .operation = std::string(operation), .inputs = std::move(inputs)}
        .encoded();
}

inline std::string requestBlob(LocalAnalysisOperation operation, std::string_view id,
                               std::vector<LocalAnalysisXPCInput> inputs = {{.data = "[]", .label = "diagnostic"}})
{
    return requestBlob(rawValue(operation), id, std::move(inputs));
}

// The report of a lifecycle self-test whose request checks all passed; whether file access was
// taken away depends on the sandbox the service runs in.
inline LocalAnalysisLifecycleReport passedLifecycleReport(bool fileAccessRemoved)
{
    return {.duplicateRejected = true,
            .timeoutBounded = true,
            .cancelCleaned = true,
            .malformedRejected = true,
            .oversizeRejected = true,
            .progressOrdered = true,
            .fileAccessRemoved = fileAccessRemoved};
}

// The reply's error code; "result" for a reply with a contract and no code; "undecodable" else.
inline std::string outcome(const std::string& reply)
{
    try {
        const auto response = LocalAnalysisXPCResponse::decode(reply);
        if (response.errorCode && !response.result)
            return *response.errorCode;
        if (response.result && !response.errorCode)
            return "result";
    } catch (const JSONReadError&) {
    }
    return "undecodable";
}

// The delay probe answers "timeout" 40 milliseconds after it starts. A machine too busy to play a
// test's side within that time sees the timeout before what the test looks for, and the round
// proves nothing. Plays `round` until it returns true (it saw what it looks for), a few times at
// most; a round returns false only when the probe's limit passed first.
template <typename Round>
void playWhileTheDelayProbeTimesOutFirst(Round round)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (round())
            return;
    }
    ADD_FAILURE() << "the delay probe's 40-millisecond limit passed first in every round";
}

} // namespace quillbrae::testing
