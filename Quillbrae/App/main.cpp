#include "App/QuillbraeApp.h"
#include "Capture/DropShelfStatusController.h"
#include "Research/LocalAnalysisServiceCalls.h"
#include "Resolution/ResolutionScanPasses.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char** argv)
{
    // The app writes nothing to the console but the acceptance line; Qt's own notices included.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quillbrae");
    QApplication::setOrganizationName("Quillbrae");

    QSettings defaults;
    quillbrae::LocalAnalysisServiceCalls localAnalysis;
    quillbrae::ResolutionScanPasses scanPasses;
    // The app's drop shelf goes on the desktop each time a main window appears; the controller
    // builds it once.
    quillbrae::QuillbraeApp app(defaults, localAnalysis, scanPasses,
                                [&app] { app.dropShelfStatusController().installStatusItem(); });
    if (!app.start())
        return 1;
    return QApplication::exec();
}
