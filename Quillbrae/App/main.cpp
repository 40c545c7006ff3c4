#include "App/QuillbraeApp.h"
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
    quillbrae::QuillbraeApp app(defaults, localAnalysis, scanPasses);
    if (!app.start())
        return 1;
    return QApplication::exec();
}
