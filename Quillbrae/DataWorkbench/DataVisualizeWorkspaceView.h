#pragma once

#include "Foundation/LiveStoreQuery.h"
#include "ResearchEntities/ResearchProject.h"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QMenu;
class QMessageBox;
class QPushButton;
class QSplitter;
class QVBoxLayout;

namespace quillbrae {

class AppSettings;
class DataVisualizeOverview;
class ResearchProjectView;
class StoreChangeNotifier;
class StoreContext;
class WorkbenchNavigationModel;

// The Data & Visualize workspace of the workbench: a sidebar of the active research projects
// (oldest first) below an "Overview" row, and a detail that shows the overview or the page of the
// chosen project. What is chosen lives in the shared navigation model as its data destination, so
// it outlasts this view; a destination whose project is not active shows the overview and selects
// no row. Projects are created, archived and deleted here; a failed save is rolled back and told in
// an alert. Deleting asks first, and takes with the project what it holds (DataProjectDeletion).
// Main thread only.
class DataVisualizeWorkspaceView final : public QWidget {
    Q_OBJECT

public:
    // Everything given is the window's and must outlive the view.
    DataVisualizeWorkspaceView(AppSettings& settings, WorkbenchNavigationModel& navigation, StoreContext& context,
                               StoreChangeNotifier& changes, QWidget* parent = nullptr);

    // The stored projects not archived, oldest first.
    std::vector<std::shared_ptr<ResearchProject>> activeProjects() const;
    // The text of the error alert; none while it is closed.
    const std::optional<QString>& persistenceError() const { return persistenceError_; }

    // Stores a new project "Untitled Data Project" and opens it in this workspace.
    void createProject();
    // Archives the project: it leaves the sidebar; the overview shows if it was shown.
    void archive(const std::shared_ptr<ResearchProject>& project);
    // Asks whether to delete the project and what it holds; deleteProject() on "Delete".
    void confirmDelete(const std::shared_ptr<ResearchProject>& project);
    // Deletes the project and what it holds; the overview shows if it was shown.
    void deleteProject(const std::shared_ptr<ResearchProject>& project);

    QSplitter& splitter() const { return *splitter_; }
    // The rows: the section titles (not selectable), "Overview" and one row per active project.
    QListWidget& sidebar() const { return *sidebar_; }
    QPushButton& sidebarNewProjectButton() const { return *newProject_; }
    // The row of the overview, and of an active project; null for a project without a row.
    QListWidgetItem* overviewRow() const { return overviewRow_; }
    QListWidgetItem* projectRow(const QUuid& projectID) const;
    // The menu of a project row, Archive and Delete…, made anew; the caller owns it.
    QMenu* makeProjectMenu(const std::shared_ptr<ResearchProject>& project);

    // What the detail shows: the overview, or else the page of the destination's project.
    DataVisualizeOverview& overview() const { return *overview_; }
    ResearchProjectView* projectPage() const { return page_; }
    // The alerts while they are shown; null otherwise.
    QMessageBox* errorAlert() const;
    QMessageBox* deleteConfirmation() const;

private:
    QWidget* makeSidebar();
    void showProjects();
    void showDestination();
    void rowsSelected();
    void showProjectMenu(const QPoint& position);
    void failed(const std::exception& failure);
    void showError();
    bool isDestination(const ResearchProject& project) const;
    std::shared_ptr<ResearchProject> activeProject(const QUuid& id) const;

    AppSettings& settings_;
    WorkbenchNavigationModel& navigation_;
    StoreContext& context_;
    StoreChangeNotifier& changes_;
    LiveStoreQuery<ResearchProject> projects_;
    std::optional<QString> persistenceError_;

    QSplitter* splitter_;
    QListWidget* sidebar_ = nullptr;
    QPushButton* newProject_ = nullptr;
    QListWidgetItem* overviewRow_ = nullptr;
    QVBoxLayout* detail_ = nullptr;
    DataVisualizeOverview* overview_ = nullptr;
    ResearchProjectView* page_ = nullptr;
    // The project whose page shows; none while the overview does.
    std::optional<QUuid> pageProjectID_;
    QPointer<QMessageBox> errorAlert_;
    QPointer<QMessageBox> deleteConfirmation_;
    // Set while the rows are selected to match the destination, so that this is not taken as a click.
    bool showingSelection_ = false;
};

} // namespace quillbrae
