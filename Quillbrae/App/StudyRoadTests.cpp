/*
 * Walks the whole study road through the real app's widgets: a private home and settings file, two
 * PDF fixtures written in SetUp, and loopback servers standing in for the catalogs and for the
 * model server. The fixture's helpers find controls by object name, wait for widgets to show, and
 * press them by mouse or by keyboard. The single test goes from scanning papers, through accepting
 * a table and ticking evidence pages, to five synthesis runs. After each run it checks the model
 * server's request count, so a request is shown to leave only after consent and only once per run.
 */
#include "App/QuillbraeApp.h"

#include "DataWorkbench/AcceptedVersionsModel.h"
#include "DataWorkbench/CandidateReviewCard.h"
#include "DataWorkbench/DisclosureGroup.h"
#include "DataWorkbench/EvidenceSection.h"
#include "DataWorkbench/ResearchDataWorkbenchView.h"
#include "DataWorkbench/StudyTextRow.h"
#include "Foundation/AppSettings.h"
#include "Foundation/DocumentEntity.h"
#include "Library/InventoryTable.h"
#include "Library/InventoryTableModel.h"
#include "Library/InventoryView.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/RootView.h"
#include "MainWindow/SettingsWindow.h"
#include "MainWindow/WelcomeSheet.h"
#include "Research/LocalAnalysisServiceCalls.h"
#include "Research/ResearchProjectView.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/SynthesisRunEntity.h"
#include "Resolution/ResolutionScanPasses.h"
#include "Store/StoreContext.h"
#include "Study/ModelSynthesisPanel.h"
#include "Study/SynthesisHistoryModel.h"

#include "CatalogFakes.h"
#include "FileDialogAnswering.h"
#include "HeldReply.h"
#include "LoopbackHTTPServer.h"
#include "PDFFixtureWriter.h"
#include "QStringPrinting.h"
#include "TemporaryDirectory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>

namespace quillbrae {
namespace {

using testing::answerNextFileDialog;
using testing::CannedReply;
using testing::HeldReply;
using testing::LoopbackHTTPServer;
using testing::RecordedRequest;

// An OpenAI-compatible model's reply to a synthesis request: one claim citing `citedID`, or the
// first excerpt sent when none is given.
CannedReply synthesisReply(const RecordedRequest& request, std::optional<std::string> citedID = std::nullopt)
{
    // The message at index 1 carries its payload as a JSON string, so the excerpts and scopeHash
    // are parsed out of it a second time.
    const nlohmann::json body = nlohmann::json::parse(request.body);
    const nlohmann::json sent = nlohmann::json::parse(body["messages"][1]["content"].get<std::string>());
    // The reply echoes the request's model and scopeHash and cites either the given ID or the id
    // of the first evidence entry sent.
    const nlohmann::json result{
        {"contractVersion", 1},
        {"claims",
         {{{"text", "Doses differ by arm."}, {"evidenceIDs", {citedID.value_or(sent["evidence"][0]["id"])}}}}},
        {"methods", nlohmann::json::array()},
        {"findings", nlohmann::json::array()},
        {"gaps", nlohmann::json::array()},
        {"uncertainties", nlohmann::json::array()},
        {"provider", "loopback"},
        {"model", body["model"]},
        {"scopeHash", sent["scopeHash"]},
    };
    // The result is serialized into the content of the first choice's assistant message, the shape
    // of a chat-completions reply.
    return CannedReply{
        .body =
            nlohmann::json{{"choices", {{{"message", {{"role", "assistant"}, {"content", result.dump()}}}}}}}.dump()};
}

// The study road as a user walks it, in the app as `main` builds it, in a home of its own: two
// papers scanned from a folder chosen in Qt's own dialog, accepted, added to a data project, their
// study text extracted, a table found in one of them reviewed and accepted, pages ticked as
// evidence, the offline Evidence Digest, and model synthesis first without a provider, then
// against a model server on this computer played by a loopback server.
class StudyRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the XDG data location at the temporary home, so data written there lands in this
        // test's home.
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        // Unsets every switch, so the app starts with the workbench shell and an installed drop
        // shelf, and without the command-line acceptance mode.
        for (const char* name : {"QUILLBRAE_LOCAL_ANALYSIS_CLI_ACCEPTANCE", "QUILLBRAE_LOCAL_ANALYSIS_ACCEPTANCE",
                                 "QUILLBRAE_DROP_SHELF_DESIGN_LAB", "QUILLBRAE_WORKBENCH_DESIGN_LAB",
                                 "QUILLBRAE_TALVIK_WORKBENCH", "QUILLBRAE_TALVIK_DROP_SHELF"})
            qunsetenv(name);
        std::filesystem::create_directories(papers);
        std::filesystem::create_directories(library);
        // A typed table with "|" between its cells, which discovery reads, and a typeset one on the
        // next page, which it cannot.
        testing::writePDF({.title = "Dose Trial in Adults",
                           .pages = {{.textLines = {"Dose Trial in Adults", "Table 1: Doses by arm",
                                                    "Arm | Dose | Patients", "A | 10 | 12", "B | 20 | 11"}},
                                     {.textLines = {"Results", "Table 2: Adverse events", "Arm Events Patients",
                                                    "A 3 12", "B 5 11", "Figure 1: Flow of participants"}}}},
                          papers / "dose-trial.pdf");
        // A single page without a table; its page 1 is later ticked to show that evidence comes
        // from one document at a time.
        testing::writePDF({.title = "Sleep and Memory",
                           .pages = {{.textLines = {"Sleep and Memory", "Methods: forty adults slept in the lab."}}}},
                          papers / "sleep-study.pdf");
        // Until a later serve call replaces it for this route, every synthesis request gets HTTP
        // 500; the first run relies on this to fail.
        model.serve("POST", "/v1/chat/completions", CannedReply{.status = 500, .body = "{}"});
    }

    // Only XDG_DATA_HOME is restored; the switches stay unset.
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    // Searches all descendants of `within` by object name. A missing control is recorded as a
    // non-fatal failure and nullptr is returned, which is why callers that go on to use the result
    // assert on it first.
    template <class Widget = QAbstractButton>
    Widget* control(QWidget* within, const char* name) const
    {
        auto* found = within->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Polls until the main window has a child of this type and that child is visible. It takes the
    // first such child found, and on timeout returns what was last found, which may be hidden or
    // null.
    template <class Widget>
    Widget* shown() const
    {
        Widget* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            found = window->findChild<Widget*>();
            return found && found->isVisible();
        })) << Widget::staticMetaObject.className();
        return found;
    }
    // Returns the first visible button with exactly this text; hidden buttons with the same title
    // are skipped.
    QPushButton* buttonTitled(QWidget* within, const QString& text) const
    {
        for (auto* button : within->findChildren<QPushButton*>())
            if (button->text() == text && button->isVisible())
                return button;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    void openWorkspace(const char* rail) const { QTest::mouseClick(control(window, rail), Qt::LeftButton); }
    // Presses the control from the keyboard, as the long page's controls are reached with Tab.
    static void click(QWidget* target)
    {
        // With tab focus the control takes keyboard input, and the Space key then activates it.
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Space);
    }

    // Waits and looks the view up on every call, so after the workspace is left and reopened it
    // returns whatever view is shown then.
    ResearchDataWorkbenchView* workbench() const { return shown<ResearchDataWorkbenchView>(); }
    // Goes through workbench() each time, so every use waits again and finds the panel of the view
    // currently shown.
    ModelSynthesisPanel& panel() const { return workbench()->evidenceSection()->synthesisPanel(); }

    // Opens Settings from the window's menu and picks the OpenAI-compatible server at `address`,
    // typing its model and address, then closes Settings again.
    void chooseCompatibleServer(const std::string& address) const
    {
        // If several actions carry this title, the last one found is used.
        QAction* openSettings = nullptr;
        for (QAction* action : window->findChildren<QAction*>())
            if (action->text() == "Settings…")
                openSettings = action;
        ASSERT_NE(openSettings, nullptr);
        openSettings->trigger();
        SettingsWindow* settingsWindow = nullptr;
        // Settings is looked for among top-level widgets rather than among the main window's
        // children.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* open = qobject_cast<SettingsWindow*>(widget); open && open->isVisible())
                    settingsWindow = open;
            return settingsWindow != nullptr;
        }));
        auto* provider = control<QComboBox>(settingsWindow, "provider");
        ASSERT_NE(provider, nullptr);
        provider->setFocus();
        // Home moves to the first entry, then Down steps until the text matches or the last entry
        // is reached; the assert after the loop fails if no entry matched.
        QTest::keyClick(provider, Qt::Key_Home);
        while (provider->currentText() != "OpenAI-compatible server"
               && provider->currentIndex() < provider->count() - 1)
            QTest::keyClick(provider, Qt::Key_Down);
        ASSERT_EQ(provider->currentText(), "OpenAI-compatible server");
        for (const auto& [name, text] : {std::pair{"model", std::string("llama3.1")}, std::pair{"baseURL", address}}) {
            auto* field = control<QLineEdit>(settingsWindow, name);
            ASSERT_NE(field, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return field->isVisible(); })) << name;
            field->setFocus();
            // Ctrl+A selects what the field already holds, so the typed text replaces it, for
            // example the earlier address when this is called a second time.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, QString::fromStdString(text));
        }
        settingsWindow->close();
    }

    // Presses "Review and Run", checks that nothing left before the consent sheet, and confirms.
    void reviewAndSend(std::size_t requestsBefore) const
    {
        QPushButton& review = panel().reviewButton();
        ASSERT_TRUE(QTest::qWaitFor([&] { return review.isVisible() && review.isEnabled(); }));
        click(&review);
        // The sheet must exist as soon as the button has been pressed.
        QDialog* sheet = panel().consentSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        EXPECT_EQ(sheet->findChild<QLabel*>("consentTitle")->text(), "Review Local Synthesis");
        // requestsBefore is the count left by earlier runs: 0 before the first run, up to 4 before
        // the fifth. An unchanged count while the sheet is open shows that nothing was sent yet.
        EXPECT_EQ(model.requests().size(), requestsBefore) << "nothing leaves before the user confirms";
        QTest::mouseClick(sheet->findChild<QPushButton*>("confirm"), Qt::LeftButton);
    }

    // The newest run's status and error, once it has ended.
    using RunEnding = std::pair<QString, QString>;
    RunEnding newestRun() const
    {
        // Waits up to 20 seconds for the run to end, then treats history row 0 as the newest run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !panel().model().isRunning(); }, 20000));
        const QModelIndex newest = panel().historyModel().index(0);
        return {newest.data(SynthesisHistoryModel::statusRole).toString(),
                newest.data(SynthesisHistoryModel::errorRole).toString()};
    }

    // Members are built in declaration order, so the temporary home exists before defaults takes a
    // path from it, and scanPasses and localAnalysis exist before app is built from them; they are
    // destroyed in reverse order, app first.
    QTemporaryDir home;
    testing::TemporaryDirectory files;
    const std::filesystem::path papers = files / "papers";
    const std::filesystem::path library = files / "Library";
    LoopbackHTTPServer catalogs;
    LoopbackHTTPServer model;
    QSettings defaults{home.filePath("settings.ini"), QSettings::IniFormat};
    LocalAnalysisServiceCalls localAnalysis;
    // Scan passes query the catalogs server instead of the real catalogs.
    ResolutionScanPasses scanPasses{testing::loopbackCatalogs(catalogs)};
    QuillbraeApp app{defaults, localAnalysis, scanPasses};
    // Stays null until the test has started the app and taken its first main window.
    MainWindow* window = nullptr;
};

TEST_F(StudyRoadTest, PapersBecomeStudyTextTablesEvidenceAndAReviewedSynthesis)
{
    // start() must succeed before any window exists to search.
    ASSERT_TRUE(app.start());
    window = app.mainWindows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // Papers: welcome (the catalogs, played by a loopback server, know neither paper), a new batch
    // of the folder, both papers accepted.
    QTest::mouseClick(control(window, "launch-papers"), Qt::LeftButton);
    // The Papers view is found as the first visible RootView under the window.
    RootView* root = shown<RootView>();
    ASSERT_NE(root, nullptr);
    auto* welcome = root->findChild<WelcomeSheet*>();
    ASSERT_NE(welcome, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return welcome->isVisible(); }));
    // The primary button is pressed once, then the catalogs control, then the primary button
    // again; the test then waits for the welcome sheet to hide.
    QTest::mouseClick(control<QPushButton>(welcome, "primaryButton"), Qt::LeftButton);
    QTest::mouseClick(control(welcome, "catalogs"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(welcome, "primaryButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !welcome->isVisible(); }));
    QTest::mouseClick(root->findChild<QToolButton*>(QStringLiteral("newBatchButton")), Qt::LeftButton);
    QWidget* setup = root->detail();
    // The answer is queued before the click that opens the dialog, so the folder is chosen in Qt's
    // own dialog.
    answerNextFileDialog(papers);
    QTest::mouseClick(control<QPushButton>(setup, "chooseSourceFolders"), Qt::LeftButton);
    auto* scan = control<QPushButton>(setup, "scanFolders");
    // Scanning becomes possible only once a source folder has been chosen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan->isEnabled(); }));
    answerNextFileDialog(library);
    QTest::mouseClick(control<QPushButton>(setup, "changeLibrary"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control<QWidget>(setup, "libraryFooter")->isVisible(); }));
    QTest::mouseClick(scan, Qt::LeftButton);
    InventoryView* inventory = nullptr;
    // Waits up to 30 seconds for the detail pane to become an inventory with two rows, one for
    // each PDF written in SetUp.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            inventory = qobject_cast<InventoryView*>(root->detail());
            return inventory
                && inventory->findChild<InventoryTable*>(QStringLiteral("inventoryTable"))->tableModel().rowCount()
                == 2;
        },
        30000));
    QTest::mouseClick(control(inventory, "selectAll"), Qt::LeftButton);
    QTest::mouseClick(control(inventory, "accept"), Qt::LeftButton);
    const InventoryTableModel& rows =
        inventory->findChild<InventoryTable*>(QStringLiteral("inventoryTable"))->tableModel();
    // Accepting after Select All marks every row as reviewed by the user.
    for (int row = 0; row < rows.rowCount(); ++row)
        EXPECT_TRUE(rows.document(row)->reviewedByUser()) << row;

    // Data & Visualize: a new project takes every accepted citation.
    openWorkspace("rail-dataVisualize");
    QTest::mouseClick(buttonTitled(window, "New Data Project"), Qt::LeftButton);
    auto* project = shown<ResearchProjectView>();
    ASSERT_NE(project, nullptr);
    QToolButton* actions = nullptr;
    for (auto* button : project->findChildren<QToolButton*>())
        if (button->text() == "Project Actions")
            actions = button;
    ASSERT_NE(actions, nullptr);
    // Every action with this title in the menu is triggered.
    for (QAction* action : actions->menu()->actions())
        if (action->text() == "Add All Accepted Citations")
            action->trigger();
    ResearchDataWorkbenchView* data = workbench();
    ASSERT_NE(data, nullptr);
    data->group().setExpanded(true);
    // Expanding the group makes the study rows appear; there is one row for each accepted paper.
    ASSERT_TRUE(QTest::qWaitFor([&] { return data->studyRows().size() == 2; }));

    // Study text, read from the papers through the batch's folder.
    EXPECT_FALSE(data->discoverButton().isEnabled()) << "no study text yet";
    for (StudyTextRow* row : data->studyRows()) {
        EXPECT_EQ(row->statusLabel().text(), "Study text not extracted");
        click(&row->extractButton());
    }
    // Waits up to 30 seconds for every row to report version 1. On timeout the first row's status
    // and error are printed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto listed = data->studyRows();
            return std::ranges::all_of(listed, [](StudyTextRow* row) {
                return row->statusLabel().text() == "Extracted from the document's text layer · version 1";
            });
        },
        30000))
        << data->studyRows().front()->statusLabel().text().toStdString() << " / "
        << data->studyRows().front()->errorLabel().text().toStdString();

    // Discovery: the typed table and the figure are found; the typeset table is named as not read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return data->discoverButton().isEnabled(); }));
    click(&data->discoverButton());
    // Two cards are expected, Table 1 and Figure 1. Table 2 has no "|" between its cells, so it
    // does not become a card.
    ASSERT_TRUE(QTest::qWaitFor([&] { return data->candidateCards().size() == 2; }))
        << data->model().message().value_or("").toStdString();
    StudyTextRow* trialRow = nullptr;
    for (StudyTextRow* row : data->studyRows())
        if (row->titleLabel().text() == "Dose Trial in Adults")
            trialRow = row;
    ASSERT_NE(trialRow, nullptr);
    EXPECT_TRUE(trialRow->unreadTablesLabel().isVisible());
    EXPECT_TRUE(trialRow->unreadTablesLabel().text().startsWith("Seen but not read as a table: Table 2 (page 2)."))
        << trialRow->unreadTablesLabel().text().toStdString();

    // Review: the table is accepted and becomes a dataset version of the project.
    CandidateReviewCard* table = nullptr;
    for (CandidateReviewCard* card : data->candidateCards())
        if (card->titleLabel().text() == "Table 1")
            table = card;
    ASSERT_NE(table, nullptr);
    // The confidence shown here, 90%, belongs to Table 1 read from its "|" grid.
    EXPECT_EQ(table->sourceLine().text(),
              "Page 1 of \u201CDose Trial in Adults\u201D · confidence 90% · read from the grid below its caption");
    ASSERT_TRUE(table->acceptButton().isEnabled());
    click(&table->acceptButton());
    // On timeout the card's label, the workbench message and the candidate's stored state are all
    // printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->stateLabel().text() == "Accepted"; }))
        << table->stateLabel().text().toStdString() << " / " << data->model().message().value_or("").toStdString()
        << " / " << table->candidate()->state().toStdString();
    // Accepting the card adds a row to the accepted versions once it is stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return data->acceptedModel().rowCount() > 0; }));

    // Evidence: the pages of the trial, ticked; the digest is made on this computer.
    EvidenceSection* evidence = data->evidenceSection();
    ASSERT_NE(evidence, nullptr);
    evidence->pagesGroup().setExpanded(true);
    EXPECT_TRUE(evidence->selectionNote().isVisible()) << "two documents: one at a time";
    QUuid trialText;
    QUuid sleepText;
    const auto documents = data->model().studyDocuments();
    // Each evidence artifact is matched to its document by ID. Every document not titled "Sleep
    // and Memory" is taken as the trial.
    for (const auto& text : data->model().evidenceArtifacts(documents))
        for (const auto& document : documents)
            if (document->id() == text->documentID())
                (document->extractedTitle() == "Sleep and Memory" ? sleepText : trialText) = text->id();
    // Page toggles are numbered from 1; the trial has two pages and the sleep study one.
    QCheckBox* sleepPage = evidence->pageToggle(sleepText, 1);
    const QList<QCheckBox*> trialPages{evidence->pageToggle(trialText, 1), evidence->pageToggle(trialText, 2)};
    ASSERT_NE(sleepPage, nullptr);
    ASSERT_FALSE(trialPages.contains(nullptr));
    click(sleepPage);
    for (QCheckBox* page : trialPages)
        click(page);
    // Ticking the trial's pages unticks the sleep page, since evidence comes from one document at
    // a time.
    EXPECT_FALSE(sleepPage->isChecked());
    EXPECT_EQ(evidence->selectionNote().text(),
              "Unticked the page ticked in \u201CSleep and Memory\u201D: evidence comes from one document at a time.");
    click(&evidence->digestButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return evidence->digestBox().isVisible(); }));
    EXPECT_TRUE(evidence->digestText().text().startsWith("Page 1: Dose Trial in Adults"))
        << evidence->digestText().text().toStdString();
    // One reference line for each ticked trial page.
    EXPECT_EQ(evidence->referenceLines().size(), 2);

    // Model synthesis without a provider: it says what to do and sends nothing.
    EXPECT_TRUE(panel().unavailableLabel().isVisible());
    EXPECT_EQ(panel().unavailableLabel().text(),
              "Choose a supported provider in Settings and, for hosted use, save "
              "its API key to enable model synthesis.");
    EXPECT_FALSE(panel().reviewButton().isVisible());
    EXPECT_TRUE(model.requests().empty());

    // The user leaves for Settings, chooses the model server on this computer and comes back: the
    // ticked pages and the digest are still there.
    openWorkspace("rail-papers");
    chooseCompatibleServer(model.baseURL() + "/v1");
    openWorkspace("rail-dataVisualize");
    // Fetched again instead of reusing the old pointer, because the view shown after returning is
    // looked up anew.
    data = workbench();
    ASSERT_NE(data, nullptr);
    data->group().setExpanded(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return data->evidenceSection() != nullptr; }));
    evidence = data->evidenceSection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return evidence->digestBox().isVisible(); }));
    EXPECT_TRUE(evidence->digestText().text().startsWith("Page 1: Dose Trial in Adults"));
    EXPECT_TRUE(data->model().workflow().selection().has_value());
    // Two spans, one for each trial page ticked earlier.
    EXPECT_EQ(data->model().workflow().selection()->spans.size(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel().providerLabel().isVisible(); }));
    EXPECT_EQ(panel().providerLabel().text(), "Local · llama3.1");

    // Each run asks for consent first and sends exactly one request; each failure has its sentence.
    reviewAndSend(0);
    // The first run meets the default HTTP 500 reply from SetUp.
    EXPECT_EQ(newestRun(), RunEnding("Failed", "The model server failed while answering (HTTP 500). Try again later."));
    EXPECT_EQ(model.requests().size(), 1u);

    // Citing an ID that was never sent makes the app reject the answer although the server
    // replied.
    model.serve("POST", "/v1/chat/completions", LoopbackHTTPServer::Handler([](const RecordedRequest& request) {
                    return synthesisReply(request, "an-excerpt-never-sent");
                }));
    reviewAndSend(1);
    EXPECT_EQ(newestRun(),
              RunEnding("Failed",
                        "The model cited evidence that was never sent "
                        "(\u201Can-excerpt-never-sent\u201D), so its answer "
                        "was not kept."));
    EXPECT_EQ(model.requests().size(), 2u);

    // The held handler keeps the request unanswered. Waiting for it to arrive makes sure the
    // cancel happens while the request is in flight, and the request still counts as sent.
    HeldReply held;
    model.serve("POST", "/v1/chat/completions", held.handler());
    reviewAndSend(2);
    held.waitForArrival();
    ASSERT_TRUE(panel().cancelButton().isVisible());
    click(&panel().cancelButton());
    EXPECT_EQ(newestRun(), RunEnding("Cancelled", "You cancelled this synthesis before the model answered."));
    EXPECT_EQ(panel().errorLabel().text(), "You cancelled this synthesis before the model answered.");
    EXPECT_EQ(model.requests().size(), 3u);

    // The reply cites the first excerpt actually sent, so this run succeeds and links that one
    // piece of evidence.
    model.serve("POST", "/v1/chat/completions",
                LoopbackHTTPServer::Handler([](const RecordedRequest& request) { return synthesisReply(request); }));
    reviewAndSend(3);
    EXPECT_EQ(newestRun(), RunEnding("Succeeded", QString()));
    EXPECT_EQ(model.requests().size(), 4u);
    const auto links = panel().runDetail().findChildren<QPushButton*>("evidenceLink");
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0]->text(), "Dose Trial in Adults, page 1");

    // A server that is not there: nothing answers at its address.
    std::string closedAddress;
    {
        // The server is destroyed when this block ends, so nothing is listening at its address any
        // more.
        LoopbackHTTPServer gone;
        closedAddress = gone.baseURL() + "/v1";
    }
    chooseCompatibleServer(closedAddress);
    reviewAndSend(4);
    EXPECT_EQ(
        newestRun(),
        RunEnding("Failed", "Couldn't reach the model server. Check that it's running and its address in Settings."));
    // The count stays at 4 because this run's request went to the closed address, not to the model
    // server.
    EXPECT_EQ(model.requests().size(), 4u);

    // Every run is stored.
    EXPECT_EQ(app.context()->fetchAll<SynthesisRunEntity>().size(), 5u);
    EXPECT_EQ(app.context()->fetchAll<DatasetVersionEntity>().size(), 1u);
}

} // namespace
} // namespace quillbrae
