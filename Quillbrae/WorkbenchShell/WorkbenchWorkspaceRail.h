#pragma once

#include "WorkbenchNavigation/WorkbenchDestinations.h"

#include <QWidget>

#include <functional>
#include <map>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace quillbrae {

class WorkbenchEntryButton;
class WorkbenchNavigationModel;

// The narrow column at the left edge of the workbench shell: a home entry that goes back to the
// launch view, one entry per workspace that selects it, and a settings entry that opens the
// settings window. It keeps no state: it shows the navigation model's selection and changes it only
// through the model's operations. Main thread only.
class WorkbenchWorkspaceRail : public QWidget {
    Q_OBJECT

public:
    // The navigation model must outlive the rail; `openSettings` opens the app's settings window.
    WorkbenchWorkspaceRail(WorkbenchNavigationModel& navigation, std::function<void()> openSettings,
                           QWidget* parent = nullptr);

    WorkbenchEntryButton* homeEntry() const { return home_; }
    WorkbenchEntryButton* entry(WorkbenchWorkspace workspace) const { return entries_.at(workspace); }
    QAbstractButton* settingsEntry() const { return settings_; }
    // 112, or 150 at accessibility text sizes.
    int railWidth() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void useThinMaterial();
    // The rail's sections: the scrolling column holds the home entry, the workspaces and Settings.
    QScrollArea* scrollSection();
    QWidget* columnSection();
    void addHomeEntry(QVBoxLayout& column);
    void addWorkspaceEntries(QVBoxLayout& column);
    void addSettingsEntry(QVBoxLayout& column);

    void showSelection();
    void applyTextSize();

    WorkbenchNavigationModel& navigation_;
    std::function<void()> openSettings_;
    QWidget* column_ = nullptr;
    WorkbenchEntryButton* home_ = nullptr;
    std::map<WorkbenchWorkspace, WorkbenchEntryButton*> entries_;
    QAbstractButton* settings_ = nullptr;
};

} // namespace quillbrae
