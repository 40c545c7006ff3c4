#pragma once

#include "RunningTasks.h"

#include "Analysis/TalvikContract.h"
#include "Service/LocalAnalysisErrorCode.h"
#include "Service/LocalAnalysisProgressProtocol.h"
#include "Service/LocalAnalysisXPCRequest.h"
#include "Service/LocalAnalysisXPCServiceProtocol.h"

#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace quillbrae {

class ProgressCollector;

// Serves the calls of one connection: checks each request, keeps it in a table keyed by its id
// while it runs against its time limit, forwards its progress to the app and answers it exactly
// once. One executor per connection, so the table lives as long as one call of the app.
//
// Every request runs as a task on the shared worker pool, which runs the operation as a second
// task and races it against the time limit. Tasks hold the executor weakly: a task that ends after
// the executor is gone answers with an empty blob.
class LocalAnalysisExecutor final : public LocalAnalysisXPCServiceProtocol,
                                    public std::enable_shared_from_this<LocalAnalysisExecutor> {
public:
    // A failure of the service's own making; the raw value is the reply's error code.
    class ServiceFailure final : public std::exception {
    public:
        explicit ServiceFailure(LocalAnalysisErrorCode code) noexcept : code_(code) { }
        LocalAnalysisErrorCode code() const noexcept { return code_; }
        const char* what() const noexcept override;

    private:
        LocalAnalysisErrorCode code_;
    };

    static constexpr std::chrono::seconds requestTimeLimit{120};
    static constexpr std::chrono::milliseconds diagnosticDelayTimeLimit{40};
    static constexpr std::size_t maximumResultBytes = LocalDatasetAnalyzer::maximumResultBytes;
    static constexpr std::string_view diagnosticPrefix = "quillbrae-local/";

    // `connection` is the app's progress object; progress is dropped once it is gone.
    static std::shared_ptr<LocalAnalysisExecutor> make(std::weak_ptr<LocalAnalysisProgressProtocol> connection);

    void diagnostic(TextReply reply) override;
    void verifyNoNetwork(BooleanReply reply) override;
    void verifyLifecycle(BlobReply reply) override;
    void execute(std::string request, BlobReply reply) override;
    void cancel(const std::string& requestID) override;

    // Cancels every registered request and empties the table; the connection has ended.
    void cancelAllRequests();

    // Every task this executor started, also after the executor is gone.
    std::shared_ptr<RunningTasks> runningTasks() const { return runningTasks_; }

    // The request rules, after decoding: version, id, operation, number of inputs, then each
    // input's size and label, then the size of all inputs together.
    static bool validateRequest(const LocalAnalysisXPCRequest& request);

    // The success reply for an encoded contract; throws ServiceFailure(resultTooLarge) when it is
    // longer than maximumResultBytes.
    static std::string successReply(std::string contractJSON);
    static std::string failureReply(LocalAnalysisErrorCode code);

private:
    // One registered request. Guarded by the executor's mutex.
    struct RequestState {
        std::optional<std::stop_source> task;
        bool cancelled = false;
    };

    explicit LocalAnalysisExecutor(std::weak_ptr<LocalAnalysisProgressProtocol> connection);

    static void runRequest(const std::weak_ptr<LocalAnalysisExecutor>& executor,
                           const std::shared_ptr<RequestState>& state,
                           const std::shared_ptr<const LocalAnalysisXPCRequest>& request,
                           const std::shared_ptr<ProgressCollector>& collector,
                           const std::shared_ptr<RunningTasks>& tasks, const BlobReply& reply,
                           const std::stop_token& stopToken);
    static TalvikContract run(const std::shared_ptr<const LocalAnalysisXPCRequest>& request,
                              const std::shared_ptr<ProgressCollector>& collector,
                              const std::shared_ptr<RunningTasks>& tasks, const std::stop_token& stopToken);
    static TalvikContract runOperation(const LocalAnalysisXPCRequest& request, ProgressCollector& collector,
                                       const std::stop_token& stopToken);
    void sendProgress(double fraction) const;

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<RequestState>> requests_;
    const std::weak_ptr<LocalAnalysisProgressProtocol> connection_;
    const std::shared_ptr<RunningTasks> runningTasks_;
};

} // namespace quillbrae
