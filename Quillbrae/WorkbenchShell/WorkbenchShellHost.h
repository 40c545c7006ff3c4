#pragma once

class QWidget;

namespace quillbrae {

// What the workbench shell asks of the app that hosts it: the two workspaces that are built from
// the app's own services, and the settings window. The app implements it; the shell owns it.
class WorkbenchShellHost {
public:
    virtual ~WorkbenchShellHost() = default;

    // The classic main window content, new each time: no sidebar selection and a new application
    // model. The shell owns what it is given.
    virtual QWidget* makePapersWorkspace() = 0;
    // The Data & Visualize workspace, new each time, over the app's one navigation model.
    virtual QWidget* makeDataVisualizeWorkspace() = 0;
    // Opens the app's settings window.
    virtual void openSettings() = 0;
};

} // namespace quillbrae
