#pragma once
// Test-only: the local-analysis service of a dataset comparison, scripted.

#include "Research/DatasetComparisonController.h"
#include "Research/LocalAnalysisError.h"
#include "Research/TalvikProgressEvent.h"

#include "Analysis/LocalDatasetAnalyzer.h"
#include "Analysis/TalvikContract.h"

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillbrae::testing {

// The service, scripted: each call is recorded and waits until the test ends it. An ended call
// answers with the real analyzer's comparison of the rows it got (or a profile, when asked), or
// fails as the test says; a stopped call ends as cancelled, as the client's does.
class ScriptedComparisonService {
public:
    struct Call {
        std::string leftRecords;
        std::string rightRecords;
        std::string leftLabel;
        std::string rightLabel;
        DatasetComparisonController::ProgressHandler report;
        std::shared_ptr<QPromise<void>> end;
    };

    DatasetComparisonController::Executor executor()
    {
        return [this](std::string leftRecords, std::string rightRecords, std::string leftLabel, std::string rightLabel,
                      DatasetComparisonController::ProgressHandler report, std::stop_token stop) {
            return answer(this,
                          {std::move(leftRecords), std::move(rightRecords), std::move(leftLabel), std::move(rightLabel),
                           std::move(report), nullptr},
                          std::move(stop));
        };
    }

    void end() { calls.back().end->finish(); }

    // Reports the fractions of the latest call from a thread of its own, one after the other.
    void report(const std::vector<double>& fractions)
    {
        std::thread worker([report = calls.back().report, fractions] {
            for (const double fraction : fractions)
                report(TalvikProgressEvent::progress("compare", fraction));
        });
        worker.join();
    }

    std::vector<Call> calls;
    std::optional<LocalAnalysisError::Kind> failure; // what an ended call fails with; none answers
    bool answersWithAProfile = false;

private:
    static QCoro::Task<TalvikContract> answer(ScriptedComparisonService* service, Call call, std::stop_token stop)
    {
        auto end = std::make_shared<QPromise<void>>();
        end->start();
        QFuture<void> ended = end->future();
        call.end = end;
        service->calls.push_back(call);
        std::stop_callback cancel(stop, [end] { end->finish(); });
        co_await ended;
        if (stop.stop_requested())
            throw LocalAnalysisError(LocalAnalysisError::Kind::cancelled);
        if (service->failure)
            throw LocalAnalysisError(*service->failure);
        if (service->answersWithAProfile)
            co_return LocalDatasetAnalyzer::profile(call.leftRecords, call.leftLabel, [](double) {}, {});
        co_return LocalDatasetAnalyzer::compare(call.leftRecords, call.rightRecords, call.leftLabel, call.rightLabel,
                                                [](double) {}, {});
    }
};

} // namespace quillbrae::testing
