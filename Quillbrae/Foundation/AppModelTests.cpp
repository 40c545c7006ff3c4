/*
 * Tests AppModel against a real object store in a temporary folder, with a scripted folder chooser
 * and a title-pass recorder in place of the panel and the on-device reader. Each test builds its
 * model through the fixture, so the settings, chooser, passes and store it shares are made first
 * and outlive it. Some tests hand the model their own inventory operation, a coroutine that
 * inserts documents, waits on a Gate or throws, to drive the cancel and failure paths; others let
 * the model's default pipeline read real files. A SQLite file layer that can fail every write with
 * SQLITE_FULL checks how a full disk is reported.
 */
#include "Foundation/AppModel.h"

#include "BatchStoreSchema.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/BookmarkRecord.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/FolderChoosing.h"
#include "Foundation/ScanPasses.h"
#include "Foundation/SourceBookmarkArchive.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include "Inventory/FolderScanError.h"
#include "Platform/Cancellation.h"
#include "QStringPrinting.h"
#include "TemporaryDirectory.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTimeZone>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>

namespace quillbrae {
namespace {

using testing::TemporaryDirectory;

// Answers every panel with the folders the test chose, and keeps what it was asked.
class ScriptedFolderChooser final : public FolderChoosing {
public:
    // Records the request before answering, so tests can check the prompt, message and flags of
    // each panel in order; an empty answer plays the part of a cancelled panel.
    QCoro::Task<QList<QUrl>> chooseFolders(FolderPanelRequest request) override
    {
        requests.push_back(request);
        co_return QList<QUrl>(answer);
    }

    QList<QUrl> answer;
    std::vector<FolderPanelRequest> requests;
};

// Notes which batches the title pass ran on, and whether each was saved by then.
class RecordingScanPasses final : public ScanPasses {
public:
    // Returns at once without touching the batch; the recorded hasChanges() tells whether the
    // batch was saved before the pass ran.
    QCoro::Task<int> titlePass(StoreContext& context, std::shared_ptr<BatchEntity> batch) override
    {
        runs.push_back({"title", batch->id(), context.hasChanges()});
        co_return 0;
    }

    // One call of a pass: its name, the batch it ran on, and whether the context still held
    // unsaved changes at that moment.
    struct Run {
        std::string pass;
        QUuid batchID;
        bool unsavedChanges;
    };
    std::vector<Run> runs;
};

// Something an inventory operation waits for until the test opens it.
class Gate : public QObject {
    Q_OBJECT

signals:
    // QCoro tasks start eagerly, so an inventory operation is already awaiting this signal when
    // the test emits it; each emission resumes whatever awaits it then.
    void opened();
};

// Members are built in declaration order: the temporary folder first, because the settings and
// store files live in it, and the store before the context that refers to it. Models made in a
// test are destroyed before these members.
class AppModelTest : public ::testing::Test {
protected:
    // Creates the folder and any parents; calling it again for an existing name does not throw and
    // yields the same URL, which the tests use to compare against an earlier result.
    QUrl folderURL(const std::string& name)
    {
        std::filesystem::create_directories(folder / name);
        return QUrl::fromLocalFile(QString::fromStdString((folder / name).string()));
    }

    // Every model in a test shares the fixture's QSettings, so a second model sees the library
    // folder the first one stored.
    std::unique_ptr<AppModel> makeModel(AppModel::InventoryOperation operation = {})
    {
        return std::make_unique<AppModel>(settings, chooser, passes, std::move(operation));
    }

    TemporaryDirectory folder;
    QSettings settings{QString::fromStdString((folder / "settings.ini").string()), QSettings::IniFormat};
    ScriptedFolderChooser chooser;
    RecordingScanPasses passes;
    // A fresh store file per test, so each test starts with no batches or documents.
    ObjectStore store{QString::fromStdString((folder / "store.sqlite").string()), batchStoreSchema()};
    // The context scans write through; tests read results through a separate StoreContext so they
    // see only what reached the store.
    StoreContext context{store};
};

TEST_F(AppModelTest, AddsEachExistingFolderOnceInTheOrderOfFirstAddition)
{
    auto model = makeModel();
    QSignalSpy changes(model.get(), &AppModel::sourceURLsChanged);
    const QUrl papers = folderURL("Papers");
    const QUrl scans = folderURL("Scans");
    testing::writeFile(folder / "single.pdf", "%PDF-1.4");
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString((folder / "single.pdf").string()));
    const QUrl missing = QUrl::fromLocalFile(QString::fromStdString((folder / "missing").string()));

    // Trace: the first call keeps papers and scans, drops missing because it doesn't exist and
    // skips the second papers; the next call adds only file, giving [papers, scans, file]. A plain
    // file is kept as an existing path. Each call changed the list, hence two signals.
    model->addSources({papers, missing, scans, papers});
    model->addSources({scans, file});
    EXPECT_EQ(model->sourceURLs(), (QList<QUrl>{papers, scans, file}));
    EXPECT_EQ(model->accessedSourceURLs(), (QSet<QUrl>{papers, scans, file}));
    EXPECT_EQ(changes.count(), 2);

    model->addSources({missing, papers});
    EXPECT_EQ(changes.count(), 2) << "an unchanged list signals nobody";

    // Removal also drops the folder from the accessed set, since the model stops the access it
    // started.
    model->removeSource(scans);
    EXPECT_EQ(model->sourceURLs(), (QList<QUrl>{papers, file}));
    EXPECT_EQ(model->accessedSourceURLs(), (QSet<QUrl>{papers, file}));
}

TEST_F(AppModelTest, ChoosesFoldersThroughThePanelAndACancelChangesNothing)
{
    auto model = makeModel();
    // An empty answer acts as a cancelled panel: nothing is added and the call still ends
    // normally.
    chooser.answer = {};
    QCoro::waitFor(model->chooseSourceFolders());
    EXPECT_TRUE(model->sourceURLs().isEmpty());

    chooser.answer = {folderURL("Papers")};
    QCoro::waitFor(model->chooseSourceFolders());
    EXPECT_EQ(model->sourceURLs(), chooser.answer);
    ASSERT_EQ(chooser.requests.size(), 2u);
    EXPECT_TRUE(chooser.requests[1].allowsMultipleSelection);
    EXPECT_FALSE(chooser.requests[1].canCreateDirectories);
    EXPECT_EQ(chooser.requests[1].prompt, "Add Folders");
    EXPECT_EQ(chooser.requests[1].message,
              "Choose folders to scan. Quillbrae changes files only after you confirm Rename in Place.");
}

TEST_F(AppModelTest, ALibraryFolderIsCreatedStoredAndRestoredByLaterModels)
{
    auto model = makeModel();
    // Neither folder exists yet, so preparing the library has to create the parent as well.
    const QString library = QString::fromStdString((folder / "Quillbrae Library" / "Inner").string());
    chooser.answer = {QUrl::fromLocalFile(library)};
    QCoro::waitFor(model->chooseLibraryFolder());
    EXPECT_EQ(chooser.requests.back().prompt, "Use Folder");
    EXPECT_EQ(chooser.requests.back().message, "Choose where Quillbrae copies organized documents.");
    EXPECT_TRUE(chooser.requests.back().canCreateDirectories);
    EXPECT_TRUE(std::filesystem::is_directory(library.toStdString()));
    EXPECT_EQ(model->destinationURL(), QUrl::fromLocalFile(library));
    EXPECT_EQ(model->libraryDisplayPath(), library);
    ASSERT_TRUE(model->destinationBookmark());
    EXPECT_EQ(BookmarkRecord::resolve(*model->destinationBookmark()).path, library);

    // Built from the same settings, this model restores both the folder and the identical bookmark
    // bytes.
    const auto later = makeModel();
    EXPECT_EQ(later->destinationURL(), QUrl::fromLocalFile(library));
    EXPECT_EQ(later->destinationBookmark(), model->destinationBookmark());
}

TEST_F(AppModelTest, ALibraryFolderThatCannotBeMadeLeavesTheEarlierOne)
{
    auto model = makeModel();
    model->prepareLibraryFolder(folderURL("Library"));
    const auto earlier = model->destinationBookmark();
    // A plain file where a folder is needed, so a folder beneath it cannot be created.
    testing::writeFile(folder / "plain-file", "not a folder");

    model->prepareLibraryFolder(
        QUrl::fromLocalFile(QString::fromStdString((folder / "plain-file" / "Library").string())));
    ASSERT_TRUE(model->errorMessage());
    EXPECT_TRUE(model->errorMessage()->startsWith("Couldn't prepare that folder. "))
        << model->errorMessage()->toStdString();
    // Calling folderURL again just rebuilds the URL of the existing folder.
    EXPECT_EQ(model->destinationURL(), folderURL("Library"));
    EXPECT_EQ(model->destinationBookmark(), earlier);
    // The stored setting keeps the earlier bookmark too, not only the model's field.
    EXPECT_EQ(settings.value("defaultLibraryBookmark").toByteArray(), *earlier);
}

// The suggested library lies in the desktop's Documents folder, under the name the user's desktop
// gives it, whatever the account record says of the home folder.
TEST_F(AppModelTest, WithoutALibraryFolderTheSuggestedPathIsInTheDesktopsDocuments)
{
    // One desktop setup: a label for failure output, the user-dirs record to write and the
    // Documents path expected relative to the home folder.
    struct Case {
        const char* desktop;
        const char* userDirs; // the desktop's record of its user folders; empty when there is none
        const char* documents;
    };
    const Case cases[] = {
        {"no record of user folders", "", "Documents"},
        {"a German desktop", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "Dokumente"},
        {"a folder of the user's own choice", "XDG_DOCUMENTS_DIR=\"$HOME/Papiere/Alles\"\n", "Papiere/Alles"},
    };
    // The environment is saved here and put back after the loop, since each case points HOME and
    // XDG_CONFIG_HOME at its own folder.
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    for (const Case& c : cases) {
        // A fresh home per case, so one case's record of user folders cannot leak into the next.
        TemporaryDirectory desktopHome;
        const QString homePath = QString::fromStdString(desktopHome.path().string());
        qputenv("HOME", homePath.toUtf8());
        qputenv("XDG_CONFIG_HOME", (homePath + "/.config").toUtf8());
        // Only cases with a record write one; without it the Documents folder falls back to
        // "Documents" under the home folder.
        if (*c.userDirs)
            testing::writeFiles(desktopHome / ".config", {{"user-dirs.dirs", c.userDirs}});
        const auto model = makeModel();
        const auto documents = AppModel::userDocumentsDirectory();
        ASSERT_TRUE(documents) << c.desktop;
        EXPECT_EQ(documents->toLocalFile(), homePath + "/" + c.documents) << c.desktop;
        // Trace for the third case: the record names "$HOME/Papiere/Alles", so the suggestion is
        // home + "/Papiere/Alles/Quillbrae Library".
        EXPECT_EQ(model->libraryDisplayPath(), homePath + "/" + c.documents + "/Quillbrae Library") << c.desktop;
    }
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", config);
}

TEST_F(AppModelTest, ScansTheFoldersIntoANewBatchNamedAfterTheFirst)
{
    const QUrl papers = folderURL("Papers");
    const QUrl scans = folderURL("Scans");
    testing::writeFiles(folder / "Papers", {{"a.txt", "alpha\n"}});
    testing::writeFiles(folder / "Scans", {{"b.txt", "beta\n"}});
    auto model = makeModel();
    model->prepareLibraryFolder(folderURL("Library"));
    model->addSources({papers, scans});
    std::vector<QString> statuses;
    // Only non-empty statuses are collected; the model also clears the status, which signals with
    // no value.
    QObject::connect(model.get(), &AppModel::scanStatusChanged, [&] {
        if (model->scanStatus())
            statuses.push_back(*model->scanStatus());
    });

    const auto batch = QCoro::waitFor(model->startScan(context));
    ASSERT_TRUE(batch);
    EXPECT_FALSE(model->isScanning());
    EXPECT_EQ(model->scanStatus(), std::nullopt);
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    // Each folder holds one file, so the pair of reading statuses appears once per folder, then
    // the title pass reports once for the whole batch.
    EXPECT_EQ(statuses,
              (std::vector<QString>{"Reading 1 file…", "Reading scanned pages…", "Reading 1 file…",
                                    "Reading scanned pages…", "Reading titles on this computer…"}));

    // The name starts with the first added folder, not the second.
    EXPECT_TRUE(batch->name().startsWith("Papers — ")) << batch->name().toStdString();
    EXPECT_EQ(batch->state(), BatchState::inventoried);
    EXPECT_EQ(batch->destinationBookmarkData(), *model->destinationBookmark());
    // The archive keeps one bookmark per source folder, in the order the folders were added.
    const QList<QByteArray> bookmarks = SourceBookmarkArchive::decode(batch->sourceBookmarkArchive());
    ASSERT_EQ(bookmarks.size(), 2);
    EXPECT_EQ(BookmarkRecord::resolve(bookmarks[0]).path, papers.toLocalFile());
    EXPECT_EQ(BookmarkRecord::resolve(bookmarks[1]).path, scans.toLocalFile());

    StoreContext reader(store);
    ASSERT_EQ(reader.fetchAll<BatchEntity>().size(), 1u);
    // Both files, one from each folder, were saved as documents of the one batch.
    EXPECT_EQ(reader.fetchAll<BatchEntity>()[0]->documents().size(), 2u);
}

// This computer's on-device reader is always ready, so the title pass runs on every saved batch;
// the scan runs no catalog pass: the lookups that follow it are the batch screen's.
TEST_F(AppModelTest, TheScanRunsTheTitlePassOnItsSavedBatchAndLeavesTheCatalogsToTheBatchScreen)
{
    testing::writeFiles(folder / "Papers", {{"a.txt", "alpha\n"}});
    auto model = makeModel();
    model->addSources({folderURL("Papers")});
    std::vector<QString> statuses;
    QObject::connect(model.get(), &AppModel::scanStatusChanged, [&] {
        if (model->scanStatus())
            statuses.push_back(*model->scanStatus());
    });
    const auto batch = QCoro::waitFor(model->startScan(context));
    ASSERT_TRUE(batch);
    ASSERT_EQ(passes.runs.size(), 1u);
    EXPECT_EQ(passes.runs[0].pass, "title");
    EXPECT_EQ(passes.runs[0].batchID, batch->id());
    // False means the batch and its documents were saved before the title pass began.
    EXPECT_FALSE(passes.runs[0].unsavedChanges);
    EXPECT_EQ(statuses.back(), "Reading titles on this computer…");
    // Nothing is left unsaved in the context once the scan returns.
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(batch->state(), BatchState::inventoried);
}

// Cancel while the folders are read: nothing of the scan stays, and nothing is reported as failed;
// the cancel reaches only the scan that runs.
TEST_F(AppModelTest, ACancelledScanLeavesNoBatchAndNoMessage)
{
    Gate gate;
    auto model = makeModel([&](StoreContext& context, std::shared_ptr<BatchEntity> batch, QList<QUrl>,
                               std::function<void(const QString&)>, std::stop_token stopToken) -> QCoro::Task<> {
        auto document = std::make_shared<DocumentEntity>("a.txt", "public.plain-text", "text", 6, "", 0);
        document->setBatch(batch);
        context.insert(document);
        // Saved before waiting, so the cancel must take rows that already reached the store, not
        // only pending ones.
        context.save();
        co_await qCoro(&gate, &Gate::opened);
        // Throws CancellationError only once the scan's stop has been requested; otherwise the
        // operation ends normally.
        throwIfCancelled(stopToken);
    });
    model->addSources({folderURL("Papers")});
    // With no scan running there is no stop to request, so this call must leave the next scan
    // unaffected.
    model->cancelScan(); // none runs yet: changes nothing

    auto scanning = model->startScan(context);
    EXPECT_TRUE(model->isScanning());
    // The stop is requested while the operation waits; opening the gate lets it resume, see the
    // stop and throw.
    model->cancelScan();
    emit gate.opened();
    EXPECT_EQ(QCoro::waitFor(scanning), nullptr);
    EXPECT_FALSE(model->isScanning());
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    StoreContext reader(store);
    EXPECT_TRUE(reader.fetchAll<BatchEntity>().empty());
    EXPECT_TRUE(reader.fetchAll<DocumentEntity>().empty());

    // The second scan gets its own stop token, not yet stopped, so throwIfCancelled passes and a
    // batch comes back.
    auto next = model->startScan(context);
    emit gate.opened();
    EXPECT_NE(QCoro::waitFor(next), nullptr) << "a new scan starts uncancelled";
}

TEST_F(AppModelTest, WithoutFoldersNoScanStarts)
{
    auto model = makeModel();
    // No folders, so startScan returns at once without creating a batch or setting the scanning
    // flag.
    EXPECT_EQ(QCoro::waitFor(model->startScan(context)), nullptr);
    EXPECT_FALSE(model->isScanning());
    EXPECT_TRUE(context.fetchAll<BatchEntity>().empty());
}

TEST_F(AppModelTest, AFailedInventoryDeletesThePartialBatch)
{
    auto model = makeModel([](StoreContext& context, std::shared_ptr<BatchEntity> batch, QList<QUrl>,
                              std::function<void(const QString&)> progress, std::stop_token) -> QCoro::Task<> {
        // The batch is put into the inventorying state and a document is inserted, but nothing is
        // saved before the throw.
        batch->setState(BatchState::inventorying);
        auto document = std::make_shared<DocumentEntity>("a.txt", "public.plain-text", "text", 6, "", 0);
        document->setBatch(batch);
        context.insert(document);
        progress("Reading 1 file…");
        throw FolderScanError(FolderScanError::Kind::entryUnreadable, EACCES);
        // The co_return makes the lambda a coroutine, so the throw reaches the model through the
        // awaited task instead of from the call itself.
        co_return;
    });
    model->addSources({folderURL("Papers")});

    EXPECT_EQ(QCoro::waitFor(model->startScan(context)), nullptr);
    EXPECT_FALSE(model->isScanning());
    EXPECT_EQ(model->scanStatus(), std::nullopt);
    ASSERT_TRUE(model->errorMessage());
    // The message keeps the system's text for the errno carried by the FolderScanError.
    EXPECT_EQ(*model->errorMessage(),
              "Quillbrae couldn't read the contents of one of the folders (" + qt_error_string(EACCES) + ").");
    StoreContext reader(store);
    EXPECT_TRUE(reader.fetchAll<BatchEntity>().empty());
    EXPECT_TRUE(reader.fetchAll<DocumentEntity>().empty());
}

// The save that ends the scan fails, so the store has already taken the new batch back out of the
// context when the model goes to delete it.
TEST_F(AppModelTest, AScanWhoseSaveFailsEndsWithTheMessageAndTheNextScanRuns)
{
    testing::writeFiles(folder / "Papers", {{"a.txt", "alpha\n"}, {"b.txt", "beta\n"}});
    auto model = makeModel();
    model->addSources({folderURL("Papers")});

    // query_only makes every write fail, so the save that ends the scan fails; it is turned off
    // again right after so the next scan can save.
    store.connection().execute("PRAGMA query_only = 1");
    EXPECT_EQ(QCoro::waitFor(model->startScan(context)), nullptr);
    store.connection().execute("PRAGMA query_only = 0");
    EXPECT_FALSE(model->isScanning());
    EXPECT_EQ(model->scanStatus(), std::nullopt);
    EXPECT_EQ(model->errorMessage(), "Quillbrae couldn't save its data store.");
    // After the failed save no unsaved changes stay in the context for the next scan to carry
    // along.
    EXPECT_FALSE(context.hasChanges());
    EXPECT_TRUE(StoreContext(store).fetchAll<BatchEntity>().empty());

    const auto batch = QCoro::waitFor(model->startScan(context));
    ASSERT_NE(batch, nullptr);
    EXPECT_FALSE(model->isScanning());
    StoreContext reader(store);
    ASSERT_EQ(reader.fetchAll<BatchEntity>().size(), 1u);
    // The retry reads both files again into a single new batch; nothing from the failed scan is
    // left in the store.
    EXPECT_EQ(reader.fetchAll<BatchEntity>()[0]->documents().size(), 2u);
}

// SQLite's own file layer, registered as the default for the stores opened while it lives, with
// one switch: while the disk is full, every write fails as SQLite's writes on a full disk do, with
// SQLITE_FULL and no system error of its own.
class FullDiskFileLayer {
public:
    // Copies the current default file layer and replaces its name and open method. szOsFile grows
    // so that each open file gets room for this layer's File record followed by the system's own
    // file.
    FullDiskFileLayer() : system_(sqlite3_vfs_find(nullptr))
    {
        layer_ = *system_;
        layer_.zName = "quillbrae-full-disk";
        layer_.pNext = nullptr;
        layer_.szOsFile = static_cast<int>(sizeof(File)) + system_->szOsFile;
        layer_.pAppData = this;
        layer_.xOpen = open;
        // Version 2 of the method table covers the shared-memory methods below but not the
        // memory-mapping ones.
        methods_.iVersion = 2;
        // Clears the method table after closing so the file is no longer treated as open.
        methods_.xClose = [](sqlite3_file* file) {
            const int result = real(file)->pMethods->xClose(real(file));
            file->pMethods = nullptr;
            return result;
        };
        methods_.xRead = [](sqlite3_file* file, void* bytes, int count, sqlite3_int64 offset) {
            return real(file)->pMethods->xRead(real(file), bytes, count, offset);
        };
        methods_.xWrite = [](sqlite3_file* file, const void* bytes, int count, sqlite3_int64 offset) {
            // The flag is read on each write, so setFull takes effect for files already open; a
            // full disk returns SQLITE_FULL without touching the real file.
            if (static_cast<File*>(static_cast<void*>(file))->layer->full_)
                return SQLITE_FULL;
            return real(file)->pMethods->xWrite(real(file), bytes, count, offset);
        };
        methods_.xTruncate = [](sqlite3_file* file, sqlite3_int64 size) {
            return real(file)->pMethods->xTruncate(real(file), size);
        };
        methods_.xSync = [](sqlite3_file* file, int flags) { return real(file)->pMethods->xSync(real(file), flags); };
        methods_.xFileSize = [](sqlite3_file* file, sqlite3_int64* size) {
            return real(file)->pMethods->xFileSize(real(file), size);
        };
        methods_.xLock = [](sqlite3_file* file, int lock) { return real(file)->pMethods->xLock(real(file), lock); };
        methods_.xUnlock = [](sqlite3_file* file, int lock) { return real(file)->pMethods->xUnlock(real(file), lock); };
        methods_.xCheckReservedLock = [](sqlite3_file* file, int* held) {
            return real(file)->pMethods->xCheckReservedLock(real(file), held);
        };
        methods_.xFileControl = [](sqlite3_file* file, int operation, void* argument) {
            return real(file)->pMethods->xFileControl(real(file), operation, argument);
        };
        methods_.xSectorSize = [](sqlite3_file* file) { return real(file)->pMethods->xSectorSize(real(file)); };
        methods_.xDeviceCharacteristics = [](sqlite3_file* file) {
            return real(file)->pMethods->xDeviceCharacteristics(real(file));
        };
        methods_.xShmMap = [](sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
            return real(file)->pMethods->xShmMap(real(file), region, size, extend, memory);
        };
        methods_.xShmLock = [](sqlite3_file* file, int offset, int count, int flags) {
            return real(file)->pMethods->xShmLock(real(file), offset, count, flags);
        };
        methods_.xShmBarrier = [](sqlite3_file* file) { real(file)->pMethods->xShmBarrier(real(file)); };
        methods_.xShmUnmap = [](sqlite3_file* file, int remove) {
            return real(file)->pMethods->xShmUnmap(real(file), remove);
        };
        // Registered as the default, so only stores opened after this point go through the layer;
        // the fixture's store is unaffected.
        sqlite3_vfs_register(&layer_, 1);
    }
    ~FullDiskFileLayer()
    {
        // Makes the system's layer the default again for stores opened later.
        sqlite3_vfs_unregister(&layer_);
        sqlite3_vfs_register(system_, 1);
    }
    FullDiskFileLayer(const FullDiskFileLayer&) = delete;
    FullDiskFileLayer& operator=(const FullDiskFileLayer&) = delete;

    // Only writes are affected; reads and every other file call still pass through.
    void setFull(bool full) { full_ = full; }

private:
    // The system's file follows this record in the memory SQLite gives each open file.
    struct File {
        // Must stay first so a pointer to the sqlite3_file SQLite hands out can be cast to File.
        sqlite3_file base;
        FullDiskFileLayer* layer;
    };

    // The system's file begins right after the File record, in the extra space reserved through
    // szOsFile.
    static sqlite3_file* real(sqlite3_file* file)
    {
        return reinterpret_cast<sqlite3_file*>(static_cast<File*>(static_cast<void*>(file)) + 1);
    }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        // SQLite passes the registered vfs back, and pAppData holds this layer, so open finds its
        // own instance.
        auto* layer = static_cast<FullDiskFileLayer*>(vfs->pAppData);
        auto* opened = static_cast<File*>(static_cast<void*>(file));
        opened->layer = layer;
        const int result = layer->system_->xOpen(layer->system_, name, real(file), flags, outFlags);
        // When the system's open fails, no method table is set, so this layer's xClose is not
        // called for a file the system never opened.
        file->pMethods = result == SQLITE_OK ? &layer->methods_ : nullptr;
        return result;
    }

    sqlite3_vfs* system_;
    sqlite3_vfs layer_{};
    sqlite3_io_methods methods_{};
    // Atomic, so toggling it is well defined even if SQLite writes from another thread.
    std::atomic<bool> full_ = false;
};

// SQLite reports a full disk without a system error; the message still says why the scan failed.
TEST_F(AppModelTest, AScanThatMeetsAFullDiskSaysTheDiskIsFull)
{
    testing::writeFiles(folder / "Papers", {{"a.txt", "alpha\n"}, {"b.txt", "beta\n"}});
    // Declared before the store so the store is destroyed, and its files closed, while the layer
    // still exists.
    FullDiskFileLayer disk;
    // Opened after the layer is registered, so this store's writes go through it.
    ObjectStore onDisk(QString::fromStdString((folder / "full.sqlite").string()), batchStoreSchema());
    StoreContext writer(onDisk);
    auto model = makeModel();
    model->addSources({folderURL("Papers")});

    disk.setFull(true);
    EXPECT_EQ(QCoro::waitFor(model->startScan(writer)), nullptr);
    disk.setFull(false);

    // SQLite gives no errno for a full disk, yet the message carries ENOSPC's text.
    EXPECT_EQ(model->errorMessage(), "Quillbrae couldn't save its data store (" + qt_error_string(ENOSPC) + ").");
    EXPECT_FALSE(writer.hasChanges());
    EXPECT_TRUE(StoreContext(onDisk).fetchAll<BatchEntity>().empty());
    // With writes allowed again, the same context and model complete a scan.
    ASSERT_NE(QCoro::waitFor(model->startScan(writer)), nullptr) << "the store takes the next scan";
}

// A run that throws after its batch was saved takes that batch with it.
TEST_F(AppModelTest, AFailureAfterTheSaveDeletesTheSavedBatch)
{
    auto model = makeModel([](StoreContext& context, std::shared_ptr<BatchEntity> batch, QList<QUrl>,
                              std::function<void(const QString&)>, std::stop_token) -> QCoro::Task<> {
        auto document = std::make_shared<DocumentEntity>("a.txt", "public.plain-text", "text", 6, "", 0);
        document->setBatch(batch);
        context.insert(document);
        // The batch and its document reach the store before the throw, so the model has to delete
        // saved rows.
        context.save();
        throw FolderScanError(FolderScanError::Kind::entryUnreadable, EIO);
        co_return;
    });
    model->addSources({folderURL("Papers")});

    EXPECT_EQ(QCoro::waitFor(model->startScan(context)), nullptr);
    EXPECT_FALSE(model->isScanning());
    EXPECT_EQ(*model->errorMessage(),
              "Quillbrae couldn't read the contents of one of the folders (" + qt_error_string(EIO) + ").");
    StoreContext reader(store);
    EXPECT_TRUE(reader.fetchAll<BatchEntity>().empty());
    EXPECT_TRUE(reader.fetchAll<DocumentEntity>().empty());
}

TEST_F(AppModelTest, AScanStartedWhileOneRunsIsIgnored)
{
    Gate gate;
    int runs = 0;
    auto model = makeModel([&](StoreContext&, std::shared_ptr<BatchEntity>, QList<QUrl>,
                               std::function<void(const QString&)>, std::stop_token) -> QCoro::Task<> {
        ++runs;
        co_await qCoro(&gate, &Gate::opened);
    });
    model->addSources({folderURL("Papers")});

    auto first = model->startScan(context);
    EXPECT_TRUE(model->isScanning());
    // The second call returns null at once because a scan is running; the operation's counter
    // shows it never ran again.
    EXPECT_EQ(QCoro::waitFor(model->startScan(context)), nullptr);
    EXPECT_EQ(runs, 1);

    // Opening the gate lets the first operation end, so its task gives a batch and the scanning
    // flag clears.
    emit gate.opened();
    EXPECT_NE(QCoro::waitFor(first), nullptr);
    EXPECT_FALSE(model->isScanning());
}

TEST(AppModel, NamesABatchAfterItsFirstFolderAndTheDay)
{
    const QDateTime december11(QDate(2024, 12, 11), QTime(12, 0), QTimeZone("America/New_York"));
    // The first folder's trailing slash still yields the name "Papers"; the second folder plays no
    // part in the name.
    const QList<QUrl> folders{QUrl::fromLocalFile("/data/Papers/"), QUrl::fromLocalFile("/data/Scans")};
    EXPECT_EQ(AppModel::batchName(folders, december11, QLocale(QLocale::English, QLocale::UnitedStates)),
              "Papers — Dec 11");
    // German places the day before the abbreviated month, with its own punctuation.
    EXPECT_EQ(AppModel::batchName(folders, december11, QLocale(QLocale::German, QLocale::Germany)),
              "Papers — 11. Dez.");
}

} // namespace
} // namespace quillbrae

#include "AppModelTests.moc"
