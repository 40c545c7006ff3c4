#pragma once

#include "ResearchEntities/AnalysisRunEntity.h"
#include "ResearchEntities/DatasetEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ResearchProject.h"

#include <QString>

#include <memory>
#include <vector>

namespace quillbrae {

// Whether an object belongs to a project: its chain of optional links ends at a project with the
// given project's id. A link missing anywhere along the chain means it does not. Runs and versions
// have no link of their own to a project; they belong through their version's dataset.
bool isProject(const std::shared_ptr<ResearchProject>& link, const ResearchProject& project);
bool belongsTo(const DatasetEntity& dataset, const ResearchProject& project);
bool belongsTo(const DatasetVersionEntity& version, const ResearchProject& project);
bool belongsTo(const AnalysisRunEntity& run, const ResearchProject& project);

// The project's runs of one operation (AnalysisOperation), newest first by `createdAt`; runs
// created at the same moment keep their given order.
std::vector<std::shared_ptr<AnalysisRunEntity>> projectRuns(const ResearchProject& project,
                                                            std::vector<std::shared_ptr<AnalysisRunEntity>> runs,
                                                            const QString& operation);

} // namespace quillbrae
