#pragma once

#include "Foundation/BookmarkStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QSettings;

namespace quillbrae {

class BatchEntity;
class FolderChoosing;
class ScanPasses;
class StoreContext;

// The state behind one main window's new-batch screen: the chosen source folders, the library
// folder, whether a scan runs and what it last reported, and the last failure to show. It turns
// the choice into a stored batch. Every window that shows the classic views has its own.
// Main thread only; each property signals only when its value actually changes.
class AppModel : public QObject {
    Q_OBJECT

public:
    // Fills a new batch: the context, the batch, the source folders, a callback for status texts
    // and the scan's stop, which ends it with CancellationError. The default runs the scan
    // pipeline with the title pass of `scanPasses`.
    using InventoryOperation = std::function<QCoro::Task<>(StoreContext&, std::shared_ptr<BatchEntity>, QList<QUrl>,
                                                           std::function<void(const QString&)>, std::stop_token)>;

    // Restores the library folder stored in `defaults`. `defaults`, `chooser` and `scanPasses`
    // must outlive the model.
    AppModel(QSettings& defaults, FolderChoosing& chooser, ScanPasses& scanPasses,
             InventoryOperation inventoryOperation = {}, QObject* parent = nullptr);

    const QList<QUrl>& sourceURLs() const { return sourceURLs_; }
    const std::optional<QUrl>& destinationURL() const { return destinationURL_; }
    bool isScanning() const { return isScanning_; }
    const std::optional<QString>& scanStatus() const { return scanStatus_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<QByteArray>& destinationBookmark() const { return destinationBookmark_; }
    // The source folders whose access this model started and has not stopped.
    const QSet<QUrl>& accessedSourceURLs() const { return accessedSourceURLs_; }

    // Views may clear the message; the model itself never does.
    void setErrorMessage(std::optional<QString> value);

    // The library folder's path, else the suggested "Quillbrae Library" in the user's Documents.
    QString libraryDisplayPath() const;

    // The desktop's Documents folder, in the user's language.
    static std::optional<QUrl> userDocumentsDirectory();

    // Asks for folders and adds them.
    QCoro::Task<> chooseSourceFolders();
    // Adds each existing path not listed yet, in order, and starts access to it.
    void addSources(const QList<QUrl>& urls);
    // Removes the folder, stopping the access this model started for it.
    void removeSource(const QUrl& url);

    // Asks for the library folder and prepares it.
    QCoro::Task<> chooseLibraryFolder();
    // Creates the folder when missing, makes it the library folder and stores its bookmark.
    void prepareLibraryFolder(const QUrl& url);

    // Scans the source folders into a new batch, inserted into the context. Gives the batch once
    // its files are read and saved, or nothing when there are no folders, a scan is running
    // already, the scan was cancelled or it failed (then the partial batch is deleted, and for a
    // failure `errorMessage` says why).
    QCoro::Task<std::shared_ptr<BatchEntity>> startScan(StoreContext& context);
    // Stops the running scan, whose partial batch then goes; does nothing when none runs.
    void cancelScan();

    // "<first folder's name> — <abbreviated month> <day>" in the locale's own date order.
    static QString batchName(const QList<QUrl>& folders, const QDateTime& on,
                             const QLocale& locale = QLocale::system());

signals:
    void sourceURLsChanged();
    void destinationURLChanged();
    void isScanningChanged();
    void scanStatusChanged();
    void errorMessageChanged();
    void destinationBookmarkChanged();
    void accessedSourceURLsChanged();

private:
    template <class Value>
    void assign(Value& field, Value value, void (AppModel::*changed)());
    void endScan();

    QSettings& defaults_;
    FolderChoosing& chooser_;
    BookmarkStore bookmarks_;
    InventoryOperation inventoryOperation_;

    QList<QUrl> sourceURLs_;
    std::optional<QUrl> destinationURL_;
    bool isScanning_ = false;
    std::optional<QString> scanStatus_;
    std::optional<QString> errorMessage_;
    std::optional<QByteArray> destinationBookmark_;
    QSet<QUrl> accessedSourceURLs_;
    std::stop_source scanStop_;
};

} // namespace quillbrae
