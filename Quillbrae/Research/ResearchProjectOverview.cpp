/*
 * Counts what belongs to one research project for its summary, and picks and reads the citation
 * profile runs behind the page's drill-down. The constructor takes one Snapshot, copies its counts
 * and sorts the project's runs by status. snapshot fetches each entity type whole and keeps only
 * what links to the project. profileRuns narrows a run list to citation profiles.
 * drillDownDocuments filters documents through the first run of such a list and returns them
 * unfiltered whenever that run's result is missing or cannot be read.
 */
#include "Research/ResearchProjectOverview.h"

#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "ResearchEntities/ProjectLinks.h"
#include "ResearchEntities/StudyArtifactCandidateEntity.h"
#include "ResearchEntities/VisualizationSpecEntity.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreContext.h"

#include "Analysis/TalvikContractError.h"

#include <algorithm>

namespace quillbrae {

ResearchProjectOverview::ResearchProjectOverview(const ResearchProject& project, StoreContext& context)
{
    const Snapshot read = snapshot(project, context);
    citationCount = read.citations;
    studyCandidateCount = read.studies;
    datasetCount = read.datasets;
    visualizationCount = read.visualizations;
    analysisCount = read.runs.size();
    // A run with any other status, completed or unknown, counts only in analysisCount; runs
    // completed, failed and pending give 3, 1 and 1.
    for (const auto& run : read.runs) {
        if (run->status() == AnalysisRunStatus::failed || run->status() == AnalysisRunStatus::cancelled)
            ++failedAnalysisCount;
        else if (run->status() == AnalysisRunStatus::running || run->status() == AnalysisRunStatus::pending)
            ++runningAnalysisCount;
    }
}

ResearchProjectOverview::Snapshot ResearchProjectOverview::snapshot(const ResearchProject& project,
                                                                    StoreContext& context)
{
    Snapshot read;
    read.citations = acceptedDocuments(project, context).size();
    read.studies = static_cast<std::size_t>(
        std::ranges::count_if(context.fetchAll<StudyArtifactCandidateEntity>(), [&](const auto& candidate) {
            return isProject(candidate->project(), project) && candidate->isCurrent();
        }));
    read.datasets = static_cast<std::size_t>(
        std::ranges::count_if(context.fetchAll<DatasetVersionEntity>(), [&](const auto& version) {
            // isAccepted is compared with true, so both false and unset leave a version out; a
            // version with no format still differs from citationRecords and is counted.
            return belongsTo(*version, project) && version->isAccepted() == true
                && version->format() != DatasetVersionFormat::citationRecords;
        }));
    read.runs = context.fetchAll<AnalysisRunEntity>();
    // Erasing in place keeps the store's order among the runs that remain.
    std::erase_if(read.runs, [&](const auto& run) { return !belongsTo(*run, project); });
    read.visualizations = static_cast<std::size_t>(
        std::ranges::count_if(context.fetchAll<VisualizationSpecEntity>(),
                              [&](const auto& visualization) { return isProject(visualization->project(), project); }));
    return read;
}

std::vector<std::shared_ptr<AnalysisRunEntity>> profileRuns(const ResearchProject& project,
                                                            std::vector<std::shared_ptr<AnalysisRunEntity>> runs)
{
    // projectRuns keeps the project's profile runs; the erase below then drops any whose dataset
    // version is not a citation version.
    runs = projectRuns(project, std::move(runs), AnalysisOperation::profile);
    // A dataset version's own profile is shown with that version in the data workbench.
    std::erase_if(
        runs, [](const auto& run) { return run->datasetVersion()->format() != DatasetVersionFormat::citationRecords; });
    return runs;
}

std::vector<std::shared_ptr<DocumentEntity>>
drillDownDocuments(const std::vector<std::shared_ptr<DocumentEntity>>& documents,
                   const std::vector<std::shared_ptr<AnalysisRunEntity>>& runs,
                   const std::optional<ResearchResultModel::Selection>& selection)
{
    if (runs.empty())
        return documents;
    // The page draws this: a result that cannot be read is no result, and nothing is filtered.
    try {
        // Only the front run is read; an older run with a result is not tried instead, so a newest
        // run without one means no filtering.
        const std::optional<QByteArray> resultData = runs.front()->resultData();
        if (!resultData)
            return documents;
        // The model is built here only to prove that the result parses; a failure throws into one
        // of the catches below.
        const ResearchResultModel model(std::string_view(resultData->constData(), resultData->size()));
    } catch (const ObjectStoreError&) {
        return documents;
    } catch (const TalvikContractError&) {
        return documents;
    }
    // The filtering itself is done by the static ResearchResultModel::documents with the selection
    // as given.
    return ResearchResultModel::documents(documents, selection);
}

} // namespace quillbrae
