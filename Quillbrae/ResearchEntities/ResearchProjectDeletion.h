#pragma once

#include "ResearchEntities/ResearchProject.h"

#include <cstddef>
#include <memory>

class QMessageBox;
class QWidget;

namespace quillbrae {

class StoreContext;

// What deleting a research project takes with it: the records that exist only for the project. Its datasets with their
// versions and the analysis runs of those versions, its saved visualizations, its table and figure candidates, its
// synthesis runs and its document memberships. The documents themselves and their study text belong to the library and
// stay.
struct ResearchProjectHoldings {
    std::size_t datasets = 0;
    std::size_t versions = 0;
    std::size_t analysisRuns = 0;
    std::size_t visualizations = 0;
    std::size_t candidates = 0;
    std::size_t synthesisRuns = 0;
    std::size_t memberships = 0;

    friend bool operator==(const ResearchProjectHoldings&, const ResearchProjectHoldings&) = default;
};

// Counts what the project holds in the context. Throws ObjectStoreError.
ResearchProjectHoldings researchProjectHoldings(const ResearchProject& project, StoreContext& context);

// Removes the project and what it holds from the context, without saving. Throws ObjectStoreError.
void removeResearchProject(const std::shared_ptr<ResearchProject>& project, StoreContext& context);

// The question asked before a project is deleted, naming what goes with it and what stays. Its
// destructive button is named "deleteButton"; Cancel is the default. Not yet shown.
QMessageBox* makeProjectDeletionConfirmation(const QString& title, const ResearchProject& project,
                                             const ResearchProjectHoldings& holdings, QWidget* parent);

} // namespace quillbrae
