/*
 * Stands in for the local-analysis calls within the process: each call appends its name to calls,
 * and the test steers the answers through the public fields by failing one named call, swapping
 * profile and comparison, or setting the network and lifecycle results.
 */
#pragma once
// Test-only: the calls of the local-analysis service, answered in process.

#include "Foundation/CommandLineAcceptance.h"
#include "Foundation/LocalAnalysisCalls.h"

#include "Analysis/LocalDatasetAnalyzer.h"

#include <optional>
#include <string>
#include <vector>

namespace quillbrae::testing {

// Answers like the service would, with contracts of the real analyzer, except where a row of a
// test changes one answer; records every call it gets.
class ScriptedLocalAnalysis final : public LocalAnalysisCalls {
public:
    TalvikContract execute(const QString& operation, const std::vector<Input>& inputs) override
    {
        calls.push_back(operation.toStdString());
        // labels gets one entry per execute call, while calls also records verifyNoNetwork and
        // verifyLifecycle, so the two vectors line up only when no other call comes between.
        labels.push_back({});
        for (const auto& input : inputs)
            labels.back().push_back(input.label.toStdString() + "=" + input.data.toStdString());
        // The check runs after recording, so a failing "profile" still appears in calls and labels
        // and fails every execute of that operation.
        if (failingCall == calls.back())
            throw LocalAnalysisCallFailure("Local analysis timed out.");
        // The inputs never change the answer, because datasets A and B are always used. Example:
        // "compare" with swapKinds true gives (false != true), which is true, so a profile is
        // returned.
        const bool profile = (operation == "profile") != swapKinds;
        const std::string a = CommandLineAcceptance::datasetA;
        const std::string b = CommandLineAcceptance::datasetB;
        const auto ignoreProgress = [](double) {};
        if (profile)
            return LocalDatasetAnalyzer::profile(a, "dataset.json", ignoreProgress, {});
        return LocalDatasetAnalyzer::compare(a, b, "Before", "After", ignoreProgress, {});
    }

    bool verifyNoNetwork() override
    {
        calls.push_back("verifyNoNetwork");
        if (failingCall == calls.back())
            throw LocalAnalysisCallFailure("Local analysis is unavailable.");
        return networkRefused;
    }

    LocalAnalysisLifecycleReport verifyLifecycle() override
    {
        calls.push_back("verifyLifecycle");
        return lifecycle;
    }

    std::optional<std::string> failingCall;
    bool swapKinds = false;
    bool networkRefused = true;
    LocalAnalysisLifecycleReport lifecycle{.duplicateRejected = true,
                                           .timeoutBounded = true,
                                           .cancelCleaned = true,
                                           .malformedRejected = true,
                                           .oversizeRejected = true,
                                           .progressOrdered = true,
                                           .fileAccessRemoved = true};
    std::vector<std::string> calls;
    std::vector<std::vector<std::string>> labels;
};

} // namespace quillbrae::testing
