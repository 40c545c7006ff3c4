/*
 * Counts and removes everything that belongs to one research project. Both entry points call
 * holdings. It gathers the project's datasets, their versions, the analysis runs on those
 * versions, and the project's visualizations, candidates, synthesis runs and document memberships.
 * So the counts that are shown and the records that are removed come from the same search.
 * removeDataProject then removes each group in turn and the project last.
 */
#include "DataWorkbench/DataProjectDeletion.h"

#include "Research/AnalysisRunEntity.h"
#include "Research/DatasetEntity.h"
#include "Research/DatasetVersionEntity.h"
#include "Research/ProjectDocumentMembership.h"
#include "Research/StudyArtifactCandidateEntity.h"
#include "Research/SynthesisRunEntity.h"
#include "Research/VisualizationSpecEntity.h"
#include "Store/StoreContext.h"

#include <QUuid>

#include <algorithm>
#include <set>
#include <vector>

namespace quillbrae {
namespace {

// Every record of the project, found the same way for counting and for removing.
struct Holdings {
    std::vector<std::shared_ptr<DatasetEntity>> datasets;
    std::vector<std::shared_ptr<DatasetVersionEntity>> versions;
    std::vector<std::shared_ptr<AnalysisRunEntity>> analysisRuns;
    std::vector<std::shared_ptr<VisualizationSpecEntity>> visualizations;
    std::vector<std::shared_ptr<StudyArtifactCandidateEntity>> candidates;
    std::vector<std::shared_ptr<SynthesisRunEntity>> synthesisRuns;
    std::vector<std::shared_ptr<ProjectDocumentMembership>> memberships;
};

// Loads every record of type T and keeps those whose project has the given id; records with no
// project are left out.
template <class T>
std::vector<std::shared_ptr<T>> ofProject(const ResearchProject& project, StoreContext& context)
{
    std::vector<std::shared_ptr<T>> all = context.fetchAll<T>();
    std::erase_if(
        all, [&project](const auto& object) { return !object->project() || object->project()->id() != project.id(); });
    return all;
}

Holdings holdings(const ResearchProject& project, StoreContext& context)
{
    Holdings found;
    found.datasets = ofProject<DatasetEntity>(project, context);
    std::set<QUuid> versionIDs;
    for (const auto& dataset : found.datasets) {
        // Versions are found through their dataset reference, not through a project of their own,
        // and their ids are collected to match runs below.
        for (auto& version : context.referrers<DatasetVersionEntity>(*dataset, "dataset")) {
            versionIDs.insert(version->id());
            found.versions.push_back(std::move(version));
        }
    }
    // A run belongs to the versions it analysed: a profile to its version, a comparison to either
    // of its two.
    for (auto& run : context.fetchAll<AnalysisRunEntity>()) {
        const bool onVersion = run->datasetVersion() && versionIDs.contains(run->datasetVersion()->id());
        // A comparison's second version is held only as an id, so it is checked against the set
        // directly.
        const bool comparedWith = run->comparisonVersionID() && versionIDs.contains(*run->comparisonVersionID());
        if (onVersion || comparedWith)
            found.analysisRuns.push_back(std::move(run));
    }
    found.visualizations = ofProject<VisualizationSpecEntity>(project, context);
    found.candidates = ofProject<StudyArtifactCandidateEntity>(project, context);
    found.synthesisRuns = ofProject<SynthesisRunEntity>(project, context);
    // Memberships are matched by their project id field rather than through a project object.
    found.memberships = context.fetchAll<ProjectDocumentMembership>();
    std::erase_if(found.memberships,
                  [&project](const auto& membership) { return membership->projectID() != project.id(); });
    return found;
}

} // namespace

DataProjectHoldings dataProjectHoldings(const ResearchProject& project, StoreContext& context)
{
    const Holdings found = holdings(project, context);
    // Only counts the records; nothing is removed.
    return {.datasets = found.datasets.size(),
            .versions = found.versions.size(),
            .analysisRuns = found.analysisRuns.size(),
            .visualizations = found.visualizations.size(),
            .candidates = found.candidates.size(),
            .synthesisRuns = found.synthesisRuns.size(),
            .memberships = found.memberships.size()};
}

void removeDataProject(const std::shared_ptr<ResearchProject>& project, StoreContext& context)
{
    const Holdings found = holdings(*project, context);
    const auto removeAll = [&context](const auto& objects) {
        for (const auto& object : objects)
            context.remove(object);
    };
    // Runs are removed before the versions they analysed, versions before their datasets, and the
    // project last, so each record is removed before the records it refers to.
    removeAll(found.analysisRuns);
    removeAll(found.versions);
    removeAll(found.datasets);
    removeAll(found.visualizations);
    removeAll(found.candidates);
    removeAll(found.synthesisRuns);
    removeAll(found.memberships);
    context.remove(project);
}

} // namespace quillbrae
