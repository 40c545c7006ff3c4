#include "App/QuillbraeApp.h"

#include "App/FirstWindowReport.h"
#include "App/SharedStoreOpening.h"
#include "App/StartupSwitches.h"
#include "App/TerminationSignals.h"
#include "App/WindowContentFactory.h"
#include "Capture/CaptureRouteReviewModel.h"
#include "Capture/DropShelfStatusController.h"
#include "Capture/DropShelfStore.h"
#include "Capture/SystemCaptureReferences.h"
#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/CommandLineAcceptance.h"
#include "Foundation/FailureDescription.h"
#include "Foundation/FileDialogFolderChooser.h"
#include "Foundation/OffMainThread.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/SettingsWindow.h"
#include "Store/ObjectStore.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreAutosave.h"
#include "Store/StoreContext.h"
#include "WorkbenchNavigation/WorkbenchNavigationModel.h"

#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTextDocument>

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
    return start(SharedStoreOpening::open());
}

bool QuillbraeApp::start(SharedStoreOpening opening)
{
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
    // What a screen shows as changed is stored although nothing else saves after it: a form left
    // without a decision, a field edited in place.
    autosave_ = std::make_unique<StoreAutosave>(*context_);
    connect(autosave_.get(), &StoreAutosave::saveFailed, this,
            [this](const ObjectStoreError& failure) { reportSaveFailure(failure); });
    // The last window closed ends the app too; its changes are kept as at any other end.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { saveBeforeEnding(SaveFailureReport::dropped); });
    openMainWindow();
    return true;
}

void QuillbraeApp::quit()
{
    end(SaveFailureReport::shown);
}

void QuillbraeApp::endOnTerminationSignals()
{
    terminationSignals_ = std::make_unique<TerminationSignals>();
    connect(terminationSignals_.get(), &TerminationSignals::received, this,
            [this] { end(SaveFailureReport::dropped); });
}

void QuillbraeApp::end(SaveFailureReport report)
{
    for (const auto& window : mainWindows_) {
        if (window)
            window->close();
    }
    if (settingsWindow_)
        settingsWindow_->close();
    saveBeforeEnding(report);
    QCoreApplication::quit();
}

bool QuillbraeApp::saveBeforeEnding(SaveFailureReport report)
{
    if (!context_)
        return true;
    ending_ = report;
    const auto endingDone = qScopeGuard([this] { ending_.reset(); });
    try {
        // A scan that has not finished by now never will: like a failed scan, it leaves no
        // partial batch behind.
        for (const auto& batch : context_->fetchAll<BatchEntity>()) {
            if (batch->state() == BatchState::created || batch->state() == BatchState::inventorying)
                context_->remove(batch);
        }
    } catch (const ObjectStoreError& failure) {
        reportSaveFailure(failure);
        return false;
    }
    // A failure is told through the autosave's own signal.
    return autosave_->saveNow();
}

void QuillbraeApp::reportSaveFailure(const ObjectStoreError& failure)
{
    if (ending_ == SaveFailureReport::dropped)
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Could Not Save"),
                                tr("Quillbrae couldn't save your latest changes."), QMessageBox::Ok);
    box->setObjectName(QStringLiteral("autosaveFailure"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    // The informative text is read as rich text when it looks like it; the reason may quote a path.
    box->setInformativeText(Qt::convertFromPlainText(localizedDescription(failure), Qt::WhiteSpaceNormal));
    // While the app ends, it waits for the user to read why: the windows are gone by then.
    if (ending_)
        box->exec();
    else
        box->open();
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
    connect(window, &MainWindow::quitRequested, this, &QuillbraeApp::quit);
    mainWindows_.removeAll(nullptr);
    // The window a start opens is the one whose appearance ends the start.
    if (mainWindows_.isEmpty())
        reportFirstWindowShown(*window);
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
