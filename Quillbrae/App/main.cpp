#include "App/QuillbraeApp.h"
#include "App/SharedStoreOpening.h"
#include "Capture/DropShelfStatusController.h"
#include "FileOperations/PendingFileOperations.h"
#include "Research/LocalAnalysisServiceCalls.h"
#include "Resolution/ResolutionScanPasses.h"
#include "Store/ObjectStore.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

#include <future>

namespace {

// What a run killed between the two steps of a rename or a copy left in the user's folders is put
// right before anything else: the file back under its name, the partial copy removed. A record
// that cannot be acted on now stays for the next start.
void recoverInterruptedFileOperations(const QString& storeLocation)
{
    const std::filesystem::path dataFolder = QFile::encodeName(QFileInfo(storeLocation).path()).toStdString();
    quillbrae::SystemFileOperations operations;
    try {
        quillbrae::PendingFileOperations(operations, dataFolder / quillbrae::PendingFileOperations::folderName)
            .recover();
    } catch (const quillbrae::FileOperationError&) {
        // The app's own data folder cannot be read: opening the store, next, tells the user.
    }
}

// Opening the store waits for the disk, and creating it on a first start waits for its first
// sync (tens of milliseconds): both run on a thread of their own while the toolkit starts, after
// the recovery above. The store's change notifier is handed to the GUI thread, where it is used.
std::future<quillbrae::SharedStoreOpening> openStoreMeanwhile()
{
    const QString location = quillbrae::ObjectStore::defaultLocation();
    QThread* const guiThread = QThread::currentThread();
    return std::async(std::launch::async, [location, guiThread] {
        recoverInterruptedFileOperations(location);
        quillbrae::SharedStoreOpening opening = quillbrae::SharedStoreOpening::open(location);
        if (opening.store)
            opening.store->changeNotifier().moveToThread(guiThread);
        return opening;
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails like a full disk, and is reported, instead of ending the app.
    quillbrae::ignoreFileSizeLimitSignal();
    // The app writes nothing to the console but the acceptance line; Qt's own notices included.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The names say where the store is, so they come first.
    QApplication::setApplicationName("Quillbrae");
    QApplication::setOrganizationName("Quillbrae");
    std::future<quillbrae::SharedStoreOpening> storeOpening = openStoreMeanwhile();
    QApplication application(argc, argv);

    QSettings defaults;
    quillbrae::LocalAnalysisServiceCalls localAnalysis;
    quillbrae::ResolutionScanPasses scanPasses;
    // The app's drop shelf goes on the desktop each time a main window appears; the controller
    // builds it once.
    quillbrae::QuillbraeApp app(defaults, localAnalysis, scanPasses,
                                [&app] { app.dropShelfStatusController().installStatusItem(); });
    if (!app.start(storeOpening.get()))
        return 1;
    app.endOnTerminationSignals();
    return QApplication::exec();
}
