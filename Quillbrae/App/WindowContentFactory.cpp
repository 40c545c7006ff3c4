#include "App/WindowContentFactory.h"

#include "App/AppDetailScreens.h"
#include "Capture/DropShelfDesignLabView.h"
#include "Foundation/AppModel.h"
#include "MainWindow/RootView.h"
#include "Resolution/ResolutionScanPasses.h"
#include "Settings/SettingsView.h"

#include <QWidget>

namespace quillbrae::WindowContentFactory {
namespace {

QWidget* emptyContent(const char* name)
{
    auto* widget = new QWidget;
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QWidget* makeRootView(const WindowServices& services)
{
    return new RootView(services.settings, services.context, services.changes, services.localAnalysis,
                        std::make_unique<AppModel>(services.defaults, services.folderChooser, services.scanPasses),
                        std::make_unique<AppDetailScreens>(services));
}

} // namespace

QWidget* makeMainWindowContent(MainWindowContent content, const WindowServices& services)
{
    switch (content) {
    case MainWindowContent::dropShelfDesignLab:
        return new DropShelfDesignLabView(services.dropShelfStore);
    case MainWindowContent::workbenchDesignLab:
        return emptyContent("WorkbenchShellDesignLabView");
    case MainWindowContent::classicMainWindow:
    case MainWindowContent::workbenchShell:
        break;
    }
    return makeRootView(services);
}

QWidget* makeSettingsContent(AppSettings& settings, QSettings& defaults)
{
    return new SettingsView(settings, defaults);
}

} // namespace quillbrae::WindowContentFactory
