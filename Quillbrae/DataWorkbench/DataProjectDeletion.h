#pragma once

#include "Research/ResearchProject.h"

#include <cstddef>
#include <memory>

namespace quillbrae {

class StoreContext;

// What deleting a research project from the Data & Visualize workspace takes with it: the records
// that exist only for the project. Its datasets with their versions and the analysis runs of those
// versions, its saved visualizations, its table and figure candidates, its synthesis runs and its
// document memberships. The documents themselves and their study text belong to the library and
// stay.
struct DataProjectHoldings {
    std::size_t datasets = 0;
    std::size_t versions = 0;
    std::size_t analysisRuns = 0;
    std::size_t visualizations = 0;
    std::size_t candidates = 0;
    std::size_t synthesisRuns = 0;
    std::size_t memberships = 0;

    friend bool operator==(const DataProjectHoldings&, const DataProjectHoldings&) = default;
};

// Counts what the project holds in the context. Throws ObjectStoreError.
DataProjectHoldings dataProjectHoldings(const ResearchProject& project, StoreContext& context);

// Removes the project and what it holds from the context, without saving. Throws ObjectStoreError.
void removeDataProject(const std::shared_ptr<ResearchProject>& project, StoreContext& context);

} // namespace quillbrae
