/*
 * Exercises BatchSetupView through a real AppModel over a temporary settings file and object
 * store, with a folder panel that returns scripted answers, title passes that do nothing, and a
 * scan the fixture supplies. `open` builds the model and page; its scan records the folders it was
 * given and can wait twice on `gate`, so a test can look at the progress or cancel between steps,
 * and can end by throwing a FolderScanError. Tests find widgets by object name, drive them with
 * clicks, keys and drag events, and call `settle` before checking the listed paths, buttons,
 * progress, handed-over batches and the alert.
 */
#include "Library/BatchSetupView.h"

#include "BatchStoreSchema.h"
#include "Foundation/AppModel.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/FolderChoosing.h"
#include "Foundation/ScanPasses.h"
#include "Library/MiddleElidedLabel.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include "Inventory/FolderScanError.h"
#include "Platform/Cancellation.h"
#include "QStringPrinting.h"
#include "TemporaryDirectory.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace quillbrae {
namespace {

using testing::TemporaryDirectory;

// Answers every panel with the folders the test chose.
class ScriptedFolderChooser final : public FolderChoosing {
public:
    // Each panel gets a copy of the same answer until the test assigns a new one.
    QCoro::Task<QList<QUrl>> chooseFolders(FolderPanelRequest) override { co_return QList<QUrl>(answer); }

    QList<QUrl> answer;
};

// Its title pass returns 0 at once without touching the batch.
class NoScanPasses final : public ScanPasses {
public:
    QCoro::Task<int> titlePass(StoreContext&, std::shared_ptr<BatchEntity>) override { co_return 0; }
};

// Something a scan waits for until the test opens it.
class Gate : public QObject {
    Q_OBJECT

signals:
    void opened();
};

// Members are destroyed in reverse order, so the page goes before the model and the store, and the
// temporary folder goes last.
class BatchSetupViewTest : public ::testing::Test {
protected:
    // Makes the folder on disk, because a dropped path that does not exist is not listed; calling
    // it again for an existing folder is harmless.
    QUrl folderURL(const std::string& name)
    {
        std::filesystem::create_directories(folder / name);
        return QUrl::fromLocalFile(QString::fromStdString((folder / name).string()));
    }

    // The scan reports a status, then waits for the gate (when `waits`) and fails when `fails`; a
    // stop ends it as cancelled once the gate opens.
    void open(bool waits = false, bool fails = false)
    {
        // The scan records its folders first, so `scans` counts starts even for scans that are
        // cancelled or fail.
        model = std::make_unique<AppModel>(defaults, chooser, passes,
                                           [this, waits, fails](StoreContext&, std::shared_ptr<BatchEntity>,
                                                                QList<QUrl> folders,
                                                                std::function<void(const QString&)> status,
                                                                std::stop_token stopToken) -> QCoro::Task<> {
                                               scans.push_back(folders);
                                               if (waits) {
                                                   // The first opening is the point where a pending
                                                   // cancel is noticed; only after passing it does the
                                                   // scan report a status and wait for a second opening
                                                   // before it ends.
                                                   co_await qCoro(&gate, &Gate::opened);
                                                   throwIfCancelled(stopToken);
                                                   status(QStringLiteral("Reading a.pdf"));
                                                   co_await qCoro(&gate, &Gate::opened);
                                               }
                                               // The failure comes after any waits; its kind is
                                               // what gives the alert its "couldn't read the
                                               // contents" text.
                                               if (fails)
                                                   throw FolderScanError(FolderScanError::Kind::entryUnreadable, EIO);
                                           });
        // Every batch the page hands over is kept, so a test can check that exactly one arrived,
        // or none.
        view = std::make_unique<BatchSetupView>(
            *model, context, [this](std::shared_ptr<BatchEntity> batch) { scanned.push_back(batch); });
        view->resize(700, 500);
        view->show();
        // The page must be exposed for the visibility checks and key clicks below to mean
        // anything.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Gives nullptr when no child has that name, and the first match when several share it, such
    // as the remove buttons.
    template <class Widget>
    Widget* child(const char* name) const
    {
        return view->findChild<Widget*>(QString::fromLatin1(name));
    }

    // Reads each label's full text, so eliding in a narrow row never changes what is compared.
    std::vector<QString> listedPaths() const
    {
        std::vector<QString> paths;
        for (auto* label : view->findChildren<MiddleElidedLabel*>(QStringLiteral("sourceFolderPath")))
            paths.push_back(label->fullText());
        return paths;
    }

    // A drop only happens after an accepted drag enter, so both events are sent and both must be
    // accepted.
    void drop(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = view->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &dropped);
        EXPECT_TRUE(dropped.isAccepted()) << "a drop is always taken";
    }

    // Runs the event loop twice, giving a coroutine resumed by the first pass a second pass to
    // handle what it queued.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Declared first so the settings and store files below are created inside it.
    TemporaryDirectory folder;
    QSettings defaults{QString::fromStdString((folder / "settings.ini").string()), QSettings::IniFormat};
    ScriptedFolderChooser chooser;
    NoScanPasses passes;
    ObjectStore store{QString::fromStdString((folder / "store.sqlite").string()), batchStoreSchema()};
    StoreContext context{store};
    Gate gate;
    std::vector<QList<QUrl>> scans;
    std::vector<std::shared_ptr<BatchEntity>> scanned;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<BatchSetupView> view;
};

// Adding, ignoring duplicates and missing items, and removing a row one button at a time.
TEST_F(BatchSetupViewTest, FoldersComeFromThePanelAndDropsAndLeaveByTheirRemoveButtons)
{
    open();
    EXPECT_TRUE(child<QLabel>("noFolders")->isVisible());
    EXPECT_FALSE(child<QPushButton>("scanFolders")->isEnabled());

    const QUrl papers = folderURL("Papers");
    const QUrl scans = folderURL("Scans");
    chooser.answer = {papers};
    child<QPushButton>("chooseSourceFolders")->click();
    settle();
    EXPECT_EQ(listedPaths(), std::vector<QString>{papers.toLocalFile()});
    EXPECT_FALSE(child<QLabel>("noFolders")->isVisible());
    EXPECT_TRUE(child<QPushButton>("scanFolders")->isEnabled());

    testing::writeFile(folder / "single.pdf", "%PDF-1.4");
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString((folder / "single.pdf").string()));
    const QUrl gone = QUrl::fromLocalFile(QString::fromStdString((folder / "gone").string()));
    // Papers is already listed and "gone" was never created, so only Scans and the file are added,
    // after Papers.
    drop({papers, gone, scans, file});
    EXPECT_EQ(listedPaths(), (std::vector<QString>{papers.toLocalFile(), scans.toLocalFile(), file.toLocalFile()}))
        << "a listed folder and a missing item add nothing; a file is listed like a folder";
    // Dropping or choosing an already listed folder again leaves the count at three.
    drop({scans});
    chooser.answer = {papers};
    child<QPushButton>("chooseSourceFolders")->click();
    settle();
    EXPECT_EQ(listedPaths().size(), 3u);

    // Each pass clicks the first remove button found, until the empty label shows again and Scan
    // is disabled.
    for (int left = 2; left >= 0; --left) {
        auto* remove = child<QToolButton>("removeFolder");
        EXPECT_EQ(remove->toolTip(), "Remove this folder");
        remove->click();
        settle();
        EXPECT_EQ(listedPaths().size(), std::size_t(left));
    }
    EXPECT_TRUE(child<QLabel>("noFolders")->isVisible());
    EXPECT_FALSE(child<QPushButton>("scanFolders")->isEnabled());
}

// The default path comes from the model, and the footer explaining it hides once a library is
// chosen.
TEST_F(BatchSetupViewTest, TheLibraryLineShowsTheDefaultUntilAFolderIsChosen)
{
    open();
    auto* path = child<MiddleElidedLabel>("libraryPath");
    EXPECT_EQ(path->fullText(), "Library: " + model->libraryDisplayPath());
    EXPECT_TRUE(path->fullText().endsWith("Quillbrae Library"));
    EXPECT_TRUE(child<QLabel>("libraryFooter")->isVisible());

    const QUrl library = folderURL("Shelf");
    chooser.answer = {library};
    child<QPushButton>("changeLibrary")->click();
    settle();
    EXPECT_EQ(path->fullText(), "Library: " + library.toLocalFile());
    EXPECT_FALSE(child<QLabel>("libraryFooter")->isVisible());
}

// One scan per start: Return and clicks while it runs are ignored, and its batch is handed over
// once.
TEST_F(BatchSetupViewTest, OneStartRunsOneScanThatHandsOverItsBatchOnce)
{
    open(/*waits=*/true);
    model->addSources({folderURL("Papers")});
    auto* scan = child<QPushButton>("scanFolders");
    auto* progress = child<QWidget>("scanProgress");
    EXPECT_FALSE(progress->isVisible());

    QTest::keyClick(view.get(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(scan->isEnabled());
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(child<QLabel>("scanStatus")->text(), "Scanning\u2026");
    // While the scan waits on the gate, neither Return nor a click may start a second scan.
    QTest::keyClick(view.get(), Qt::Key_Return);
    scan->click();
    // The first opening passes the cancel check and shows the status; the second ends the scan.
    emit gate.opened();
    settle();
    EXPECT_EQ(child<QLabel>("scanStatus")->text(), "Reading a.pdf");
    emit gate.opened();
    settle();

    ASSERT_EQ(scans.size(), 1u);
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_NE(scanned[0], nullptr);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(scan->isEnabled());
    EXPECT_EQ(listedPaths().size(), 1u) << "the folders stay listed";
}

// Cancel, offered only while a scan runs, ends the scan with nothing handed over and no alert.
TEST_F(BatchSetupViewTest, CancelWhileAScanRunsEndsItWithoutABatchOrAnAlert)
{
    open(/*waits=*/true);
    model->addSources({folderURL("Papers")});
    auto* cancel = child<QPushButton>("cancelScan");
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isVisible());
    child<QPushButton>("scanFolders")->click();
    settle();
    ASSERT_TRUE(cancel->isVisible());
    // Cancel is pressed before the gate opens, so the check after the first opening ends the scan.
    cancel->click();
    emit gate.opened();
    settle();

    EXPECT_FALSE(model->isScanning());
    EXPECT_TRUE(scanned.empty());
    EXPECT_EQ(view->findChild<QMessageBox*>(QStringLiteral("couldNotComplete")), nullptr);
    // A cancelled scan leaves no batch saved in the store.
    EXPECT_TRUE(StoreContext(store).fetchAll<BatchEntity>().empty());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_TRUE(child<QPushButton>("scanFolders")->isEnabled());
}

TEST_F(BatchSetupViewTest, ReturnWithoutFoldersStartsNothing)
{
    open();
    // With no folders listed, Scan is disabled, and Return reaches no scan either.
    QTest::keyClick(view.get(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(scans.empty());
}

TEST_F(BatchSetupViewTest, AFailedScanShowsTheAlertAndHandsOverNothing)
{
    // The scan throws at once, with no gate to wait for.
    open(/*waits=*/false, /*fails=*/true);
    model->addSources({folderURL("Papers")});
    child<QPushButton>("scanFolders")->click();
    settle();
    EXPECT_TRUE(scanned.empty());
    auto* alert = view->findChild<QMessageBox*>(QStringLiteral("couldNotComplete"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Couldn\u2019t Complete");
    EXPECT_TRUE(alert->text().startsWith("Quillbrae couldn't read the contents of one of the folders"));
    // Dismissing the alert also clears the message the model holds.
    alert->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(model->errorMessage().has_value());
    EXPECT_TRUE(StoreContext(store).fetchAll<BatchEntity>().empty());
}

TEST_F(BatchSetupViewTest, AFailureRecordedWhileThePageWasAwayShowsWhenItComesBack)
{
    open();
    // Only the page goes; the model outlives it and receives the failure on its own.
    view.reset();
    model->setErrorMessage(QStringLiteral("Couldn't prepare that folder. <b>No space</b>"));
    // A new page shows the model's pending message as it is built, with no event loop needed.
    view = std::make_unique<BatchSetupView>(*model, context, [](std::shared_ptr<BatchEntity>) {});
    auto* alert = view->findChild<QMessageBox*>(QStringLiteral("couldNotComplete"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Couldn't prepare that folder. <b>No space</b>");
    // Markup in a message is shown as typed, not rendered.
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
}

} // namespace
} // namespace quillbrae

#include "BatchSetupViewTests.moc"
