#include "App/QuillbraeApp.h"

#include "App/SharedStoreOpening.h"
#include "App/StartupSwitches.h"
#include "App/WindowContentFactory.h"
#include "Capture/DropShelfStatusController.h"
#include "Capture/DropShelfStore.h"
#include "Capture/SystemCaptureReferences.h"
#include "Capture/WorkbenchNavigationModel.h"
#include "Foundation/AppSettings.h"
#include "Foundation/CommandLineAcceptance.h"
#include "Foundation/OffMainThread.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/SettingsWindow.h"
#include "Store/StoreContext.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>

namespace quillbrae {

QuillbraeApp::QuillbraeApp(QSettings& defaults, LocalAnalysisCalls& localAnalysis,
                           std::function<void()> dropShelfInstaller, QObject* parent)
    : QObject(parent), settings_(std::make_unique<AppSettings>(defaults)),
      dropShelfStore_(std::make_unique<DropShelfStore>(DropShelfIntakeWorker(
          DropShelfFileAccess::system(), CaptureRoutingPolicy(), makeSystemCaptureReferenceStore()))),
      dropShelfStatusController_(std::make_unique<DropShelfStatusController>()),
      workbenchNavigation_(std::make_unique<WorkbenchNavigationModel>()), localAnalysis_(localAnalysis),
      dropShelfInstaller_(std::move(dropShelfInstaller))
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
    if (StartupSwitches::runsCommandLineAcceptance())
        runCommandLineAcceptance();

    SharedStoreOpening opening = SharedStoreOpening::open();
    if (!opening.store) {
        QMessageBox::critical(nullptr, QStringLiteral("Quillbrae"), opening.failureMessage);
        return false;
    }
    store_ = std::move(opening.store);
    context_ = std::make_unique<StoreContext>(*store_);
    openMainWindow();
    return true;
}

MainWindow* QuillbraeApp::openMainWindow()
{
    auto* window = new MainWindow(WindowContentFactory::makeMainWindowContent(StartupSwitches::mainWindowContent()));
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &MainWindow::appeared, this, &QuillbraeApp::installDropShelf);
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
        settingsWindow_ = new SettingsWindow(WindowContentFactory::makeSettingsContent());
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
    const QByteArray line = check.line().toUtf8();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fflush(stdout);
    QCoreApplication::exit(check.exitStatus());
}

} // namespace quillbrae
