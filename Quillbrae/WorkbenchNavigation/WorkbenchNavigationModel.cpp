/*
 * Holds the workbench's navigation state. Each setter passes its own field, the new value and that
 * field's change signal to assignObserved, so each property has a single write path; open is a
 * shortcut that selects a workspace.
 */
#include "WorkbenchNavigation/WorkbenchNavigationModel.h"

#include "Foundation/ObservedAssignment.h"

namespace quillbrae {

WorkbenchNavigationModel::WorkbenchNavigationModel(QObject* parent) : QObject(parent)
{
}

void WorkbenchNavigationModel::setSelectedWorkspace(std::optional<WorkbenchWorkspace> value)
{
    assignObserved(*this, selectedWorkspace_, value, &WorkbenchNavigationModel::selectedWorkspaceChanged);
}

void WorkbenchNavigationModel::open(WorkbenchWorkspace workspace)
{
    // Goes through the setter, so opening the workspace that is already selected stays silent, as
    // the tests require.
    setSelectedWorkspace(workspace);
}

void WorkbenchNavigationModel::setPapersDestination(PapersWorkspaceDestination value)
{
    // Equality compares kind and identifier together, so the same id under another kind (a batch
    // instead of a project) still counts as a change.
    assignObserved(*this, papersDestination_, std::move(value), &WorkbenchNavigationModel::papersDestinationChanged);
}

void WorkbenchNavigationModel::setFilesMediaDestination(FilesMediaWorkspaceDestination value)
{
    assignObserved(*this, filesMediaDestination_, std::move(value),
                   &WorkbenchNavigationModel::filesMediaDestinationChanged);
}

void WorkbenchNavigationModel::setDataDestination(DataVisualizeWorkspaceDestination value)
{
    assignObserved(*this, dataDestination_, std::move(value), &WorkbenchNavigationModel::dataDestinationChanged);
}

} // namespace quillbrae
