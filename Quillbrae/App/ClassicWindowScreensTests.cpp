/*
 * Tests of the classic main window, driven through real widgets. Each test starts the app in a
 * throwaway data home past its welcome, selects sidebar rows, and checks which detail page the
 * root view then holds. The fixture's addBatch writes a folder with one file and stores a batch
 * with one reviewed document that points at it, so the inventory, rename, layout and project tests
 * share that starting store. Helpers look widgets up by object name on every call, because
 * root->detail() changes with the selection.
 */
#include "App/QuillbraeApp.h"

#include "DataWorkbench/ResearchDataWorkbenchView.h"
#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/BookmarkRecord.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/SourceBookmarkArchive.h"
#include "Library/BatchSetupView.h"
#include "Library/CitationLibraryView.h"
#include "Library/InventoryTable.h"
#include "Library/InventoryTableModel.h"
#include "Library/InventoryView.h"
#include "Library/InventoryViewModel.h"
#include "Library/SymbolLabel.h"
#include "LibraryFiles/RenameSheet.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/RootView.h"
#include "MainWindow/SettingsWindow.h"
#include "Research/LocalAnalysisServiceCalls.h"
#include "Research/ResearchProjectView.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "Resolution/ResolutionScanPasses.h"
#include "Settings/SettingsView.h"
#include "Store/StoreContext.h"

#include "QStringPrinting.h"
#include "RenameSheetOpening.h"
#include "TemporaryDirectory.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace quillbrae {
namespace {

// The app in a home of its own, past its welcome, with a batch of one accepted paper whose file
// lies in a real folder.
class ClassicWindowScreensTest : public ::testing::Test {
protected:
    // The environment is set before app.start() so the app reads it at startup. XDG_DATA_HOME
    // sends the app's data into the temporary home, and the listed variables are cleared so values
    // from the running environment don't reach the app.
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        for (const char* name : {"QUILLBRAE_LOCAL_ANALYSIS_CLI_ACCEPTANCE", "QUILLBRAE_LOCAL_ANALYSIS_ACCEPTANCE",
                                 "QUILLBRAE_DROP_SHELF_DESIGN_LAB", "QUILLBRAE_WORKBENCH_DESIGN_LAB",
                                 "QUILLBRAE_TALVIK_WORKBENCH", "QUILLBRAE_TALVIK_DROP_SHELF"})
            qunsetenv(name);
        // The classic main window itself, not the workbench that hosts it.
        qputenv("QUILLBRAE_TALVIK_WORKBENCH", "0");
        // Written before start so the welcome is already done when the app opens its windows.
        app.settings().setHasCompletedWelcome(true);
        ASSERT_TRUE(app.start());
        // The window must be exposed before the tests click on item geometry.
        window = app.mainWindows().first();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        root = window->findChild<RootView*>();
        ASSERT_NE(root, nullptr);
    }

    // Only the two variables SetUp sets are unset here; the others were cleared in SetUp.
    void TearDown() override
    {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("QUILLBRAE_TALVIK_WORKBENCH");
    }

    void addBatch()
    {
        std::filesystem::create_directories(papers);
        // QFile::decodeName turns the path's native bytes into a QString.
        QFile file(QFile::decodeName((papers / "scan.pdf").c_str()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file holds eight bytes, which matches the size 8 given to the DocumentEntity below.
        file.write("%PDF-1.4");
        file.close();
        auto batch = std::make_shared<BatchEntity>(
            "Spring papers", SourceBookmarkArchive::encode({BookmarkRecord::make(QFile::decodeName(papers.c_str()))}),
            QByteArray());
        auto document = std::make_shared<DocumentEntity>("scan.pdf", "com.adobe.pdf", "pdf", 8, QString(64, 'a'), 0);
        document->setExtractedTitle(QStringLiteral("Speech Models"));
        document->setExtractedAuthor(QStringLiteral("Chen"));
        document->setExtractedYear(QStringLiteral("2019"));
        document->setReviewedByUser(true);
        document->setBatch(batch);
        app.context()->insert(batch);
        app.context()->insert(document);
        // Saved so the change can reach the sidebar; callers poll for the batch row rather than
        // assume it appears at once.
        app.context()->save();
    }

    QTreeWidget* sidebar() const { return root->findChild<QTreeWidget*>(QStringLiteral("sidebar")); }
    QTreeWidgetItem* row(const QString& text) const
    {
        // MatchRecursive also searches child rows. A missing row gives null, so tests can poll
        // until it appears.
        const auto found = sidebar()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
        return found.isEmpty() ? nullptr : found.first();
    }
    // qobject_cast yields null whenever the detail page is some other view, which tests use as a
    // wait condition.
    InventoryView* inventory() const { return qobject_cast<InventoryView*>(root->detail()); }
    QAbstractButton* control(const char* name) const
    {
        return inventory()->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    // The label is dereferenced unchecked, so this is only called while an inventory is shown.
    QString summary() const { return inventory()->findChild<SymbolLabel*>(QStringLiteral("summary"))->text(); }
    std::vector<std::string> namesInPapers() const
    {
        std::vector<std::string> names;
        // directory_iterator order is unspecified; callers compare only single-entry results.
        for (const auto& entry : std::filesystem::directory_iterator(papers))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Members are built in declaration order, so the home, the settings file and the two service
    // objects exist before app takes them. They are destroyed after app.
    QTemporaryDir home;
    testing::TemporaryDirectory files;
    // Built from files, which is declared just above, so it is initialised after files.
    const std::filesystem::path papers = files / "papers";
    QSettings defaults{home.filePath("settings.ini"), QSettings::IniFormat};
    LocalAnalysisServiceCalls localAnalysis;
    ResolutionScanPasses scanPasses;
    QuillbraeApp app{defaults, localAnalysis, scanPasses};
    MainWindow* window = nullptr;
    RootView* root = nullptr;
};

TEST_F(ClassicWindowScreensTest, ABatchRowShowsItsInventoryAndItsRenameSheetRenamesAndUndoes)
{
    addBatch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row("Spring papers") != nullptr; }));
    QTreeWidgetItem* batchRow = row("Spring papers");
    // Scrolled into view first, because visualItemRect is empty for a row that is not shown.
    sidebar()->scrollToItem(batchRow);
    QTest::mouseClick(sidebar()->viewport(), Qt::LeftButton, {}, sidebar()->visualItemRect(batchRow).center());

    ASSERT_TRUE(QTest::qWaitFor([&] { return inventory() != nullptr; }));
    auto* table = inventory()->findChild<InventoryTable*>(QStringLiteral("inventoryTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->isVisible(); }));
    ASSERT_EQ(table->tableModel().rowCount(), 1);
    EXPECT_EQ(table->tableModel().document(0)->relativePath(), "scan.pdf");
    // The window offers consolidation and export for the accepted document.
    EXPECT_TRUE(control("consolidateToLibrary")->isEnabled());
    EXPECT_TRUE(control("export")->isEnabled());

    // The sheet is parented to the inventory and window-modal, so it is a sheet on that window
    // rather than a free dialog.
    QPointer<RenameSheet> sheet = testing::openRenameSheet(inventory());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->parentWidget(), inventory());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("rename")), Qt::LeftButton);
    // A QPointer turns null once its object is deleted, so this waits for the sheet to be
    // destroyed, not merely hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); })) << "a finished rename closes the sheet";
    EXPECT_EQ(summary(), "Renamed 1 file in place");
    const std::vector<std::string> renamed = namesInPapers();
    ASSERT_EQ(renamed.size(), 1u);
    // The test does not fix the new name, only that it differs and that the model follows the file
    // on disk.
    EXPECT_NE(renamed.front(), "scan.pdf");
    EXPECT_EQ(table->tableModel().document(0)->relativePath(), QString::fromStdString(renamed.front()));

    // A second sheet is opened for undo, since the first is gone.
    sheet = testing::openRenameSheet(inventory());
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("undo")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return summary() == "Restored 1 original filename"; }));
    EXPECT_EQ(namesInPapers(), std::vector<std::string>{"scan.pdf"});
    // Rejecting leaves the restored names as they are and closes the sheet.
    sheet->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
}

// A window that shows a batch still fits a screen of 1024 by 700, and there its sidebar still reads
// "Consolidated Library" in full.
TEST_F(ClassicWindowScreensTest, AWindowShowingABatchFitsA1024By700Screen)
{
    addBatch();
    // Everything the counts row can show: skipped files, an exact and a likely duplicate.
    const auto batch = app.context()->fetchAll<BatchEntity>().front();
    // Three skipped files add one more count to the row.
    batch->setSkippedFileCount(3);
    for (const char* path : {"copy.pdf", "again.pdf"}) {
        // Both copies share the fingerprint string with the first document. They also share a
        // title and DOI with each other.
        auto document = std::make_shared<DocumentEntity>(path, "com.adobe.pdf", "pdf", 8, QString(64, 'a'), 0);
        document->setExtractedTitle(QStringLiteral("Speech Models"));
        document->setExtractedDOI(QStringLiteral("10.1/speech"));
        document->setBatch(batch);
        app.context()->insert(document);
    }
    app.context()->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row("Spring papers") != nullptr; }));
    root->setSelection(SidebarSelection::batchRow(batch));
    ASSERT_NE(inventory(), nullptr);
    // Duplicate grouping is not settled at once, so the test waits for one likely group before
    // measuring.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inventory()->model().list().likelyDuplicateGroupCount() == 1; }));
    window->resize(1024, 700);
    // Pending layout requests are flushed so the size hints reflect the resized window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    EXPECT_LE(window->minimumSizeHint().width(), 1024);
    EXPECT_LE(window->minimumSizeHint().height(), 700);
    EXPECT_LE(window->minimumWidth(), 1024);
    QTreeWidgetItem* consolidated = row("Consolidated Library");
    ASSERT_NE(consolidated, nullptr);
    const QRect shown = sidebar()->visualItemRect(consolidated);
    // The space from the row's left edge to the viewport's right edge must hold the icon plus the
    // full text width.
    EXPECT_GE(sidebar()->viewport()->width() - shown.left(),
              sidebar()->fontMetrics().horizontalAdvance("Consolidated Library") + sidebar()->iconSize().width())
        << "the row's name is cut";
}

// The library rows show the library in their mode, the New Batch row the new-batch page.
TEST_F(ClassicWindowScreensTest, LibraryRowsShowTheLibraryInTheirModeAndNewBatchItsPage)
{
    // Each sidebar name paired with the mode its CitationLibraryView must report.
    const std::pair<QString, LibraryMode> rows[] = {
        {"Review Queue", LibraryMode::review},
        {"Citations", LibraryMode::citations},
        {"Consolidated Library", LibraryMode::consolidated},
        {"Exports", LibraryMode::exports},
    };
    for (const auto& [name, mode] : rows) {
        // setCurrentItem replaces the detail page synchronously, so no wait is needed here.
        sidebar()->setCurrentItem(row(name));
        // The row name is streamed into every failure so the message names the row.
        ASSERT_NE(root->detail(), nullptr) << name.toStdString();
        auto* library = qobject_cast<CitationLibraryView*>(root->detail());
        ASSERT_NE(library, nullptr) << name.toStdString();
        EXPECT_EQ(library->model().mode(), mode) << name.toStdString();
    }

    root->findChild<QToolButton*>(QStringLiteral("newBatchButton"))->click();
    EXPECT_NE(qobject_cast<BatchSetupView*>(root->detail()), nullptr);
}

TEST_F(ClassicWindowScreensTest, AProjectRowShowsTheProjectsPageWithItsDataWorkbench)
{
    addBatch();
    auto project = std::make_shared<ResearchProject>(QStringLiteral("Speech survey"));
    app.context()->insert(project);
    app.context()->save();
    // Links every fetched document, here only the one from addBatch, to the project.
    addAcceptedDocuments(app.context()->fetchAll<DocumentEntity>(), *project, *app.context());
    ASSERT_TRUE(QTest::qWaitFor([&] { return row("Speech survey") != nullptr; }));

    sidebar()->setCurrentItem(row("Speech survey"));
    auto* page = qobject_cast<ResearchProjectView*>(root->detail());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->nameField().text(), "Speech survey");
    ASSERT_NE(page->table(), nullptr);
    ASSERT_EQ(page->table()->rowCount(), 1);
    // Column 0 shows the document's extracted title.
    EXPECT_EQ(page->table()->item(0, 0)->text(), "Speech Models");
    EXPECT_TRUE(page->analyzeButton().isEnabled());
    // The data workbench is a child of the project page, not a separate window.
    EXPECT_NE(page->findChild<ResearchDataWorkbenchView*>(), nullptr);
}

TEST_F(ClassicWindowScreensTest, TheSettingsRowAndTheSettingsWindowShowOneSetOfSettings)
{
    sidebar()->setCurrentItem(row("Settings"));
    auto* page = qobject_cast<SettingsView*>(root->detail());
    ASSERT_NE(page, nullptr);
    SettingsWindow* window = app.openSettingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The window and the sidebar page hold separate SettingsView widgets.
    auto* windowToggle = window->findChild<SettingsView*>()->findChild<QCheckBox*>("allowOnlineLookups");
    auto* pageToggle = page->findChild<QCheckBox*>("allowOnlineLookups");
    // A fresh settings file starts with online lookups off.
    ASSERT_FALSE(pageToggle->isChecked());

    windowToggle->setFocus();
    // Space toggles the focused checkbox. The page's box then follows, so both views read the one
    // settings object the app holds.
    QTest::keyClick(windowToggle, Qt::Key_Space);
    EXPECT_TRUE(app.settings().allowOnlineLookups());
    EXPECT_TRUE(pageToggle->isChecked());
}

} // namespace
} // namespace quillbrae
