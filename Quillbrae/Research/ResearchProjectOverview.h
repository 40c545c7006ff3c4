#pragma once

#include "Foundation/DocumentEntity.h"
#include "Research/ResearchResultModel.h"
#include "ResearchEntities/AnalysisRunEntity.h"
#include "ResearchEntities/ResearchProject.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace quillbrae {

class StoreContext;

// The counts of a project's summary, read from the store on the main thread when it is made.
// Every entity type is fetched whole and filtered here; an object belongs to the project when its
// chain of links ends at it (see ProjectLinks).
struct ResearchProjectOverview {
    // What one read of the store found of the project.
    struct Snapshot {
        std::size_t citations = 0; // the documents of its citation scope
        std::size_t studies = 0; // its current study candidates, in any review state
        std::size_t datasets = 0; // accepted versions of its datasets, citation versions aside
        std::vector<std::shared_ptr<AnalysisRunEntity>> runs; // its runs, in store order
        std::size_t visualizations = 0;
    };

    // One snapshot. Throws ObjectStoreError; no partial overview is made.
    ResearchProjectOverview(const ResearchProject& project, StoreContext& context);

    // Throws ObjectStoreError, of the fetches and of the citation scope.
    static Snapshot snapshot(const ResearchProject& project, StoreContext& context);

    std::size_t citationCount = 0;
    std::size_t studyCandidateCount = 0;
    std::size_t datasetCount = 0;
    std::size_t analysisCount = 0; // every run, of any operation and status
    std::size_t visualizationCount = 0;
    std::size_t failedAnalysisCount = 0; // "failed" or "cancelled"
    std::size_t runningAnalysisCount = 0; // "running" or "pending"
};

// The project's citation profile runs (of its "citationRecords" versions), newest first.
std::vector<std::shared_ptr<AnalysisRunEntity>> profileRuns(const ResearchProject& project,
                                                            std::vector<std::shared_ptr<AnalysisRunEntity>> runs);

// The page's documents narrowed by the selection through the newest profile run's result (the
// first of `runs`). Never fails: without runs, or when that run has no result that can be read
// and built into a ResearchResultModel, the documents come back unchanged.
std::vector<std::shared_ptr<DocumentEntity>>
drillDownDocuments(const std::vector<std::shared_ptr<DocumentEntity>>& documents,
                   const std::vector<std::shared_ptr<AnalysisRunEntity>>& runs,
                   const std::optional<ResearchResultModel::Selection>& selection);

} // namespace quillbrae
