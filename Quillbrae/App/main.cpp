#include "App/QuillbraeApp.h"
#include "Capture/DropShelfStatusController.h"
#include "FileOperations/PendingFileOperations.h"
#include "Research/LocalAnalysisServiceCalls.h"
#include "Resolution/ResolutionScanPasses.h"
#include "Store/ObjectStore.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// What a run killed between the two steps of a rename or a copy left in the user's folders is put
// right before anything else: the file back under its name, the partial copy removed. A record
// that cannot be acted on now stays for the next start.
void recoverInterruptedFileOperations()
{
    const std::filesystem::path dataFolder =
        QFile::encodeName(QFileInfo(quillbrae::ObjectStore::defaultLocation()).path()).toStdString();
    quillbrae::SystemFileOperations operations;
    try {
        quillbrae::PendingFileOperations(operations, dataFolder / quillbrae::PendingFileOperations::folderName)
            .recover();
    } catch (const quillbrae::FileOperationError&) {
        // The app's own data folder cannot be read: opening the store, next, tells the user.
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails like a full disk, and is reported, instead of ending the app.
    quillbrae::ignoreFileSizeLimitSignal();
    // The app writes nothing to the console but the acceptance line; Qt's own notices included.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quillbrae");
    QApplication::setOrganizationName("Quillbrae");
    recoverInterruptedFileOperations();

    QSettings defaults;
    quillbrae::LocalAnalysisServiceCalls localAnalysis;
    quillbrae::ResolutionScanPasses scanPasses;
    // The app's drop shelf goes on the desktop each time a main window appears; the controller
    // builds it once.
    quillbrae::QuillbraeApp app(defaults, localAnalysis, scanPasses,
                                [&app] { app.dropShelfStatusController().installStatusItem(); });
    if (!app.start())
        return 1;
    app.endOnTerminationSignals();
    return QApplication::exec();
}
