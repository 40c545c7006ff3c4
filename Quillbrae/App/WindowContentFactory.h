#pragma once

#include "App/StartupSwitches.h"

class QSettings;
class QWidget;

namespace quillbrae {

class AppSettings;
class DropShelfStore;
class FolderChoosing;
class LocalAnalysisCalls;
class ScanPasses;
class StoreChangeNotifier;
class StoreContext;

// What the windows' contents work with; all of it outlives every window.
struct WindowServices {
    AppSettings& settings;
    QSettings& defaults;
    StoreContext& context;
    StoreChangeNotifier& changes;
    LocalAnalysisCalls& localAnalysis;
    ScanPasses& scanPasses;
    FolderChoosing& folderChooser;
    DropShelfStore& dropShelfStore;
};

// Builds what the app's windows show. The workbench shell, the workbench design lab and the
// settings view are not built yet: until they are, the last two are empty widgets named after the
// content they stand for, and the classic main window stands in for the workbench shell.
namespace WindowContentFactory {

QWidget* makeMainWindowContent(MainWindowContent content, const WindowServices& services);
QWidget* makeSettingsContent();

} // namespace WindowContentFactory

} // namespace quillbrae
