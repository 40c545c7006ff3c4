#pragma once

#include "App/StartupSwitches.h"

class QSettings;
class QWidget;

namespace quillbrae {

class AppSettings;
class DropShelfStore;
class FolderChoosing;
class LocalAnalysisCalls;
class ResolutionScanPasses;
class StoreChangeNotifier;
class StoreContext;

// What the windows' contents work with; all of it outlives every window.
struct WindowServices {
    AppSettings& settings;
    QSettings& defaults;
    StoreContext& context;
    StoreChangeNotifier& changes;
    LocalAnalysisCalls& localAnalysis;
    // The scan's passes, whose catalog clients every catalog lookup of the windows goes through.
    ResolutionScanPasses& scanPasses;
    FolderChoosing& folderChooser;
    DropShelfStore& dropShelfStore;
};

// Builds what the app's windows show. The workbench shell and the workbench design lab are not
// built yet: until they are, the design lab is an empty widget named after the content it stands
// for, and the classic main window stands in for the workbench shell.
namespace WindowContentFactory {

QWidget* makeMainWindowContent(MainWindowContent content, const WindowServices& services);
QWidget* makeSettingsContent(AppSettings& settings, QSettings& defaults);

} // namespace WindowContentFactory

} // namespace quillbrae
