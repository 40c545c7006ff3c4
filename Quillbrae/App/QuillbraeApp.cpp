#include "App/QuillbraeApp.h"

#include "App/SharedStoreOpening.h"
#include "App/StartupSwitches.h"
#include "App/WindowContentFactory.h"
#include "Capture/CaptureRouteReviewModel.h"
#include "Capture/DropShelfStatusController.h"
#include "Capture/DropShelfStore.h"
#include "Capture/SystemCaptureReferences.h"
#include "Capture/WorkbenchNavigationModel.h"
#include "Foundation/AppSettings.h"
#include "Foundation/CommandLineAcceptance.h"
#include "Foundation/FileDialogFolderChooser.h"
#include "Foundation/OffMainThread.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/SettingsWindow.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>

namespace quillbrae {
namespace {

void writeAcceptanceLine(const CommandLineAcceptance& check)
{
    const QByteArray line = check.line().toUtf8();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace

QuillbraeApp::QuillbraeApp(QSettings& defaults, LocalAnalysisCalls& localAnalysis, ResolutionScanPasses& scanPasses,
                           std::function<void()> dropShelfInstaller, QObject* parent)
    : QObject(parent), settings_(std::make_unique<AppSettings>(defaults)),
      dropShelfStore_(std::make_unique<DropShelfStore>(DropShelfIntakeWorker(
          DropShelfFileAccess::system(), CaptureRoutingPolicy(), makeSystemCaptureReferenceStore()))),
      dropShelfStatusController_(std::make_unique<DropShelfStatusController>(defaults)),
      workbenchNavigation_(std::make_unique<WorkbenchNavigationModel>()),
      captureRouteReview_(std::make_unique<CaptureRouteReviewModel>()), defaults_(defaults),
      localAnalysis_(localAnalysis), scanPasses_(scanPasses), dropShelfInstaller_(std::move(dropShelfInstaller)),
      folderChooser_(std::make_unique<FileDialogFolderChooser>())
{
}

QuillbraeApp::~QuillbraeApp()
{
    // The windows work through the context, so they go first.
    for (const auto& window : mainWindows_)
        delete window.data();
    delete settingsWindow_.data();
}

bool QuillbraeApp::start()
{
    SharedStoreOpening opening = SharedStoreOpening::open();
    if (!opening.store) {
        reportStartFailure(opening.failureMessage);
        return false;
    }
    storeLock_ = std::move(opening.lock);
    store_ = std::move(opening.store);

    // Started once the store is open, so that a start that stops has no check running that
    // would print a second, contrary line.
    if (StartupSwitches::runsCommandLineAcceptance())
        runCommandLineAcceptance();

    context_ = std::make_unique<StoreContext>(*store_);
    openMainWindow();
    return true;
}

void QuillbraeApp::reportStartFailure(const QString& message)
{
    // The command-line check reports through its line and status, and nobody is there to close
    // a box; the app's exit status for a failed start is the failed check's.
    if (StartupSwitches::runsCommandLineAcceptance())
        writeAcceptanceLine(CommandLineAcceptance::failed(message));
    else
        QMessageBox::critical(nullptr, QStringLiteral("Quillbrae"), message);
}

MainWindow* QuillbraeApp::openMainWindow()
{
    const WindowServices services{*settings_,
                                  defaults_,
                                  *context_,
                                  store_->changeNotifier(),
                                  localAnalysis_,
                                  scanPasses_,
                                  *folderChooser_,
                                  *dropShelfStore_,
                                  *workbenchNavigation_,
                                  *captureRouteReview_,
                                  [this] { openSettingsWindow(); }};
    auto* window =
        new MainWindow(WindowContentFactory::makeMainWindowContent(StartupSwitches::mainWindowContent(), services));
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &MainWindow::appeared, this, &QuillbraeApp::installDropShelf);
    if (StartupSwitches::installsDropShelf()) {
        window->offerDropShelf();
        connect(window, &MainWindow::dropShelfRequested, dropShelfStatusController_.get(),
                &DropShelfStatusController::showShelf);
    }
    connect(window, &MainWindow::newWindowRequested, this, &QuillbraeApp::openMainWindow);
    connect(window, &MainWindow::settingsRequested, this, &QuillbraeApp::openSettingsWindow);
    mainWindows_.removeAll(nullptr);
    mainWindows_.append(window);
    window->show();
    return window;
}

SettingsWindow* QuillbraeApp::openSettingsWindow()
{
    if (!settingsWindow_)
        settingsWindow_ = new SettingsWindow(WindowContentFactory::makeSettingsContent(*settings_, defaults_));
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
    return settingsWindow_;
}

void QuillbraeApp::installDropShelf()
{
    if (!StartupSwitches::installsDropShelf())
        return;
    dropShelfStatusController_->install(*dropShelfStore_, *workbenchNavigation_);
    if (dropShelfInstaller_)
        dropShelfInstaller_();
}

QCoro::Task<> QuillbraeApp::runCommandLineAcceptance()
{
    LocalAnalysisCalls& calls = localAnalysis_;
    auto runCheck = [&calls] { return CommandLineAcceptance::run(calls); };
    auto checking = offMainThread(std::move(runCheck));
    const CommandLineAcceptance check = co_await checking;
    writeAcceptanceLine(check);
    QCoreApplication::exit(check.exitStatus());
}

} // namespace quillbrae
