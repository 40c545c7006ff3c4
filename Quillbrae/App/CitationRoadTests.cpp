/*
 * Drives the citation road as a user would, through the app's real windows, against a loopback
 * HTTP server that plays both the scholarly catalogs and a local model server. The fixture writes
 * three PDFs and registers the server's canned replies. Its helpers step through the welcome
 * sheet, start a batch, find rows by relative path and open sheets, locating widgets by object
 * name or accessible name. The first test walks through welcome, scan, resolve, review, BibTeX
 * export, rename with undo, and consolidation. The others check the failure summary when catalog
 * connections are refused, and what is read from title pages when nothing may leave the computer.
 */
#include "App/QuillbraeApp.h"

#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Library/BatchSetupView.h"
#include "Library/InventoryTable.h"
#include "Library/InventoryTableModel.h"
#include "Library/InventoryView.h"
#include "Library/InventoryViewModel.h"
#include "Library/MiddleElidedLabel.h"
#include "Library/SymbolLabel.h"
#include "LibraryFiles/ConsolidateSheet.h"
#include "LibraryFiles/RenameSheet.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/RootView.h"
#include "MainWindow/SettingsWindow.h"
#include "MainWindow/WelcomeSheet.h"
#include "Research/LocalAnalysisServiceCalls.h"
#include "Resolution/ResolutionScanPasses.h"
#include "Resolution/ResolveSheet.h"
#include "Resolution/ReviewEditorView.h"
#include "Store/StoreContext.h"

#include "CatalogFakes.h"
#include "ExternalProgram.h"
#include "FileDialogAnswering.h"
#include "LoopbackHTTPServer.h"
#include "ModelStageFakes.h"
#include "PDFFixtureWriter.h"
#include "QStringPrinting.h"
#include "RenameSheetOpening.h"
#include "TemporaryDirectory.h"
#include "TitlePageFixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace quillbrae {
namespace {

using testing::answerNextFileDialog;
using testing::pathText;

// The app in a home of its own, as a user meets it the first time, with a folder of three papers
// and the scholarly catalogs played by a loopback server: two papers carry a DOI the catalogs
// know, the third is notes the catalogs cannot place.
class CitationRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every store and settings file the app writes goes under this test's temporary home.
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        // Unset so the surrounding environment cannot change which parts of the app start. The
        // offline test sets two of them to 0 itself instead.
        for (const char* name : {"QUILLBRAE_LOCAL_ANALYSIS_CLI_ACCEPTANCE", "QUILLBRAE_LOCAL_ANALYSIS_ACCEPTANCE",
                                 "QUILLBRAE_DROP_SHELF_DESIGN_LAB", "QUILLBRAE_WORKBENCH_DESIGN_LAB",
                                 "QUILLBRAE_TALVIK_WORKBENCH", "QUILLBRAE_TALVIK_DROP_SHELF"})
            qunsetenv(name);
        writePapers();
        std::filesystem::create_directories(library);
        // Each record is served at a path built from its DOI, which the scan finds in the page
        // text of feathers.pdf or inkwells.pdf.
        server.serve("GET", "/works/10.1234/quill.a",
                     testing::crossrefRecord({.title = "Quill Feathers in Flight",
                                              .family = "Lovelace",
                                              .given = "Ada",
                                              .year = 1843,
                                              .doi = "10.1234/quill.a",
                                              .journal = "Journal of Quills"}));
        server.serve("GET", "/works/10.1234/ink.b",
                     testing::crossrefRecord({.title = "Inkwells of the North",
                                              .family = "Bronte",
                                              .given = "Anne",
                                              .year = 1847,
                                              .doi = "10.1234/ink.b",
                                              .journal = "Northern Letters"}));
        // The catalogs know nothing by the notes' title.
        server.serve("GET", "/works?query.bibliographic=Notes%20on%20Cutting%20Quills&rows=5",
                     testing::crossrefSearchResult({}));
        // The model server on this computer has the model loaded and places the notes.
        server.serve("GET", "/api/tags", testing::CannedReply{.body = R"({"models": []})"});
        server.serve("GET", "/api/ps",
                     testing::CannedReply{.body = R"({"models": [{"name": "llama3.1", "model": "llama3.1"}]})"});
        // The one completion the test expects. Its request body is checked later for the model
        // name and the notes' filename.
        server.serve("POST", "/v1/chat/completions",
                     testing::completionReply(testing::modelCitation("Notes on Cutting Quills")));
    }

    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    void writePapers() const
    {
        std::filesystem::create_directories(papers);
        // The two DOIs are written in different forms: a doi: prefix in running text, and a
        // doi.org link. The notes carry no DOI, only a document-information title, which is the
        // text the catalog search queries.
        testing::writePDF({.pages = {{.textLines = {"Quill Feathers in Flight", "Ada Lovelace",
                                                    "See doi:10.1234/quill.a for the data."}}}},
                          papers / "feathers.pdf");
        testing::writePDF(
            {.pages = {{.textLines = {"Inkwells of the North", "Anne Bronte", "https://doi.org/10.1234/ink.b"}}}},
            papers / "inkwells.pdf");
        testing::writePDF({.title = "Notes on Cutting Quills",
                           .pages = {{.textLines = {"Loose notes on cutting quills, kept for later."}}}},
                          papers / "notes.pdf");
    }

    // Starts the app as main does and opens the papers workspace, whose welcome sheet the user
    // passes with the privacy choice named.
    void startAndPassWelcome(const char* privacyChoice)
    {
        // An ASSERT failure here only leaves this helper. Callers wrap it in
        // ASSERT_NO_FATAL_FAILURE so the test stops as well.
        ASSERT_TRUE(app.start());
        window = app.mainWindows().first();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The workbench opens on its launch view; the papers workspace is the citation road.
        EXPECT_EQ(root(), nullptr);
        QTest::mouseClick(control(window, "launch-papers"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return root() && root()->isVisible(); }));
        auto* welcome = root()->findChild<WelcomeSheet*>();
        ASSERT_NE(welcome, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return welcome->isVisible(); }));
        // The primary button is pressed before and after the privacy choice, and the sheet must
        // hide after exactly this sequence.
        QTest::mouseClick(control<QPushButton>(welcome, "primaryButton"), Qt::LeftButton);
        QTest::mouseClick(control(welcome, privacyChoice), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(welcome, "primaryButton"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !welcome->isVisible(); }));
        // Passing the sheet records the welcome as completed in the app's settings.
        EXPECT_TRUE(app.settings().hasCompletedWelcome());
    }

    // Opens a new batch whose folder the user picks in the folder panel, ready to be scanned.
    void chooseNewBatchFolder(const std::filesystem::path& folder)
    {
        QTest::mouseClick(root()->findChild<QToolButton*>(QStringLiteral("newBatchButton")), Qt::LeftButton);
        // The new-batch button makes the detail a BatchSetupView. A null result means some other
        // screen took its place.
        setup = qobject_cast<BatchSetupView*>(root()->detail());
        ASSERT_NE(setup, nullptr);
        // The answer is queued before the click, because the click is what opens the folder
        // dialog.
        answerNextFileDialog(folder);
        QTest::mouseClick(control<QPushButton>(setup, "chooseSourceFolders"), Qt::LeftButton);
        // Scanning stays disabled until a source folder is chosen, so this wait confirms the
        // dialog's answer arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return control<QPushButton>(setup, "scanFolders")->isEnabled(); }));
    }

    RootView* root() const { return window->findChild<RootView*>(); }
    // Null while the detail shows any other screen. The waits below use this to tell that the scan
    // has moved on.
    InventoryView* inventory() const { return qobject_cast<InventoryView*>(root()->detail()); }
    InventoryTable& table() const { return *inventory()->findChild<InventoryTable*>(QStringLiteral("inventoryTable")); }
    template <class Widget = QAbstractButton>
    Widget* control(QWidget* within, const char* name) const
    {
        // Unlike the capture tests' helper, this one does not wait. It finds the widget as it is
        // now and records a failure when the widget is absent.
        auto* found = within->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString summary() const { return inventory()->findChild<SymbolLabel*>(QStringLiteral("summary"))->text(); }

    int rowOf(const QString& path) const
    {
        const InventoryTableModel& rows = table().tableModel();
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.document(row)->relativePath() == path)
                return row;
        // Row 0 is returned after the failure, so the caller still has a row to read. The test
        // then continues with the first document.
        ADD_FAILURE() << "no row for " << path.toStdString();
        return 0;
    }
    std::shared_ptr<DocumentEntity> document(const QString& path) const
    {
        return table().tableModel().document(rowOf(path));
    }
    // Returns null, with a failure recorded, when no sheet becomes visible within the default
    // wait.
    ResolveSheet* openResolveSheet() const
    {
        QTest::mouseClick(control(inventory(), "resolveRemaining"), Qt::LeftButton);
        ResolveSheet* sheet = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            sheet = inventory()->findChild<ResolveSheet*>();
            return sheet && sheet->isVisible();
        }));
        return sheet;
    }

    // Opens Settings from the window's menu and picks the OpenAI-compatible server played by the
    // loopback server, typing its model and address, then closes Settings again.
    void chooseCompatibleServer() const
    {
        // If several actions match the text, the last one found is used.
        QAction* openSettings = nullptr;
        for (QAction* action : window->findChildren<QAction*>())
            if (action->text() == "Settings…")
                openSettings = action;
        ASSERT_NE(openSettings, nullptr);
        openSettings->trigger();
        SettingsWindow* settingsWindow = nullptr;
        // The settings window is searched among all top-level widgets rather than among the main
        // window's children.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<SettingsWindow*>(widget); shown && shown->isVisible())
                    settingsWindow = shown;
            return settingsWindow != nullptr;
        }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(settingsWindow));
        auto* provider = control<QComboBox>(settingsWindow, "provider");
        ASSERT_NE(provider, nullptr);
        provider->setFocus();
        QTest::keyClick(provider, Qt::Key_Home);
        // The loop also stops at the last entry, so a list without the provider ends rather than
        // spinning, and the ASSERT below reports it.
        while (provider->currentText() != "OpenAI-compatible server"
               && provider->currentIndex() < provider->count() - 1)
            QTest::keyClick(provider, Qt::Key_Down);
        ASSERT_EQ(provider->currentText(), "OpenAI-compatible server");
        // The base URL is the loopback server's address plus /v1, the prefix of the chat
        // completions path served in SetUp.
        for (const auto& [name, text] :
             {std::pair{"model", std::string("llama3.1")}, std::pair{"baseURL", server.baseURL() + "/v1"}}) {
            auto* field = control<QLineEdit>(settingsWindow, name);
            ASSERT_NE(field, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return field->isVisible(); })) << name;
            field->setFocus();
            // Ctrl+A selects any text already in the field, so the typed text replaces it.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, QString::fromStdString(text));
        }
        settingsWindow->close();
    }

    // The centre of the row's cell in column 1, in the viewport coordinates that a click on the
    // viewport needs.
    QPoint rowCentre(int row) const { return table().visualRect(table().tableModel().index(row, 1)).center(); }
    void clickRow(const QString& path) const
    {
        // The row is scrolled into view first. Otherwise its rectangle could lie outside the
        // viewport and the click would miss it.
        table().scrollTo(table().tableModel().index(rowOf(path), 1));
        QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, rowCentre(rowOf(path)));
    }

    std::set<std::string> namesIn(const std::filesystem::path& folder) const
    {
        std::set<std::string> names;
        // Recursive and limited to regular files, so names are relative paths that may include
        // subfolders, and folders themselves are not counted.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                names.insert(std::filesystem::relative(entry.path(), folder).string());
        return names;
    }

    // Members are built in declaration order. home comes before defaults, whose file it holds.
    // server comes before scanPasses, which points at it. app comes after every service it takes,
    // so it is destroyed before them.
    QTemporaryDir home;
    testing::TemporaryDirectory files;
    const std::filesystem::path papers = files / "papers";
    const std::filesystem::path library = files / "Library";
    // Its exports folder is created only just before the export.
    const std::filesystem::path exported = files / "exports" / "road.bib";
    testing::LoopbackHTTPServer server;
    QSettings defaults{home.filePath("settings.ini"), QSettings::IniFormat};
    LocalAnalysisServiceCalls localAnalysis;
    ResolutionScanPasses scanPasses{testing::loopbackCatalogs(server)};
    QuillbraeApp app{defaults, localAnalysis, scanPasses};
    MainWindow* window = nullptr;
    BatchSetupView* setup = nullptr;
};

TEST_F(CitationRoadTest, AFolderOfPapersTravelsFromWelcomeToAConsolidatedLibrary)
{
    // pandoc reads back the exported BibTeX below. Without it the test is skipped rather than
    // failed.
    if (!testing::findProgram("pandoc"))
        GTEST_SKIP() << "pandoc is not installed (scripts/install-deps installs it)";
    // Welcome: the user lets the catalogs be asked.
    ASSERT_NO_FATAL_FAILURE(startAndPassWelcome("catalogs"));
    // The catalogs choice on the welcome sheet is what turns online lookups on.
    EXPECT_TRUE(app.settings().allowOnlineLookups());

    // New batch: the papers' folder and the library folder come from the folder panels.
    ASSERT_NO_FATAL_FAILURE(chooseNewBatchFolder(papers));
    auto* scan = control<QPushButton>(setup, "scanFolders");
    answerNextFileDialog(library);
    // The next dialog answer is the library folder, which consolidation later copies into.
    QTest::mouseClick(control<QPushButton>(setup, "changeLibrary"), Qt::LeftButton);
    // The footer hides once a library folder is set, and the label then shows the full path after
    // its prefix.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control<QWidget>(setup, "libraryFooter")->isVisible(); }));
    EXPECT_EQ(control<MiddleElidedLabel>(setup, "libraryPath")->fullText(), "Library: " + pathText(library));

    // Scan: the window moves on to the new batch, whose papers with a DOI the catalogs confirmed.
    QTest::mouseClick(scan, Qt::LeftButton);
    // The scan has up to 30 seconds to replace the setup screen with the batch's inventory.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inventory() != nullptr; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return table().tableModel().rowCount() == 3; }));
    // The batch shows while the catalogs are asked; the lookups end with their count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inventory()->model().summary().has_value(); }, 10000));
    // Two of three confirmed: feathers and inkwells by DOI. The notes carry no DOI.
    EXPECT_EQ(summary(), "Confirmed 2 documents against the catalogs");
    EXPECT_FALSE(inventory()->model().runs().isEnriching());
    ASSERT_TRUE(document("feathers.pdf")->isVerified());
    EXPECT_TRUE(document("inkwells.pdf")->isVerified());
    EXPECT_FALSE(document("notes.pdf")->isVerified());
    // The author comes from the catalog record, formatted as family name, then given name.
    EXPECT_EQ(document("feathers.pdf")->extractedAuthor(), "Lovelace, Ada");
    std::set<std::string> asked;
    // Targets go into a set, so repeated requests count once and their order is ignored.
    for (const auto& request : server.requests())
        asked.insert(request.target);
    EXPECT_TRUE(asked.contains("/works/10.1234/quill.a")) << ::testing::PrintToString(asked);
    EXPECT_TRUE(asked.contains("/works/10.1234/ink.b")) << ::testing::PrintToString(asked);
    EXPECT_TRUE(document("notes.pdf")->needsReview());

    // Resolve: with no model provider chosen the sheet can only be cancelled.
    QAbstractButton* resolveRemaining = control(inventory(), "resolveRemaining");
    ASSERT_TRUE(QTest::qWaitFor([&] { return resolveRemaining->isEnabled(); }));
    QPointer<ResolveSheet> resolveSheet = openResolveSheet();
    ASSERT_NE(resolveSheet, nullptr);
    EXPECT_NE(resolveSheet->findChild<QWidget*>(QStringLiteral("stage-catalogs")), nullptr);
    // With no model provider chosen yet, the resolve button stays disabled and only cancel is
    // possible.
    EXPECT_FALSE(control(resolveSheet, "resolve")->isEnabled());
    QTest::mouseClick(control(resolveSheet, "cancel"), Qt::LeftButton);
    // The QPointer becomes null if the sheet deletes itself on closing, so either outcome counts
    // as closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return resolveSheet.isNull() || !resolveSheet->isVisible(); }));
    EXPECT_TRUE(document("notes.pdf")->needsReview()) << "a cancelled sheet resolves nothing";

    // In Settings the user chooses a model server on this computer, which needs no key.
    chooseCompatibleServer();
    // The provider is stored by its raw value, not by the label shown in the combo box.
    EXPECT_EQ(app.settings().directProviderRawValue(), "openAICompatible");
    EXPECT_EQ(app.settings().directModelCompatible(), "llama3.1");

    // Resolve again: the notes go to the catalogs, which still cannot place them, then to the model,
    // which identifies them.
    const std::size_t askedBefore = server.requests().size();
    resolveSheet = openResolveSheet();
    ASSERT_NE(resolveSheet, nullptr);
    // A stage named after the chosen direct provider now exists in the sheet.
    EXPECT_NE(resolveSheet->findChild<QWidget*>(QStringLiteral("stage-direct-openAICompatible")), nullptr);
    QAbstractButton* resolve = control(resolveSheet, "resolve");
    ASSERT_TRUE(resolve->isEnabled());
    QTest::mouseClick(resolve, Qt::LeftButton);
    // The summary counts what every stage resolved, the catalogs' confirmations included.
    ASSERT_TRUE(QTest::qWaitFor([&] { return summary().startsWith("Identified "); }, 10000)) << summary().toStdString();
    EXPECT_FALSE(document("notes.pdf")->needsReview());
    EXPECT_EQ(document("notes.pdf")->extractedTitle(), "Notes on Cutting Quills");
    // The value is llm- followed by the provider raw value stored in settings.
    EXPECT_EQ(document("notes.pdf")->enrichmentSource(), "llm-openAICompatible");
    std::vector<std::string> askedAfter;
    std::vector<std::string> completions;
    const auto requests = server.requests();
    for (std::size_t index = askedBefore; index < requests.size(); ++index) {
        const auto& request = requests[index];
        askedAfter.push_back(request.target);
        if (request.target == "/v1/chat/completions")
            completions.push_back(request.body);
    }
    // Checked by its exact target, including the query string.
    EXPECT_NE(std::ranges::find(askedAfter, "/works?query.bibliographic=Notes%20on%20Cutting%20Quills&rows=5"),
              askedAfter.end())
        << "the resolution's catalog stage asks the app's catalogs: " << ::testing::PrintToString(askedAfter);
    // Exactly one completion. The two DOI papers were already confirmed, so only the notes reached
    // the model.
    ASSERT_EQ(completions.size(), 1u) << "only the notes still needed a citation";
    EXPECT_NE(completions[0].find(R"("model":"llama3.1")"), std::string::npos) << completions[0];
    // The request body names the model typed in Settings and the file's name.
    EXPECT_NE(completions[0].find("Filename: notes.pdf"), std::string::npos) << completions[0];

    // Review: accept one, correct one in the citation editor, dismiss one.
    clickRow("feathers.pdf");
    QTest::mouseClick(control(inventory(), "accept"), Qt::LeftButton);
    EXPECT_TRUE(document("feathers.pdf")->reviewedByUser());

    clickRow("inkwells.pdf");
    // A double-click on the row opens the citation editor for it.
    QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, rowCentre(rowOf("inkwells.pdf")));
    QPointer<ReviewEditorView> editor;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        editor = inventory()->findChild<ReviewEditorView*>();
        return editor && editor->isVisible();
    }));
    QWidget* title = nullptr;
    // Found by accessible name. If several fields share the name, the last one found wins.
    for (QWidget* field : editor->findChildren<QWidget*>())
        if (field->accessibleName() == "Title")
            title = field;
    ASSERT_NE(title, nullptr);
    title->setFocus();
    QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(title, "Inkwells of the Far North");
    // The editor's own accept stores the edited title and marks the document reviewed, as the next
    // two checks show.
    QTest::mouseClick(control(editor, "accept"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull() || !editor->isVisible(); }));
    EXPECT_EQ(document("inkwells.pdf")->extractedTitle(), "Inkwells of the Far North");
    EXPECT_TRUE(document("inkwells.pdf")->reviewedByUser());

    clickRow("notes.pdf");
    // Dismissing excludes the notes from the library, so they are missing from the export and the
    // consolidation below.
    QTest::mouseClick(control(inventory(), "dismiss"), Qt::LeftButton);
    EXPECT_TRUE(document("notes.pdf")->excludedFromLibrary());

    // Export BibTeX through the save panel; pandoc reads back the two accepted citations.
    std::filesystem::create_directories(exported.parent_path());
    auto* exportButton = control<QToolButton>(inventory(), "export");
    ASSERT_TRUE(QTest::qWaitFor([&] { return exportButton->isEnabled(); }));
    QAction* bibtex = nullptr;
    for (QAction* action : exportButton->menu()->actions())
        if (action->text() == "BibTeX")
            bibtex = action;
    ASSERT_NE(bibtex, nullptr);
    answerNextFileDialog(exported);
    bibtex->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(exported); }));
    // pandoc converts the BibTeX to CSL JSON, an array with one object per entry. value() gives an
    // empty title for an entry without one.
    const nlohmann::json entries =
        nlohmann::json::parse(testing::programOutput({"pandoc", "-f", "bibtex", "-t", "csljson", exported.string()}));
    std::set<std::string> exportedTitles;
    for (const auto& entry : entries)
        exportedTitles.insert(entry.value("title", ""));
    // pandoc's BibTeX reader gives titles in sentence case.
    EXPECT_EQ(exportedTitles, (std::set<std::string>{"Quill feathers in flight", "Inkwells of the far north"}))
        << entries.dump(2);

    // Rename in place, then undo.
    QPointer<RenameSheet> renameSheet = testing::openRenameSheet(inventory());
    ASSERT_NE(renameSheet, nullptr);
    QTest::mouseClick(control<QPushButton>(renameSheet, "rename"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return renameSheet.isNull(); }));
    // Only the two accepted documents are renamed. The dismissed notes keep their name, and the
    // folder still holds three files.
    EXPECT_EQ(summary(), "Renamed 2 files in place");
    const std::set<std::string> renamed = namesIn(papers);
    EXPECT_EQ(renamed.size(), 3u);
    EXPECT_TRUE(renamed.contains("notes.pdf")) << "a dismissed document keeps its name";
    EXPECT_FALSE(renamed.contains("feathers.pdf"));
    EXPECT_FALSE(renamed.contains("inkwells.pdf"));
    // Undo is offered from a newly opened rename sheet, because the first one closed itself after
    // renaming.
    renameSheet = testing::openRenameSheet(inventory());
    ASSERT_NE(renameSheet, nullptr);
    QTest::mouseClick(control<QPushButton>(renameSheet, "undo"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return summary() == "Restored 2 original filenames"; }));
    EXPECT_EQ(namesIn(papers), (std::set<std::string>{"feathers.pdf", "inkwells.pdf", "notes.pdf"}));
    // The sheet stays open after undo, so it is rejected and the test waits for it to be deleted.
    renameSheet->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return renameSheet.isNull(); }));

    // Consolidate into the library chosen for the batch; each copy's citation record parses back.
    QTest::mouseClick(control(inventory(), "consolidateToLibrary"), Qt::LeftButton);
    QPointer<ConsolidateSheet> consolidateSheet;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        consolidateSheet = inventory()->findChild<ConsolidateSheet*>();
        return consolidateSheet && consolidateSheet->isVisible();
    }));
    auto* consolidate = control<QPushButton>(consolidateSheet, "consolidate");
    ASSERT_TRUE(consolidate->isVisible());
    // The consolidate button is enabled only after the sheet has counted what it will copy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return consolidate->isEnabled(); })) << "the sheet counts what it will copy";
    QTest::mouseClick(consolidate, Qt::LeftButton);
    std::set<std::string> titles;
    // Copying is judged done once two citation records exist. On timeout, the summary and the
    // library listing are printed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::size_t sidecars = 0;
            for (const std::string& name : namesIn(library))
                sidecars += name.ends_with(".citation.json");
            return sidecars == 2;
        },
        10000))
        << summary().toStdString() << ::testing::PrintToString(namesIn(library));
    for (const std::string& name : namesIn(library))
        if (name.ends_with(".citation.json"))
            titles.insert(nlohmann::json::parse(testing::readFile(library / name)).value("title", ""));
    EXPECT_EQ(titles, (std::set<std::string>{"Quill Feathers in Flight", "Inkwells of the Far North"}));
    // Four files in all, since nothing is copied for the dismissed notes.
    EXPECT_EQ(namesIn(library).size(), 4u) << "the two accepted papers and their records";
    EXPECT_EQ(namesIn(papers), (std::set<std::string>{"feathers.pdf", "inkwells.pdf", "notes.pdf"}))
        << "consolidation copies, the sources stay";
}

// Without a network: the scan shows its batch as soon as the files are read, the catalog lookups
// that follow count up and end saying the catalogs could not be reached and how many documents
// were not looked up, in the failure tone; More > Re-run Lookups says the same, never "Confirmed 0".
TEST(OfflineCitationRoad, TheScanAndTheReRunSayTheCatalogsCouldNotBeReached)
{
    QTemporaryDir home;
    // This test builds its own app instead of using the fixture, so it sets the environment
    // itself. The guard below unsets it on every way out, including a failed ASSERT.
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("QUILLBRAE_TALVIK_WORKBENCH", "0");
    qputenv("QUILLBRAE_TALVIK_DROP_SHELF", "0");
    const auto restore = qScopeGuard([] {
        for (const char* name : {"XDG_DATA_HOME", "QUILLBRAE_TALVIK_WORKBENCH", "QUILLBRAE_TALVIK_DROP_SHELF"})
            qunsetenv(name);
    });
    testing::TemporaryDirectory files;
    const std::filesystem::path papers = files / "papers";
    std::filesystem::create_directories(papers);
    // Three papers, each with a DOI in its text, so each one is a lookup the unreachable catalogs
    // must fail.
    for (const char* name : {"a", "b", "c"})
        testing::writePDF({.pages = {{.textLines = {std::string("Quill study ") + name,
                                                    std::string("See doi:10.1234/quill.") + name + " for the data."}}}},
                          papers / (std::string(name) + ".pdf"));
    // Catalogs at an address where nothing listens any more: every connection is refused.
    auto gone = std::make_unique<testing::LoopbackHTTPServer>();
    ResolutionScanPasses scanPasses{testing::loopbackCatalogs(*gone)};
    gone.reset();
    QSettings defaults{home.filePath("settings.ini"), QSettings::IniFormat};
    LocalAnalysisServiceCalls localAnalysis;
    QuillbraeApp app{defaults, localAnalysis, scanPasses};
    // Set directly in settings, so no welcome sheet is stepped through and the lookups are
    // attempted.
    app.settings().setHasCompletedWelcome(true);
    app.settings().setAllowOnlineLookups(true);
    ASSERT_TRUE(app.start());
    MainWindow* window = app.mainWindows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* root = window->findChild<RootView*>();
    ASSERT_NE(root, nullptr);

    QTest::mouseClick(root->findChild<QToolButton*>(QStringLiteral("newBatchButton")), Qt::LeftButton);
    auto* setup = qobject_cast<BatchSetupView*>(root->detail());
    ASSERT_NE(setup, nullptr);
    answerNextFileDialog(papers);
    QTest::mouseClick(setup->findChild<QPushButton*>(QStringLiteral("chooseSourceFolders")), Qt::LeftButton);
    auto* scan = setup->findChild<QPushButton*>(QStringLiteral("scanFolders"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan->isEnabled(); }));
    // Return twice, as a key held a moment too long gives it: one scan, one batch.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    setup->setFocus();
    QTest::keyClick(setup, Qt::Key_Return);
    QTest::keyClick(setup, Qt::Key_Return);

    const auto inventory = [&] { return qobject_cast<InventoryView*>(root->detail()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return inventory() != nullptr; }, 30000));
    InventoryViewModel& screen = inventory()->model();
    // The count is 3: every document was attempted and none was looked up.
    const QString notReached =
        "Couldn't reach the scholarly catalogs. Check your connection. 3 documents were not looked up.";
    // Both conditions are required: the run has ended and its summary is set. Up to 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.runs().isEnriching() && screen.summary(); }, 30000));
    EXPECT_EQ(screen.summary(), notReached);
    EXPECT_EQ(screen.summaryTone(), InventoryViewModel::ResultTone::failure);
    // The progress text keeps its final count, 3 of 3, after the run ends.
    EXPECT_EQ(screen.runs().lookupProgressText(), "Checking catalogs… 3 of 3");
    // One batch, although Return was pressed twice.
    EXPECT_EQ(app.context()->fetchAll<BatchEntity>().size(), 1u);

    // The same run again from the header's More menu.
    auto* more = inventory()->findChild<QToolButton*>(QStringLiteral("more"));
    ASSERT_NE(more, nullptr);
    QAction* rerun = more->menu()->findChild<QAction*>(QStringLiteral("rerunLookups"));
    ASSERT_NE(rerun, nullptr);
    ASSERT_TRUE(rerun->isEnabled());
    // The scan's own run lets go of the controller a turn after its summary shows; a re-run asked
    // for before then would be ignored. With every connection refused, the re-run may end within
    // the trigger itself, so that it ran is seen while it runs, not after.
    InventoryRunController& runs = screen.runs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runs.enrichmentController().isBusy(); }, 30000));
    bool ranAgain = false;
    // Latched: once any change signal sees the run enriching, ranAgain stays true.
    const QMetaObject::Connection watching =
        QObject::connect(&runs, &InventoryRunController::changed, [&] { ranAgain = ranAgain || runs.isEnriching(); });
    rerun->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runs.enrichmentController().isBusy(); }, 30000));
    // Disconnected before the locals the lambda captures by reference go out of scope.
    QObject::disconnect(watching);
    EXPECT_TRUE(ranAgain);
    EXPECT_EQ(screen.summary(), notReached);
    EXPECT_EQ(screen.summaryTone(), InventoryViewModel::ResultTone::failure);
}

// Offline, the papers' titles, authors and years come from their first pages, read on this
// computer after the scan: no catalog is asked, what was read waits for review, and a rename
// writes the year the page prints rather than the one the file was made in.
TEST_F(CitationRoadTest, OfflineTheScanReadsTitlesFromThePagesOnThisComputer)
{
    // The fixtures are typeset title pages. An empty list means they could not be made, and the
    // test is skipped.
    const std::vector<testing::TitlePageFixture> fixtures = testing::titlePageFixtures();
    if (fixtures.empty())
        GTEST_SKIP() << "the title-page fixtures were not typeset: pdflatex is missing (scripts/install-deps)";
    // One page of each of a few kinds, none with a title in its document information.
    const std::filesystem::path scanned = files / "scanned";
    std::filesystem::create_directories(scanned);
    std::map<QString, testing::TitlePageFixture> printed;
    for (const char* kind : {"journal", "preprint", "thesis", "cover-sheet", "publisher-box"}) {
        // Each kind is found by the fixture's kind field and copied into scanned. It is keyed by
        // file name, which is also its relative path in the table because it sits at the folder's
        // top level.
        const auto fixture = std::ranges::find(fixtures, std::string(kind), &testing::TitlePageFixture::kind);
        ASSERT_NE(fixture, fixtures.end()) << kind;
        std::filesystem::copy_file(fixture->file, scanned / fixture->file.filename());
        printed.emplace(pathText(fixture->file.filename()), *fixture);
    }

    // Welcome: the user keeps everything on this computer.
    ASSERT_NO_FATAL_FAILURE(startAndPassWelcome("onDevice"));
    EXPECT_FALSE(app.settings().allowOnlineLookups());
    ASSERT_NO_FATAL_FAILURE(chooseNewBatchFolder(scanned));
    QTest::mouseClick(control<QPushButton>(setup, "scanFolders"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inventory() != nullptr; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return table().tableModel().rowCount() == int(printed.size()); }));
    // A document is done when its enrichmentSource reads foundation-models. Up to 30 seconds for
    // all five.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::ranges::all_of(printed, [&](const auto& entry) {
                return document(entry.first)->enrichmentSource() == "foundation-models";
            });
        },
        30000));

    for (const auto& [path, page] : printed) {
        const auto read = document(path);
        EXPECT_EQ(read->extractedTitle(), QString::fromStdString(page.title)) << path.toStdString();
        ASSERT_TRUE(read->extractedAuthor()) << path.toStdString();
        // Only the first author's family name is checked, at the start of the author text.
        EXPECT_TRUE(read->extractedAuthor()->startsWith(QString::fromStdString(page.authors.front().family)))
            << read->extractedAuthor()->toStdString();
        EXPECT_EQ(read->extractedYear(), QString::number(*page.year)) << path.toStdString();
        EXPECT_TRUE(read->needsReview()) << "what was read on this computer waits for review";
        EXPECT_FALSE(read->isVerified());
    }
    // No request reached the loopback server, which also plays the catalogs.
    EXPECT_TRUE(server.requests().empty()) << "nothing left this computer";

    // Accepted and renamed in place, the thesis takes the year its title page prints.
    const auto thesis = std::ranges::find_if(printed, [](const auto& entry) { return entry.second.kind == "thesis"; });
    clickRow(thesis->first);
    QTest::mouseClick(control(inventory(), "accept"), Qt::LeftButton);
    QPointer<RenameSheet> renameSheet = testing::openRenameSheet(inventory());
    ASSERT_NE(renameSheet, nullptr);
    QTest::mouseClick(control<QPushButton>(renameSheet, "rename"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return renameSheet.isNull(); }));
    const std::set<std::string> names = namesIn(scanned);
    EXPECT_FALSE(names.contains(thesis->first.toStdString()));
    const std::string year = std::to_string(*thesis->second.year);
    // Some new file name must contain the printed year but not the creation year, and the thesis's
    // old name must be gone.
    EXPECT_TRUE(std::ranges::any_of(names, [&](const std::string& name) {
        return name.find(year) != std::string::npos
            && name.find(std::to_string(thesis->second.creationYear)) == std::string::npos;
    })) << ::testing::PrintToString(names);
    // The rename sent nothing over the network either.
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace quillbrae
