#include "Foundation/AppModel.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/BatchInventoryPipeline.h"
#include "Foundation/BookmarkRecord.h"
#include "Foundation/FailureDescription.h"
#include "Foundation/FolderChoosing.h"
#include "Foundation/ScanPasses.h"
#include "Foundation/SourceBookmarkArchive.h"
#include "Store/StoreContext.h"

#include "Platform/Cancellation.h"
#include "Platform/LocalizedDate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTimeZone>

#include <filesystem>
#include <vector>

namespace quillbrae {
namespace {

constexpr char kLibraryBookmarkKey[] = "defaultLibraryBookmark";

QCoro::Task<> runScanPipeline(ScanPasses& passes, StoreContext& context, std::shared_ptr<BatchEntity> batch,
                              QList<QUrl> roots, std::function<void(const QString&)> progress,
                              std::stop_token stopToken)
{
    BatchInventoryPipeline pipeline(context);
    pipeline.titlePass = [&passes, &context](std::shared_ptr<BatchEntity> scanned) {
        return passes.titlePass(context, std::move(scanned));
    };
    auto run = pipeline.inventory(std::move(batch), std::move(roots), std::move(progress), std::move(stopToken));
    co_await run;
}

AppModel::InventoryOperation scanPipeline(ScanPasses& passes)
{
    return [&passes](StoreContext& context, std::shared_ptr<BatchEntity> batch, QList<QUrl> roots,
                     std::function<void(const QString&)> progress, std::stop_token stopToken) {
        return runScanPipeline(passes, context, std::move(batch), std::move(roots), std::move(progress),
                               std::move(stopToken));
    };
}

} // namespace

AppModel::AppModel(QSettings& defaults, FolderChoosing& chooser, ScanPasses& scanPasses,
                   InventoryOperation inventoryOperation, QObject* parent)
    : QObject(parent), defaults_(defaults), chooser_(chooser), bookmarks_(defaults),
      inventoryOperation_(inventoryOperation ? std::move(inventoryOperation) : scanPipeline(scanPasses))
{
    if (const auto library = bookmarks_.resolveLibraryFolder()) {
        destinationURL_ = library->url;
        destinationBookmark_ = library->bookmark;
    }
}

template <class Value>
void AppModel::assign(Value& field, Value value, void (AppModel::*changed)())
{
    if (field == value)
        return;
    field = std::move(value);
    emit(this->*changed)();
}

void AppModel::setErrorMessage(std::optional<QString> value)
{
    assign(errorMessage_, std::move(value), &AppModel::errorMessageChanged);
}

QString AppModel::libraryDisplayPath() const
{
    if (destinationURL_)
        return destinationURL_->toLocalFile();
    if (const auto documents = userDocumentsDirectory())
        return QDir(documents->toLocalFile()).filePath(QStringLiteral("Quillbrae Library"));
    return QStringLiteral("~/Documents/Quillbrae Library");
}

std::optional<QUrl> AppModel::userDocumentsDirectory()
{
    // The desktop's own Documents folder, under the name the user's language gives it
    // (~/Dokumente on a German desktop), as the desktop's user folders record it.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(documents);
}

QCoro::Task<> AppModel::chooseSourceFolders()
{
    QPointer<AppModel> self(this);
    auto choosing = chooser_.chooseFolders(
        {.allowsMultipleSelection = true,
         .canCreateDirectories = false,
         .prompt = tr("Add Folders"),
         .message = tr("Choose folders to scan. Quillbrae changes files only after you confirm Rename in Place.")});
    const QList<QUrl> chosen = co_await choosing;
    if (self && !chosen.isEmpty())
        addSources(chosen);
}

void AppModel::addSources(const QList<QUrl>& urls)
{
    QList<QUrl> sources = sourceURLs_;
    QSet<QUrl> accessed = accessedSourceURLs_;
    for (const QUrl& url : urls) {
        // Compared as given: two spellings of one folder both count as new.
        if (sources.contains(url) || !QFileInfo::exists(url.toLocalFile()))
            continue;
        if (BookmarkRecord::startAccessing(url.toLocalFile()))
            accessed.insert(url);
        sources.append(url);
    }
    assign(accessedSourceURLs_, std::move(accessed), &AppModel::accessedSourceURLsChanged);
    assign(sourceURLs_, std::move(sources), &AppModel::sourceURLsChanged);
}

void AppModel::removeSource(const QUrl& url)
{
    QList<QUrl> sources = sourceURLs_;
    sources.removeAll(url);
    assign(sourceURLs_, std::move(sources), &AppModel::sourceURLsChanged);
    if (accessedSourceURLs_.contains(url)) {
        QSet<QUrl> accessed = accessedSourceURLs_;
        accessed.remove(url);
        assign(accessedSourceURLs_, std::move(accessed), &AppModel::accessedSourceURLsChanged);
        BookmarkRecord::stopAccessing(url.toLocalFile());
    }
}

QCoro::Task<> AppModel::chooseLibraryFolder()
{
    QPointer<AppModel> self(this);
    auto choosing = chooser_.chooseFolders({.allowsMultipleSelection = false,
                                            .canCreateDirectories = true,
                                            .prompt = tr("Use Folder"),
                                            .message = tr("Choose where Quillbrae copies organized documents.")});
    const QList<QUrl> chosen = co_await choosing;
    if (self && !chosen.isEmpty())
        prepareLibraryFolder(chosen.first());
}

void AppModel::prepareLibraryFolder(const QUrl& url)
{
    const QString path = url.toLocalFile();
    QByteArray bookmark;
    try {
        std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()));
        bookmark = BookmarkRecord::make(path);
    } catch (const std::exception& failure) {
        setErrorMessage(tr("Couldn't prepare that folder. %1").arg(localizedDescription(failure)));
        return;
    }
    assign(destinationURL_, std::optional<QUrl>(url), &AppModel::destinationURLChanged);
    assign(destinationBookmark_, std::optional<QByteArray>(bookmark), &AppModel::destinationBookmarkChanged);
    defaults_.setValue(kLibraryBookmarkKey, bookmark);
    defaults_.sync();
}

void AppModel::endScan()
{
    assign(isScanning_, false, &AppModel::isScanningChanged);
    assign(scanStatus_, std::optional<QString>(), &AppModel::scanStatusChanged);
}

QCoro::Task<std::shared_ptr<BatchEntity>> AppModel::startScan(StoreContext& context)
{
    // A second scan while one runs would interleave two batches' progress in one screen.
    if (sourceURLs_.isEmpty() || isScanning_)
        co_return std::shared_ptr<BatchEntity>();
    assign(isScanning_, true, &AppModel::isScanningChanged);
    scanStop_ = std::stop_source();
    const std::stop_token stopToken = scanStop_.get_token();

    const QList<QUrl> roots = sourceURLs_;
    QByteArray archive;
    try {
        QList<QByteArray> sourceBookmarks;
        for (const QUrl& root : roots)
            sourceBookmarks.append(BookmarkRecord::make(root.toLocalFile()));
        archive = SourceBookmarkArchive::encode(sourceBookmarks);
    } catch (const BookmarkRecordError& failure) {
        setErrorMessage(localizedDescription(failure));
        endScan();
        co_return std::shared_ptr<BatchEntity>();
    }

    auto batch = std::make_shared<BatchEntity>(batchName(roots, QDateTime::currentDateTime()), archive,
                                               destinationBookmark_.value_or(QByteArray()));
    context.insert(batch);

    QPointer<AppModel> self(this);
    const auto reportStatus = [self](const QString& text) {
        if (self)
            self->assign(self->scanStatus_, std::optional<QString>(text), &AppModel::scanStatusChanged);
    };
    // A copy in this frame: the operation keeps running should the model go away meanwhile.
    const InventoryOperation operation = inventoryOperation_;
    std::optional<QString> failureText;
    bool cancelled = false;
    try {
        auto run = operation(context, batch, roots, reportStatus, stopToken);
        co_await run;
    } catch (const CancellationError&) {
        cancelled = true;
    } catch (const std::exception& failure) {
        failureText = localizedDescription(failure);
    }

    if (cancelled || failureText) {
        // A scan the user stopped leaves nothing to tell, unless its batch cannot be removed.
        std::optional<QString> message = failureText;
        try {
            // Whatever the run left of the batch goes with it. A save that failed has taken the
            // batch out of the context already, and nothing of it was stored.
            if (batch->context() == &context)
                context.remove(batch);
            context.save();
        } catch (const std::exception& saveFailure) {
            const QString removal =
                tr("Quillbrae couldn't remove the partial batch. %1").arg(localizedDescription(saveFailure));
            message = failureText ? tr("Scan failed. %1 %2").arg(*failureText, removal) : removal;
        }
        if (!self)
            co_return std::shared_ptr<BatchEntity>();
        if (message)
            setErrorMessage(std::move(message));
        endScan();
        co_return std::shared_ptr<BatchEntity>();
    }
    if (self)
        endScan();
    co_return batch;
}

void AppModel::cancelScan()
{
    if (isScanning_)
        scanStop_.request_stop();
}

QString AppModel::batchName(const QList<QUrl>& folders, const QDateTime& on, const QLocale& locale)
{
    // The last component whether or not the folder's path ends with a slash.
    const QString folderName =
        folders.isEmpty() ? QString() : QFileInfo(QDir::cleanPath(folders.first().toLocalFile())).fileName();
    const std::chrono::system_clock::time_point moment{std::chrono::milliseconds(on.toMSecsSinceEpoch())};
    const std::string date =
        localizedDate(moment, "MMMd", locale.name().toStdString(), on.timeZone().id().toStdString());
    return folderName + QStringLiteral(" — ") + QString::fromStdString(date);
}

} // namespace quillbrae
