#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace quillbrae {

class AppSettings;
class CaptureRouteReviewModel;
class DataFolderLock;
class DropShelfStatusController;
class DropShelfStore;
class FileDialogFolderChooser;
class LocalAnalysisCalls;
class MainWindow;
class ObjectStore;
class ResolutionScanPasses;
class ObjectStoreError;
class SettingsWindow;
struct SharedStoreOpening;
class StoreAutosave;
class StoreContext;
class TerminationSignals;
class WorkbenchNavigationModel;

// The app: the objects that live as long as the process, the store every main window works in,
// the main windows and the settings window. Main thread only.
class QuillbraeApp : public QObject {
    Q_OBJECT

public:
    // Reads the user settings from `defaults` at once. `defaults`, `localAnalysis` and
    // `scanPasses` must outlive the app; every catalog lookup of the windows goes through the
    // catalog clients of `scanPasses`. `dropShelfInstaller` puts the drop shelf in the desktop's
    // status area; it is called each time a main window appears and must add no second item.
    QuillbraeApp(QSettings& defaults, LocalAnalysisCalls& localAnalysis, ResolutionScanPasses& scanPasses,
                 std::function<void()> dropShelfInstaller = {}, QObject* parent = nullptr);
    ~QuillbraeApp() override;

    // Opens the store, starts the command-line acceptance check when its switch is set and shows
    // the first main window. When the store cannot be opened, or another copy of the app holds its
    // data folder, says why and gives false: the app cannot run without it, and the store file is
    // left as it was. The reason goes in a message box, or, when the acceptance switch is set, in
    // the check's line, as the check's failure.
    bool start();
    // The same with the store opened beforehand (main opens it while the toolkit starts).
    bool start(SharedStoreOpening opening);

    // Ends the app as File > Quit does: every window is closed, which ends its running work as
    // closing it does, a scan cut short takes its partial batch with it, and the store is saved.
    // A failed save is shown before the app ends.
    void quit();
    // Ends the app the same way when the system asks it to end (SIGTERM, SIGINT, SIGHUP); a
    // failed save is not waited on, since nobody may be there to read it.
    void endOnTerminationSignals();

    // A new main window whose content is chosen from the switches as they are now.
    MainWindow* openMainWindow();
    // Shows the one settings window, creating it on first use.
    SettingsWindow* openSettingsWindow();
    // Installs the drop shelf unless its switch turns it off.
    void installDropShelf();

    AppSettings& settings() { return *settings_; }
    // The one capture model, status controller and workbench navigation of the process, handed to
    // every surface; the store's worker holds the one capture reference store.
    DropShelfStore& dropShelfStore() { return *dropShelfStore_; }
    DropShelfStatusController& dropShelfStatusController() { return *dropShelfStatusController_; }
    WorkbenchNavigationModel& workbenchNavigation() { return *workbenchNavigation_; }
    // The route review of capture batches: every workbench's Files & Media workspace shares it, so
    // route choices and their confirmation live as long as the app runs.
    CaptureRouteReviewModel& captureRouteReview() { return *captureRouteReview_; }
    // The passes of every scan, for each application model a window makes.
    ResolutionScanPasses& scanPasses() { return scanPasses_; }
    // The store's context that every main window reads and writes through; none before start().
    StoreContext* context() { return context_.get(); }
    // Saves that context soon after each change; none before start().
    StoreAutosave* autosave() { return autosave_.get(); }
    const QList<QPointer<MainWindow>>& mainWindows() const { return mainWindows_; }

private:
    // Prints the acceptance line and ends the process with the check's status.
    QCoro::Task<> runCommandLineAcceptance();
    void reportStartFailure(const QString& message);
    enum class SaveFailureReport { shown, dropped };
    void end(SaveFailureReport report);
    // Removes the batches whose scan never finished and saves. Gives whether the save worked.
    bool saveBeforeEnding(SaveFailureReport report);
    void reportSaveFailure(const ObjectStoreError& failure);

    std::unique_ptr<AppSettings> settings_;
    std::unique_ptr<DropShelfStore> dropShelfStore_;
    std::unique_ptr<DropShelfStatusController> dropShelfStatusController_;
    std::unique_ptr<WorkbenchNavigationModel> workbenchNavigation_;
    std::unique_ptr<CaptureRouteReviewModel> captureRouteReview_;
    QSettings& defaults_;
    LocalAnalysisCalls& localAnalysis_;
    ResolutionScanPasses& scanPasses_;
    std::function<void()> dropShelfInstaller_;
    // Asks for the source and library folders of every window's new batch.
    std::unique_ptr<FileDialogFolderChooser> folderChooser_;
    std::unique_ptr<DataFolderLock> storeLock_; // outlives the store it keeps to this process
    std::unique_ptr<ObjectStore> store_;
    std::unique_ptr<StoreContext> context_;
    std::unique_ptr<StoreAutosave> autosave_;
    std::unique_ptr<TerminationSignals> terminationSignals_;
    // While the app ends: whether a failed save is shown.
    std::optional<SaveFailureReport> ending_;
    QList<QPointer<MainWindow>> mainWindows_;
    QPointer<SettingsWindow> settingsWindow_;
};

} // namespace quillbrae
