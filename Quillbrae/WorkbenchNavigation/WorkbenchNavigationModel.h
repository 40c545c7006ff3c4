#pragma once

#include "WorkbenchNavigation/WorkbenchDestinations.h"

#include <QObject>

#include <optional>

namespace quillbrae {

// The one navigation state of the workbench: which workspace shows, and where each workspace
// points. It does no work of its own. Main thread only; each property signals only when its value
// actually changes, so writing the value already there is silent.
class WorkbenchNavigationModel : public QObject {
    Q_OBJECT

public:
    // No workspace chosen yet, papers at a new batch, the other two at their overviews.
    explicit WorkbenchNavigationModel(QObject* parent = nullptr);

    const std::optional<WorkbenchWorkspace>& selectedWorkspace() const { return selectedWorkspace_; }
    void setSelectedWorkspace(std::optional<WorkbenchWorkspace> value);
    // Selects the workspace the user picked.
    void open(WorkbenchWorkspace workspace);

    const PapersWorkspaceDestination& papersDestination() const { return papersDestination_; }
    void setPapersDestination(PapersWorkspaceDestination value);

    const FilesMediaWorkspaceDestination& filesMediaDestination() const { return filesMediaDestination_; }
    void setFilesMediaDestination(FilesMediaWorkspaceDestination value);

    const DataVisualizeWorkspaceDestination& dataDestination() const { return dataDestination_; }
    void setDataDestination(DataVisualizeWorkspaceDestination value);

signals:
    void selectedWorkspaceChanged();
    void papersDestinationChanged();
    void filesMediaDestinationChanged();
    void dataDestinationChanged();

private:
    std::optional<WorkbenchWorkspace> selectedWorkspace_;
    PapersWorkspaceDestination papersDestination_ = PapersWorkspaceDestination::newBatch();
    FilesMediaWorkspaceDestination filesMediaDestination_ = FilesMediaWorkspaceDestination::overview();
    DataVisualizeWorkspaceDestination dataDestination_ = DataVisualizeWorkspaceDestination::overview();
};

} // namespace quillbrae
