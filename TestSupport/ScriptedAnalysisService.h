#pragma once
// Test-only: the local-analysis service of an analysis controller, scripted.

#include "Research/LocalAnalysisError.h"
#include "Research/TalvikProgressEvent.h"

#include "Analysis/LocalDatasetAnalyzer.h"
#include "Analysis/TalvikContract.h"

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillbrae::testing {

// Each call is recorded and waits until the test ends it. An ended call answers with the real
// analyzer's profile of the rows it got, or fails as the test says; a stopped call ends soon after,
// as cancelled, as the app's client does. The service must outlive the calls it answers.
class ScriptedAnalysisService {
public:
    using ProgressHandler = std::function<void(const TalvikProgressEvent&)>;
    using Executor = std::function<QCoro::Task<TalvikContract>(std::string, ProgressHandler, std::stop_token)>;

    struct Call {
        std::string rows;
        ProgressHandler report;
        std::shared_ptr<QPromise<void>> end;
    };

    // `label` names the data in the contracts it answers with.
    explicit ScriptedAnalysisService(std::string label) : label_(std::move(label)) { }

    Executor executor()
    {
        return [this](std::string rows, ProgressHandler report, std::stop_token stop) {
            return answer(this, std::move(rows), std::move(report), std::move(stop));
        };
    }

    // Ends the latest call.
    void end() { calls.back().end->finish(); }

    // Reports the fractions of the latest call from a thread of its own, as the client's worker
    // would, one after the other.
    void report(std::vector<double> fractions)
    {
        std::thread worker([report = calls.back().report, fractions] {
            for (const double fraction : fractions)
                report(TalvikProgressEvent::progress("profile", fraction));
        });
        worker.join();
    }

    std::vector<Call> calls;
    // What an ended or stopped call fails with; none answers.
    std::optional<LocalAnalysisError::Kind> failure;

private:
    static QCoro::Task<TalvikContract> answer(ScriptedAnalysisService* service, std::string rows,
                                              ProgressHandler report, std::stop_token stop)
    {
        auto end = std::make_shared<QPromise<void>>();
        end->start();
        QFuture<void> ended = end->future();
        service->calls.push_back({rows, std::move(report), end});
        std::stop_callback cancel(stop, [end] { end->finish(); });
        co_await ended;
        if (service->failure)
            throw LocalAnalysisError(*service->failure);
        if (stop.stop_requested())
            throw LocalAnalysisError(LocalAnalysisError::Kind::cancelled);
        co_return LocalDatasetAnalyzer::profile(rows, service->label_, [](double) {}, {});
    }

    std::string label_;
};

} // namespace quillbrae::testing
