#pragma once

#include "Foundation/SystemSymbol.h"
#include "WorkbenchNavigation/WorkbenchDestinations.h"

#include <QColor>
#include <QString>

#include <array>

namespace quillbrae {

// The three workspaces in the order the rail, the launch view and the navigation lab list them.
inline constexpr std::array<WorkbenchWorkspace, 3> allWorkbenchWorkspaces{
    WorkbenchWorkspace::papers, WorkbenchWorkspace::filesMedia, WorkbenchWorkspace::dataVisualize};

// How every view of the workbench presents a workspace. The texts are written as they are.
struct WorkbenchWorkspacePresentation {
    // "Papers", "Files & Media", "Data & Visualize".
    QString title;
    SystemSymbol systemImage;
    // The palette colour of the workspace, the one of its capture route.
    QColor tint;
    // The launch card's title, "Organize academic work" and so on.
    QString launchTitle;
    // One sentence on what the workspace is for.
    QString summary;
    // The launch card's badge: "READY", or "CAPTURE + ROUTE REVIEW" for Files & Media.
    QString launchBadge;
};

WorkbenchWorkspacePresentation presentation(WorkbenchWorkspace workspace);

} // namespace quillbrae
