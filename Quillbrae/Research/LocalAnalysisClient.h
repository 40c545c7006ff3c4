#pragma once

#include "Research/LocalAnalysisBlockingClient.h"
#include "Research/TalvikProgressEvent.h"

#include "Analysis/TalvikContract.h"
#include "Service/LocalAnalysisLifecycleReport.h"
#include "Service/LocalAnalysisXPCInput.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillbrae {

// The app's way to the local-analysis service from the main thread. Each call runs its blocking
// counterpart of LocalAnalysisBlockingClient on the thread pool, so one new service process and
// connection per call, closed when the call ends; the awaiting coroutine resumes on its own
// thread. Failures are LocalAnalysisError. Needs a running QCoreApplication.
class LocalAnalysisClient {
public:
    using ProgressHandler = std::function<void(const TalvikProgressEvent&)>;

    explicit LocalAnalysisClient(LocalAnalysisBlockingClient calls = LocalAnalysisBlockingClient());

    // Progress events reach `onProgress` on the main thread, in the order the service sent them,
    // and all of them before the call's result. Stopping `stopToken` cancels the call: the service
    // is told (if the request was already sent) and the call ends at once with `cancelled`.
    QCoro::Task<TalvikContract> execute(std::string operation, std::vector<LocalAnalysisXPCInput> inputs,
                                        ProgressHandler onProgress, std::stop_token stopToken = {}) const;
    QCoro::Task<bool> verifyNoNetwork() const;
    QCoro::Task<LocalAnalysisLifecycleReport> verifyLifecycle() const;
    QCoro::Task<std::string> diagnostic() const;

private:
    LocalAnalysisBlockingClient calls_;
};

} // namespace quillbrae
