#pragma once

#include "App/StartupSwitches.h"

#include <functional>

class QSettings;
class QWidget;

namespace quillbrae {

class AppSettings;
class CaptureRouteReviewModel;
class DropShelfStore;
class FolderChoosing;
class LocalAnalysisCalls;
class ResolutionScanPasses;
class StoreChangeNotifier;
class StoreContext;
class WorkbenchNavigationModel;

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
    WorkbenchNavigationModel& workbenchNavigation;
    // The route review of capture batches, which keeps choices for as long as the app runs.
    CaptureRouteReviewModel& routeReview;
    // Shows the one settings window.
    std::function<void()> openSettings;
};

// Builds what the app's windows show.
namespace WindowContentFactory {

// The drop-shelf design lab, the workbench navigation lab, the classic main window or the workbench
// shell, whose papers workspace is the classic main window's content.
QWidget* makeMainWindowContent(MainWindowContent content, const WindowServices& services);
QWidget* makeSettingsContent(AppSettings& settings, QSettings& defaults);

} // namespace WindowContentFactory

} // namespace quillbrae
