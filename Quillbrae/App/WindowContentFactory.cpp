/*
 * Builds the widgets that the main windows and the settings window show. makeMainWindowContent
 * picks a design lab, the classic RootView or the workbench shell. The shell gets an
 * AppWorkbenchHost, which builds its papers workspace as a RootView and its data workspace on
 * request, and passes settings requests to the services' callback.
 */
#include "App/WindowContentFactory.h"

#include "App/AppDetailScreens.h"
#include "Capture/DropShelfDesignLabView.h"
#include "DataWorkbench/DataVisualizeWorkspaceView.h"
#include "Foundation/AppModel.h"
#include "MainWindow/RootView.h"
#include "Resolution/ResolutionScanPasses.h"
#include "Settings/SettingsView.h"
#include "WorkbenchShell/WorkbenchShellDesignLabView.h"
#include "WorkbenchShell/WorkbenchShellHost.h"
#include "WorkbenchShell/WorkbenchShellView.h"

#include <QWidget>

namespace quillbrae::WindowContentFactory {
namespace {

// The classic main window's content, with a new application model of its own.
QWidget* makeRootView(const WindowServices& services)
{
    // Each call makes a fresh AppModel, so every classic window and every papers workspace has a
    // model of its own while sharing the services.
    return new RootView(services.settings, services.context, services.changes, services.localAnalysis,
                        std::make_unique<AppModel>(services.defaults, services.folderChooser, services.scanPasses),
                        std::make_unique<AppDetailScreens>(services));
}

// What the workbench shell asks of the app.
class AppWorkbenchHost final : public WorkbenchShellHost {
public:
    explicit AppWorkbenchHost(const WindowServices& services) : services_(services) { }

    QWidget* makePapersWorkspace() override { return makeRootView(services_); }

    QWidget* makeDataVisualizeWorkspace() override
    {
        return new DataVisualizeWorkspaceView(services_.settings, services_.workbenchNavigation, services_.context,
                                              services_.changes);
    }

    void openSettings() override
    {
        // Calling an empty std::function throws std::bad_function_call, so when no callback is set
        // the request is dropped.
        if (services_.openSettings)
            services_.openSettings();
    }

private:
    // A copy of the struct whose references still name the same long-lived services; the callback
    // is copied with it.
    WindowServices services_;
};

} // namespace

QWidget* makeMainWindowContent(MainWindowContent content, const WindowServices& services)
{
    switch (content) {
    case MainWindowContent::dropShelfDesignLab:
        return new DropShelfDesignLabView(services.dropShelfStore);
    case MainWindowContent::workbenchDesignLab:
        return new WorkbenchShellDesignLabView;
    case MainWindowContent::classicMainWindow:
        return makeRootView(services);
    case MainWindowContent::workbenchShell:
        // workbenchShell, and any value the switch does not name, leaves the switch and reaches
        // the shell built below.
        break;
    }
    return new WorkbenchShellView(services.workbenchNavigation, services.dropShelfStore, services.routeReview,
                                  std::make_unique<AppWorkbenchHost>(services));
}

QWidget* makeSettingsContent(AppSettings& settings, QSettings& defaults)
{
    return new SettingsView(settings, defaults);
}

} // namespace quillbrae::WindowContentFactory
