#pragma once

#include "Research/LocalAnalysisServiceLink.h"
#include "Research/TalvikProgressEvent.h"

#include "Analysis/TalvikContract.h"
#include "Service/LocalAnalysisFrame.h"
#include "Service/LocalAnalysisLifecycleReport.h"
#include "Service/LocalAnalysisXPCInput.h"

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace quillbrae {

// How long each call of LocalAnalysisBlockingClient may take before the client gives up on the
// service.
struct LocalAnalysisTimeLimits {
    // A little above the service's own 120-second limit, which it answers as "timeout"; past
    // this the service is hung or stopped.
    std::chrono::milliseconds execute{130'000};
    // The lifecycle self-test runs a handful of short requests.
    std::chrono::milliseconds verifyLifecycle{30'000};
    // diagnostic and verifyNoNetwork answer at once.
    std::chrono::milliseconds quickCall{5'000};
};

// The calls of the local-analysis service, each blocking its thread until it ends. Every call
// opens its own connection (normally a new service process), makes its one call on it and
// closes it before returning, whether the call succeeded or failed. Failures are
// LocalAnalysisError. Holds only how to open a connection and how long a call may take, so one
// instance may be used from several threads at once.
class LocalAnalysisBlockingClient {
public:
    using LinkOpener = std::function<std::unique_ptr<LocalAnalysisServiceLink>()>;
    using ProgressHandler = std::function<void(const TalvikProgressEvent&)>;

    using TimeLimits = LocalAnalysisTimeLimits;

    // Starts the service of this executable's own install tree for every call.
    static LinkOpener installedService();

    explicit LocalAnalysisBlockingClient(LinkOpener opener = installedService(), TimeLimits limits = {});

    // Runs "profile" (one input) or "compare" (two) and returns the validated contract. Progress
    // comes on the calling thread, as the service reports it. Inputs over the service's size
    // limits are refused as `invalidRequest` before anything is encoded or started; a stop before
    // the request went out means it is never sent.
    TalvikContract execute(const std::string& operation, const std::vector<LocalAnalysisXPCInput>& inputs,
                           const ProgressHandler& onProgress, std::stop_token stopToken = {}) const;

    // True when the service's own outbound connection was refused.
    bool verifyNoNetwork() const;
    // The service's lifecycle report, with `progressOrdered` taken from the progress that reached
    // this side during the test.
    LocalAnalysisLifecycleReport verifyLifecycle() const;
    // The service's identification text, unchanged.
    std::string diagnostic() const;

    // At least three fractions, each pair in order (so NaN fails), the last exactly 1.
    static bool progressOrdered(const std::vector<double>& fractions);

private:
    std::string ask(LocalAnalysisFrameKind kind, std::chrono::milliseconds timeLimit,
                    std::vector<double>* fractions) const;

    LinkOpener opener_;
    TimeLimits limits_;
};

} // namespace quillbrae
