#include "Research/LiveAnalysisRuns.h"

#include <set>

namespace quillbrae {
namespace {

// A multiset, so that the end of one hold of an id leaves any other hold of it standing.
std::multiset<QUuid>& liveRuns()
{
    static std::multiset<QUuid> runs;
    return runs;
}

} // namespace

LiveAnalysisRuns::Hold::Hold(QUuid runID) : runID_(runID)
{
    liveRuns().insert(runID_);
}

LiveAnalysisRuns::Hold::~Hold()
{
    if (runID_.isNull())
        return;
    auto& runs = liveRuns();
    runs.erase(runs.find(runID_));
}

LiveAnalysisRuns::Hold::Hold(Hold&& other) noexcept : runID_(other.runID_)
{
    other.runID_ = QUuid();
}

bool LiveAnalysisRuns::contains(const QUuid& runID)
{
    return liveRuns().contains(runID);
}

} // namespace quillbrae
