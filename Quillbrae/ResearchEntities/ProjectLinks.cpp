/*
 * Decides whether a dataset, version or run belongs to a project by following its links up to a
 * project, and lists a project's runs of one operation. Each belongsTo overload calls the next one
 * up the chain, and isProject makes the final comparison. projectRuns uses the run overload as its
 * filter.
 */
#include "ResearchEntities/ProjectLinks.h"

#include <algorithm>
#include <functional>

namespace quillbrae {

bool isProject(const std::shared_ptr<ResearchProject>& link, const ResearchProject& project)
{
    // Compares ids, not pointers, so any object holding the same project id matches. A null link
    // never matches.
    return link && link->id() == project.id();
}

bool belongsTo(const DatasetEntity& dataset, const ResearchProject& project)
{
    return isProject(dataset.project(), project);
}

bool belongsTo(const DatasetVersionEntity& version, const ResearchProject& project)
{
    return version.dataset() && belongsTo(*version.dataset(), project);
}

bool belongsTo(const AnalysisRunEntity& run, const ResearchProject& project)
{
    return run.datasetVersion() && belongsTo(*run.datasetVersion(), project);
}

std::vector<std::shared_ptr<AnalysisRunEntity>> projectRuns(const ResearchProject& project,
                                                            std::vector<std::shared_ptr<AnalysisRunEntity>> runs,
                                                            const QString& operation)
{
    // The vector is taken by value, so filtering and sorting leave the caller's list untouched.
    std::erase_if(runs, [&](const auto& run) { return run->operation() != operation || !belongsTo(*run, project); });
    // A stable sort in descending order: runs made at 10:05, 10:00 and 10:05 come out as the first
    // 10:05 run, the second 10:05 run, then 10:00.
    std::ranges::stable_sort(runs, std::greater<>(), [](const auto& run) { return run->createdAt(); });
    return runs;
}

} // namespace quillbrae
