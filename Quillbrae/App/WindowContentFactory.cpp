#include "App/WindowContentFactory.h"

#include "Capture/DropShelfDesignLabView.h"

#include <QWidget>

namespace quillbrae::WindowContentFactory {
namespace {

QWidget* emptyContent(const char* name)
{
    auto* widget = new QWidget;
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

QWidget* makeMainWindowContent(MainWindowContent content, DropShelfStore& dropShelfStore)
{
    switch (content) {
    case MainWindowContent::dropShelfDesignLab:
        return new DropShelfDesignLabView(dropShelfStore);
    case MainWindowContent::workbenchDesignLab:
        return emptyContent("WorkbenchShellDesignLabView");
    case MainWindowContent::classicMainWindow:
        return emptyContent("RootView");
    case MainWindowContent::workbenchShell:
        break;
    }
    return emptyContent("WorkbenchShellView");
}

QWidget* makeSettingsContent()
{
    return emptyContent("SettingsView");
}

} // namespace quillbrae::WindowContentFactory
