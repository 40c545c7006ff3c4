#pragma once

#include "Foundation/LocalAnalysisCalls.h"
#include "Research/LocalAnalysisBlockingClient.h"

namespace quillbrae {

// The start-up self-test's calls made through the real client: each call starts the service of
// this install tree, and a failure carries the client's sentence for the user.
class LocalAnalysisServiceCalls final : public LocalAnalysisCalls {
public:
    explicit LocalAnalysisServiceCalls(LocalAnalysisBlockingClient client = LocalAnalysisBlockingClient{});

    TalvikContract execute(const QString& operation, const std::vector<Input>& inputs) override;
    bool verifyNoNetwork() override;
    LocalAnalysisLifecycleReport verifyLifecycle() override;

private:
    LocalAnalysisBlockingClient client_;
};

} // namespace quillbrae
