/*
 * Drives the citation library through its widget, as a user would, and checks both the widgets and
 * the model behind them. Each test adds documents to a test batch. open() then saves the batch's
 * context and builds a CitationLibraryView, whose save panel is answered by ScriptedSavePanel. The
 * helpers find children by object name, select rows through their selection models, click header
 * sections and settle() the event loop. The cases cover what each mode shows, empty states, search
 * folding, sorting, source labels, review and project actions, export and its alerts, following
 * saves, keys made on a pool thread, and hidden or sharing libraries.
 */
#include "Library/CitationLibraryView.h"

#include "Foundation/DocumentEntity.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "ResearchEntities/ResearchProject.h"
#include "Resolution/ReviewEditorView.h"
#include "Store/ObjectStore.h"

#include "Citation/Citation.h"
#include "InventoryTestBatch.h"
#include "QStringPrinting.h"
#include "TemporaryDirectory.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace quillbrae {
namespace {

using testing::InventoryFields;

// The save panel as the test answers it: the path it gives, and what it was asked.
struct ScriptedSavePanel {
    // The path the panel returns; left empty, the panel acts as if the user cancelled.
    std::optional<QString> answer;
    // One entry per time the panel was asked, with the suggested name and format, so a test can
    // check that the panel was asked once and with what.
    std::vector<std::pair<QString, CitationExportFormat>> requests;
};

class CitationLibraryTest : public ::testing::Test {
protected:
    std::shared_ptr<DocumentEntity> add(const InventoryFields& fields) { return batch.add(fields); }

    // The library in the mode, shown; with `waits` false, as it is before the loop turns again.
    CitationLibraryView& open(LibraryMode mode, bool waits = true)
    {
        // Saved first, so the library, which reads from the store, sees the documents the test
        // added.
        batch.context().save();
        // No documents list is given, so each library made here reads its own from the store.
        CitationLibraryEnvironment environment{
            .context = batch.context(),
            .storeChanges = batch.store.store().changeNotifier(),
            .chooseExportDestination = [this](QString name,
                                              CitationExportFormat format) -> QCoro::Task<std::optional<QString>> {
                // The panel answers at once, without a dialog, with whatever the test put in
                // panel.answer.
                panel.requests.emplace_back(name, format);
                co_return panel.answer;
            }};
        // Assigning a new view destroys the previous library, so each open() in a loop starts from
        // a fresh one.
        view = std::make_unique<CitationLibraryView>(mode, std::move(environment));
        view->resize(900, 600);
        view->show();
        // With waits false the event loop does not turn, so the caller sees the state before any
        // queued work runs.
        if (waits) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        }
        return *view;
    }

    template <class Widget>
    Widget* child(const char* name) const
    {
        // Finds by object name; null when the mode builds no such widget, which the project test
        // relies on.
        return view->findChild<Widget*>(QString::fromLatin1(name));
    }

    std::vector<QString> shownPaths() const
    {
        std::vector<QString> paths;
        for (const auto& document : view->model().filteredDocuments())
            paths.push_back(document->relativePath());
        return paths;
    }

    void search(const QString& text) const
    {
        // Typing goes through the line edit, so the view's own wiring passes the text to the
        // model.
        child<QLineEdit>("search")->setText(text);
        settle();
    }

    void selectReviewRows(const std::vector<int>& rows) const
    {
        auto* list = child<QListView>("reviewList");
        // Cleared first, so exactly the given rows end up selected.
        list->clearSelection();
        for (const int row : rows)
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    }

    void selectTableRows(const std::vector<int>& rows) const
    {
        auto* table = child<QTableView>("citationTable");
        table->clearSelection();
        for (const int row : rows)
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    void clickHeader(LibraryColumn column) const
    {
        QHeaderView* header = child<QTableView>("citationTable")->horizontalHeader();
        // The middle of the section, in viewport coordinates, so the click lands on that column's
        // header whatever its width.
        const int x = header->sectionViewportPosition(int(column)) + header->sectionSize(int(column)) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        settle();
    }

    static void settle()
    {
        // Two passes: events posted while the first pass is handled are delivered by the second.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // As the expectations below read it: needs review, reviewed by user, excluded, as saved in the
    // store.
    std::tuple<bool, bool, bool> storedFlags(const DocumentEntity& document) { return batch.storedFlags(document); }

    testing::InventoryBatch batch;
    ScriptedSavePanel panel;
    std::unique_ptr<CitationLibraryView> view;
};

TEST_F(CitationLibraryTest, EachModeShowsItsDocuments)
{
    // The documents cover each flag and outcome, including a title of only blanks and one never
    // decided.
    add({.path = "review-accepted.pdf", .title = "R1", .needsReview = true, .reviewedByUser = true});
    add({.path = "review-dismissed.pdf", .title = "R2", .needsReview = true, .excluded = true});
    add({.path = "blank-title.pdf", .title = " \n\t", .reviewedByUser = true});
    add({.path = "accepted.pdf", .title = "A", .reviewedByUser = true});
    add({.path = "copied.pdf", .title = "C", .reviewedByUser = true, .consolidationOutcome = "copied"});
    add({.path = "present.pdf", .title = "P", .reviewedByUser = true, .consolidationOutcome = "exists"});
    add({.path = "failed.pdf", .title = "F", .reviewedByUser = true, .consolidationOutcome = "failed: disk full"});
    add({.path = "dismissed-copy.pdf",
         .title = "D",
         .reviewedByUser = true,
         .excluded = true,
         .consolidationOutcome = "copied"});
    add({.path = "undecided.pdf", .title = "U"});

    struct Case {
        LibraryMode mode;
        std::vector<QString> shown;
    };
    // Each list is in title order (A, C, F, P, R1), not in the order added; the blank-titled and
    // undecided documents appear in no mode, and the dismissed copy is not among the consolidated
    // ones.
    const std::vector<Case> cases = {
        {LibraryMode::review, {"review-accepted.pdf", "review-dismissed.pdf"}},
        {LibraryMode::citations, {"accepted.pdf", "copied.pdf", "failed.pdf", "present.pdf", "review-accepted.pdf"}},
        {LibraryMode::consolidated, {"copied.pdf"}},
        {LibraryMode::exports, {"accepted.pdf", "copied.pdf", "failed.pdf", "present.pdf", "review-accepted.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LibraryModeTexts::title(c.mode).toStdString());
        // Each mode opens its own library, whose title is also the window's.
        open(c.mode);
        EXPECT_EQ(view->windowTitle(), LibraryModeTexts::title(c.mode));
        EXPECT_EQ(shownPaths(), c.shown);
        EXPECT_EQ(child<QLabel>("count")->text().isEmpty(), false);
    }
}

TEST_F(CitationLibraryTest, AnEmptyModeShowsItsOwnTextAndASearchThatFindsNothingSaysSo)
{
    add({.path = "a.pdf", .title = "Alpha", .reviewedByUser = true});
    // Alpha is not waiting for review, so the queue is empty and shows the mode's own text.
    open(LibraryMode::review);
    auto* title = child<QLabel>("emptyTitle");
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), "Review Queue");
    EXPECT_EQ(child<QLabel>("emptyMessage")->text(), "Uncertain citations that need confirmation will collect here.");
    // A search of only spaces and tabs is no search, so the mode's empty text stays instead of the
    // no-results text.
    search(" \t ");
    EXPECT_EQ(title->text(), "Review Queue") << "blanks are no search";

    open(LibraryMode::citations);
    search("zzz");
    EXPECT_TRUE(child<QLabel>("emptyTitle")->isVisible());
    // The no-results title quotes the search as typed.
    EXPECT_EQ(child<QLabel>("emptyTitle")->text(), "No Results for \u201czzz\u201d");
    // Blanks at the ends are dropped and letter case is ignored, so this finds Alpha.
    search("  ALPHA\t");
    EXPECT_EQ(shownPaths(), std::vector<QString>{"a.pdf"});
    EXPECT_TRUE(child<QTableView>("citationTable")->isVisible());
}

// The library folds the searched texts once rather than per keystroke; it must find what a
// case-insensitive comparison finds, no more (full folding would match "ss" in "Straße") and no
// less (characters outside the basic plane, titlecase letters, final sigma).
TEST_F(CitationLibraryTest, ASearchFindsWhatACaseInsensitiveComparisonFinds)
{
    // The titles, authors, DOI and paths hold characters whose case mapping differs from plain
    // ASCII, one of them outside the basic plane.
    add({.path = "Papers/\u00dcber.pdf", .title = "Stra\u00dfe", .reviewedByUser = true});
    add({.path = "2.pdf",
         .title = "\u03a3\u038a\u03a3\u03a5\u03a6\u039f\u03a3",
         .author = "\u01c5ukanovi\u0107",
         .reviewedByUser = true});
    add({.path = "3.pdf", .title = "\u0130stanbul", .doi = "10.1000/ABC", .reviewedByUser = true});
    add({.path = "4.pdf", .title = "\U00010400 Deseret", .year = "1999", .reviewedByUser = true});
    add({.path = "5.pdf", .title = "Spectra", .author = "\u00c5ngstr\u00f6m, Anders", .reviewedByUser = true});
    open(LibraryMode::citations);
    const CitationLibraryModel::Documents all = view->model().filteredDocuments();
    ASSERT_EQ(all.size(), 5U);
    // Each search's expected rows come from DocumentEntity::matches on the same text, in the shown
    // order, so the library must agree with it on every case.
    for (const QString& text :
         {QStringLiteral("ss"), QStringLiteral("STRA\u00dfE"), QStringLiteral("\u00fcBER"),
          QStringLiteral("\u03c3\u03af"), QStringLiteral("\u03c2"), QStringLiteral("\u01c6U"), QStringLiteral("\u01c4"),
          QStringLiteral("i"), QStringLiteral("\u0130S"), QStringLiteral("abc"), QStringLiteral("\U00010428 d"),
          QStringLiteral("99"), QStringLiteral("\u00e5NGSTR\u00d6M"), QStringLiteral("pdf"), QStringLiteral("\u2013"),
          QStringLiteral("x")}) {
        search(text);
        std::vector<QString> expected;
        for (const auto& document : all)
            if (document->matches(text))
                expected.push_back(document->relativePath());
        EXPECT_EQ(shownPaths(), expected) << text.toStdString();
    }
}

TEST_F(CitationLibraryTest, RowsAreOrderedByTitleUnlessAColumnIsChosen)
{
    add({.path = "1.pdf", .title = "Beta", .year = "2001", .reviewedByUser = true});
    add({.path = "2.pdf", .title = "alpha", .year = "999", .reviewedByUser = true});
    add({.path = "3.pdf", .title = "Gamma", .reviewedByUser = true});
    add({.path = "4.pdf", .title = "beta", .year = "2001", .reviewedByUser = true});
    open(LibraryMode::exports);
    // Case is ignored, so alpha comes first, and Beta before beta only because it was added first.
    EXPECT_EQ(shownPaths(), (std::vector<QString>{"2.pdf", "1.pdf", "4.pdf", "3.pdf"}))
        << "letter case ignored; equal titles keep the store's order";

    // Year ascending, compared as text: the missing year of 3.pdf is the empty text and comes
    // first, 2001 comes before 999 because '2' sorts before '9', and the two 2001 rows keep the
    // store's order.
    clickHeader(LibraryColumn::year);
    EXPECT_EQ(shownPaths(), (std::vector<QString>{"3.pdf", "1.pdf", "4.pdf", "2.pdf"}))
        << "years compare as text, a missing one as the empty text";
    // A second click reverses the order: 999, 2001, 2001, then the missing year; the equal years
    // still keep 1.pdf before 4.pdf.
    clickHeader(LibraryColumn::year);
    EXPECT_EQ(shownPaths(), (std::vector<QString>{"2.pdf", "1.pdf", "4.pdf", "3.pdf"}));
    // A click on the source header leaves the order as it was.
    clickHeader(LibraryColumn::source);
    EXPECT_EQ(shownPaths(), (std::vector<QString>{"2.pdf", "1.pdf", "4.pdf", "3.pdf"})) << "the source does not sort";

    const QAbstractItemModel* table = child<QTableView>("citationTable")->model();
    EXPECT_EQ(table->index(0, int(LibraryColumn::year)).data().toString(), "999");
    // Row 3 is Gamma, with neither a year nor an author, so both cells show the dash.
    EXPECT_EQ(table->index(3, int(LibraryColumn::year)).data().toString(), "\u2014");
    EXPECT_EQ(table->index(3, int(LibraryColumn::author)).data().toString(), "\u2014");
    EXPECT_EQ(child<QLabel>("count")->text(), "4 items");
}

TEST_F(CitationLibraryTest, TheSourceColumnNamesWhereTheFieldsCameFrom)
{
    auto local = add({.path = "a.pdf", .title = "A", .reviewedByUser = true});
    // The stored source is shortened in the label, as the expectations below show.
    auto cleaned = add({.path = "b.pdf", .title = "B", .source = "general-cleanup", .reviewedByUser = true});
    auto catalog = add({.path = "c.pdf", .title = "C", .source = "crossref", .reviewedByUser = true});
    auto waiting = add({.path = "d.pdf", .title = "D", .source = "crossref", .needsReview = true});
    auto copied = add({.path = "e.pdf", .title = "E", .reviewedByUser = true, .consolidationOutcome = "copied"});
    // Set before open(), whose save stores it.
    copied->setConsolidatedFilename(QStringLiteral("Smith 2020.pdf"));
    open(LibraryMode::citations);
    CitationLibraryModel& model = view->model();
    // No source gives "local", and a document still waiting for review is labelled "needs review"
    // whatever its source.
    EXPECT_EQ(model.sourceLabel(*local), "local");
    EXPECT_EQ(model.sourceLabel(*cleaned), "cleanup");
    EXPECT_EQ(model.sourceLabel(*catalog), "crossref");
    EXPECT_EQ(model.sourceLabel(*waiting), "needs review");
    // Outside the consolidated mode a copied document is still labelled by where its fields came
    // from.
    EXPECT_EQ(model.sourceLabel(*copied), "local");
    open(LibraryMode::consolidated);
    EXPECT_EQ(view->model().sourceLabel(*copied), "Smith 2020.pdf");
    // In the consolidated mode the label is the copy's file name, and a document without a copy
    // shows the dash.
    EXPECT_EQ(view->model().sourceLabel(*local), "\u2014");
    EXPECT_EQ(child<QTableView>("citationTable")->model()->index(0, int(LibraryColumn::source)).data().toString(),
              "Smith 2020.pdf");
}

TEST_F(CitationLibraryTest, ReviewButtonsFollowTheShownSelection)
{
    add({.path = "a.pdf", .title = "Alpha", .needsReview = true});
    add({.path = "b.pdf", .title = "Beta", .needsReview = true});
    add({.path = "c.pdf", .title = "Alphabet", .needsReview = true});
    open(LibraryMode::review);
    auto* selectAll = child<QPushButton>("selectAll");
    auto* review = child<QPushButton>("review");
    auto* accept = child<QPushButton>("accept");
    // With nothing selected, select all is offered, but review and accept are not.
    EXPECT_TRUE(selectAll->isEnabled());
    EXPECT_FALSE(review->isEnabled());
    EXPECT_FALSE(accept->isEnabled());
    EXPECT_EQ(accept->toolTip(), "Accept the selected documents as citations");

    selectReviewRows({0});
    EXPECT_TRUE(review->isEnabled());
    // Review needs exactly one selected document; accept takes any number.
    selectReviewRows({0, 1});
    EXPECT_FALSE(review->isEnabled());
    EXPECT_TRUE(accept->isEnabled());

    // "alpha" finds Alpha and Alphabet, not Beta.
    search("alpha");
    EXPECT_EQ(child<QLabel>("count")->text(), "2 items");
    selectAll->click();
    // Every shown row is selected, so select all has nothing left to add.
    EXPECT_FALSE(selectAll->isEnabled());
    search("");
    // Clearing the search shows Beta unselected, while the two selected rows stay selected.
    EXPECT_TRUE(selectAll->isEnabled()) << "the search shows a larger set";
    EXPECT_EQ(child<QListView>("reviewList")->selectionModel()->selectedRows().size(), 2);

    search("Beta");
    // The count follows the search, in the singular for one item.
    EXPECT_EQ(child<QLabel>("count")->text(), "1 item");
}

TEST_F(CitationLibraryTest, AcceptTakesOnlyTheSelectedRowsThatAreShown)
{
    auto alpha = add({.path = "a.pdf", .title = "Alpha", .needsReview = true});
    auto beta = add({.path = "b.pdf", .title = "Beta", .needsReview = true});
    open(LibraryMode::review);
    selectReviewRows({0, 1});
    // Beta stays selected but is hidden by the search.
    search("alpha");
    child<QPushButton>("accept")->click();
    settle();
    // Only the shown, selected Alpha is accepted: it no longer needs review and is marked
    // reviewed; Beta is untouched.
    EXPECT_EQ(storedFlags(*alpha), std::make_tuple(false, true, false));
    EXPECT_EQ(storedFlags(*beta), std::make_tuple(true, false, false));
    // The accepted document leaves the selection, while the hidden Beta keeps its place in it.
    EXPECT_EQ(view->model().reviewSelection(), QSet<QUuid>{beta->id()});
    search("");
    // Alpha no longer needs review, so the queue shows Beta alone, still selected.
    EXPECT_EQ(shownPaths(), std::vector<QString>{"b.pdf"});
    EXPECT_EQ(child<QListView>("reviewList")->selectionModel()->selectedRows().size(), 1);
}

TEST_F(CitationLibraryTest, DismissedDocumentsLeaveTheQueueForNoOtherMode)
{
    auto alpha = add({.path = "a.pdf", .title = "Alpha", .needsReview = true});
    open(LibraryMode::review);
    selectReviewRows({0});
    EXPECT_EQ(child<QPushButton>("dismiss")->toolTip(),
              "Not citations \u2014 dismissed files never appear in the library or exports");
    child<QPushButton>("dismiss")->click();
    settle();
    // Dismissing clears the review flag, marks the document reviewed and excludes it.
    EXPECT_EQ(storedFlags(*alpha), std::make_tuple(false, true, true));
    EXPECT_TRUE(shownPaths().empty());
    EXPECT_TRUE(view->model().reviewSelection().isEmpty());
    // An excluded document shows in no other mode.
    for (const LibraryMode mode : {LibraryMode::citations, LibraryMode::consolidated, LibraryMode::exports}) {
        open(mode);
        EXPECT_TRUE(shownPaths().empty());
    }
}

TEST_F(CitationLibraryTest, AFailedSaveShowsTheAlertAndKeepsTheSelection)
{
    add({.path = "a.pdf", .title = "Alpha", .needsReview = true});
    open(LibraryMode::review);
    selectReviewRows({0});
    // Every save is refused from here on, so the accept fails.
    batch.store.refuseWrites(true);
    child<QPushButton>("accept")->click();
    settle();
    auto* alert = view->findChild<QMessageBox*>(QStringLiteral("couldNotComplete"));
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().startsWith("Quillbrae couldn't save its data store"));
    // The failed decision leaves the selection as it was.
    EXPECT_EQ(view->model().reviewSelection().size(), 1);
    alert->button(QMessageBox::Ok)->click();
    // Closing the alert clears the model's error message.
    EXPECT_FALSE(view->model().errorMessage().has_value());
}

TEST_F(CitationLibraryTest, ReviewOpensTheEditorForTheOneSelectedDocument)
{
    add({.path = "a.pdf", .title = "Alpha", .needsReview = true});
    open(LibraryMode::review);
    selectReviewRows({0});
    child<QPushButton>("review")->click();
    settle();
    auto* editor = view->findChild<ReviewEditorView*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // Closing the editor clears the model's reviewing document.
    editor->reject();
    settle();
    EXPECT_EQ(view->model().reviewingDocument(), nullptr);
}

TEST_F(CitationLibraryTest, AddToProjectLinksTheNewOnesAndClearsTheSelection)
{
    auto alpha = add({.path = "a.pdf", .title = "Alpha", .reviewedByUser = true});
    auto beta = add({.path = "b.pdf", .title = "Beta", .reviewedByUser = true});
    auto active = std::make_shared<ResearchProject>(QStringLiteral("Proteins"));
    auto archived = std::make_shared<ResearchProject>(QStringLiteral("Archive"));
    archived->setArchivedAt(QDateTime::currentDateTimeUtc());
    batch.context().insert(active);
    batch.context().insert(archived);
    batch.context().save();
    // Alpha is already linked to the active project before the library opens.
    ASSERT_EQ(addAcceptedDocuments({alpha}, *active, batch.context()), 1);

    // Only the citations mode builds the add-to-project button.
    for (const LibraryMode mode : {LibraryMode::consolidated, LibraryMode::exports, LibraryMode::review}) {
        open(mode);
        EXPECT_EQ(child<QToolButton>("addToProject"), nullptr);
    }
    open(LibraryMode::citations);
    auto* menuButton = child<QToolButton>("addToProject");
    ASSERT_NE(menuButton, nullptr);
    EXPECT_FALSE(menuButton->isEnabled()) << "nothing selected";
    selectTableRows({0, 1});
    EXPECT_TRUE(menuButton->isEnabled());
    // The menu fills itself when about to show; the signal is emitted by hand because the menu is
    // never opened here.
    emit menuButton->menu()->aboutToShow();
    const QList<QAction*> items = menuButton->menu()->actions();
    // The archived project is not offered.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), "Proteins");
    items[0]->trigger();
    settle();
    EXPECT_TRUE(view->model().citationSelection().isEmpty());
    EXPECT_FALSE(menuButton->isEnabled());
    EXPECT_EQ(acceptedDocuments(*active, batch.context()).size(), 2u);
    // Alpha was linked already, so adding both makes only one new link, and the project has two
    // members.
    EXPECT_EQ(memberships(*active, batch.context()).size(), 2u) << "the linked one is not linked twice";

    // The only active project is archived and saved; the library follows the save, so nothing is
    // left to add to.
    active->setArchivedAt(QDateTime::currentDateTimeUtc());
    batch.context().save();
    settle();
    selectTableRows({0});
    EXPECT_FALSE(menuButton->isEnabled()) << "every project archived";
}

std::string contentsOf(const std::filesystem::path& path)
{
    // Read as raw bytes; a file that does not exist yields an empty string, so the wait below
    // keeps polling.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(CitationLibraryTest, ExportWritesTheShownRowsInTheirOrderWhateverIsSelected)
{
    add({.path = "1.pdf", .title = "Beta", .year = "2001", .reviewedByUser = true});
    add({.path = "2.pdf", .title = "Alpha", .year = "2003", .reviewedByUser = true});
    add({.path = "3.pdf", .title = "Gamma", .year = "2002", .reviewedByUser = true});
    add({.path = "4.pdf", .title = "Left out", .reviewedByUser = true});
    testing::TemporaryDirectory folder;
    const auto destination = folder / "out.csv";
    panel.answer = QString::fromStdString(destination.string());
    open(LibraryMode::exports);
    // "a" finds Beta, Alpha and Gamma but not the document titled "Left out".
    search("a");
    clickHeader(LibraryColumn::year);
    // The first click sorts by year ascending and the second descending: 2003, 2002, 2001.
    clickHeader(LibraryColumn::year);
    // One row is selected, yet the export writes all of the shown rows.
    selectTableRows({1});
    ASSERT_EQ(shownPaths(), (std::vector<QString>{"2.pdf", "3.pdf", "1.pdf"}));

    std::vector<Citation> expected;
    for (const auto& document : view->model().filteredDocuments())
        expected.push_back(document->citation());
    QMenu* menu = child<QToolButton>("export")->menu();
    // The export menu offers four formats, the last being CSV.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[3]->text(), "CSV");
    menu->actions()[3]->trigger();
    // The export is written on the thread pool; the file appears whole once it is done.
    const std::string rendered = CitationExportFormat(CitationExportFormat::csv).render(expected);
    // The file is written on the thread pool, so the check polls for up to ten seconds until it
    // holds the whole text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return contentsOf(destination) == rendered; }, 10000)) << contentsOf(destination);
    ASSERT_EQ(panel.requests.size(), 1u);
    // The suggested name is the mode's title.
    EXPECT_EQ(panel.requests[0].first, "Exports");
    EXPECT_EQ(panel.requests[0].second, CitationExportFormat::csv);
    EXPECT_FALSE(view->model().errorMessage().has_value());

    // An empty answer acts as a cancelled panel.
    panel.answer.reset();
    std::filesystem::remove(destination);
    menu->actions()[0]->trigger();
    settle();
    EXPECT_FALSE(std::filesystem::exists(destination)) << "a cancelled panel writes nothing";
    EXPECT_FALSE(view->model().errorMessage().has_value());

    // A folder that does not exist makes the write fail, which must raise the alert with the
    // system's text for a missing file.
    panel.answer = QString::fromStdString((folder / "missing" / "out.bib").string());
    menu->actions()[0]->trigger();
    QMessageBox* alert = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            alert = view->findChild<QMessageBox*>(QStringLiteral("couldNotComplete"));
            return alert != nullptr;
        },
        10000));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Couldn\u2019t Complete");
    EXPECT_TRUE(alert->text().contains(qt_error_string(ENOENT))) << alert->text().toStdString();
}

TEST_F(CitationLibraryTest, TheListFollowsSavesMadeElsewhere)
{
    auto alpha = add({.path = "a.pdf", .title = "Alpha", .needsReview = true});
    open(LibraryMode::citations);
    EXPECT_TRUE(shownPaths().empty());
    // Changed and saved through the context, not through the library; the library follows the
    // save.
    alpha->setNeedsReview(false);
    alpha->setReviewedByUser(true);
    batch.context().save();
    settle();
    EXPECT_EQ(shownPaths(), std::vector<QString>{"a.pdf"});
    EXPECT_TRUE(child<QTableView>("citationTable")->isVisible());
    EXPECT_EQ(child<QTableView>("citationTable")->model()->rowCount(), 1);
}

// More documents than the library makes sort keys for in place: their keys come from a pool
// thread, while the mode shows that its rows are being prepared.
TEST_F(CitationLibraryTest, AModeWithManyNewTitlesShowsALoadingStateThenItsRowsInOrder)
{
    constexpr int count = 300;
    // Added in reverse order, so the store's order is the reverse of title order; the numbers are
    // padded to three digits, so the titles sort as their numbers do.
    for (int i = count - 1; i >= 0; --i)
        add({.path = QStringLiteral("%1.pdf").arg(i),
             .title = QStringLiteral("Title %1").arg(i, 3, 10, QChar(u'0')),
             .reviewedByUser = true});
    // Not waiting, so the checks below see the library before its pool-thread keys arrive.
    open(LibraryMode::citations, false);
    QSignalSpy rows(&view->model(), &CitationLibraryModel::rowsChanged);
    EXPECT_TRUE(view->model().isPreparingRows());
    // Nothing is shown yet while the keys are being made.
    EXPECT_TRUE(view->model().filteredDocuments().empty());
    EXPECT_TRUE(child<QWidget>("loadingState")->isVisible());
    EXPECT_FALSE(child<QLabel>("emptyTitle")->isVisible()) << "a mode being read is not shown as empty";

    // "Title 29" matches titles 290 to 299: ten rows.
    child<QLineEdit>("search")->setText("Title 29");
    // The search is kept but waits for the rows to be ready.
    EXPECT_TRUE(view->model().isPreparingRows()) << "a search waits for the rows";
    EXPECT_TRUE(child<QWidget>("loadingState")->isVisible());
    const auto ready = [this] { return !view->model().isPreparingRows(); };
    ASSERT_TRUE(QTest::qWaitFor(ready, 5000));
    EXPECT_FALSE(view->model().isPreparingRows());
    EXPECT_FALSE(child<QWidget>("loadingState")->isVisible());
    EXPECT_TRUE(child<QTableView>("citationTable")->isVisible());
    EXPECT_EQ(shownPaths(),
              (std::vector<QString>{"290.pdf", "291.pdf", "292.pdf", "293.pdf", "294.pdf", "295.pdf", "296.pdf",
                                    "297.pdf", "298.pdf", "299.pdf"}))
        << "the search typed while the rows were prepared holds, in title order";

    search({});
    ASSERT_EQ(int(view->model().filteredDocuments().size()), count);
    EXPECT_EQ(shownPaths().front(), "0.pdf");
    EXPECT_EQ(shownPaths().back(), QStringLiteral("%1.pdf").arg(count - 1));
    // The first click sorts by title ascending, the second descending; the keys were made already,
    // so no new preparation starts.
    clickHeader(LibraryColumn::citation);
    clickHeader(LibraryColumn::citation);
    EXPECT_FALSE(view->model().isPreparingRows()) << "the keys made are kept";
    EXPECT_EQ(shownPaths().front(), QStringLiteral("%1.pdf").arg(count - 1));
}

// The window keeps a library mode it showed: hidden, it leaves the saves alone, and it shows them
// all when it shows again.
TEST_F(CitationLibraryTest, AHiddenLibraryCatchesUpWithTheSavesWhenShownAgain)
{
    auto alpha = add({.path = "a.pdf", .title = "Alpha", .needsReview = true});
    add({.path = "b.pdf", .title = "Beta", .reviewedByUser = true});
    open(LibraryMode::citations);
    EXPECT_EQ(shownPaths(), std::vector<QString>{"b.pdf"});

    // Hidden, the library stops following the store.
    view->hide();
    QSignalSpy rows(&view->model(), &CitationLibraryModel::rowsChanged);
    alpha->setNeedsReview(false);
    alpha->setReviewedByUser(true);
    batch.context().save();
    settle();
    // The save made while hidden reaches nothing: no rowsChanged, and the old rows stay.
    EXPECT_EQ(rows.count(), 0) << "nothing is read for a hidden library";
    EXPECT_EQ(shownPaths(), std::vector<QString>{"b.pdf"});

    view->show();
    // Shown again, the library reads the missed save at once, before any event is processed, with
    // exactly one rowsChanged.
    EXPECT_EQ(rows.count(), 1) << "shown again, it reads the saves at once";
    EXPECT_EQ(shownPaths(), (std::vector<QString>{"a.pdf", "b.pdf"}));
    EXPECT_EQ(child<QTableView>("citationTable")->model()->rowCount(), 2);

    // Renamed to Gamma, Alpha sorts after Beta.
    alpha->setExtractedTitle(QStringLiteral("Gamma"));
    batch.context().save();
    settle();
    EXPECT_EQ(shownPaths(), (std::vector<QString>{"b.pdf", "a.pdf"})) << "a save while shown is shown";
}

// The window's modes share one list of the documents, and each follows it in its own way.
TEST_F(CitationLibraryTest, ModesSharingTheDocumentsEachShowTheirOwn)
{
    add({.path = "a.pdf", .title = "Alpha", .needsReview = true});
    add({.path = "b.pdf", .title = "Beta", .reviewedByUser = true});
    batch.context().save();
    StoreChangeNotifier& changes = batch.store.store().changeNotifier();
    // One list for both libraries, read once.
    const auto documents = CitationLibraryEnvironment::allDocuments(batch.context(), changes);
    const auto environment = [&] {
        return CitationLibraryEnvironment{
            .context = batch.context(), .storeChanges = changes, .chooseExportDestination = {}, .documents = documents};
    };
    CitationLibraryModel review(LibraryMode::review, environment());
    CitationLibraryModel citations(LibraryMode::citations, environment());
    review.setFollowsStore(true);
    citations.setFollowsStore(false);
    // The review mode shows Alpha, which waits for review; the citations mode shows Beta.
    ASSERT_EQ(review.filteredDocuments().size(), 1U);
    EXPECT_EQ(review.filteredDocuments().front()->relativePath(), "a.pdf");
    ASSERT_EQ(citations.filteredDocuments().size(), 1U);

    review.setReviewSelection({review.filteredDocuments().front()->id()});
    // The accept saves through the shared context, which both libraries would follow.
    review.acceptSelected();
    settle();
    EXPECT_TRUE(review.filteredDocuments().empty());
    // The hidden citations mode keeps its old list until it follows the store again.
    EXPECT_EQ(citations.filteredDocuments().size(), 1U) << "the hidden mode waits";
    citations.setFollowsStore(true);
    // Following the store again catches up at once: Alpha, now accepted, joins Beta.
    EXPECT_EQ(citations.filteredDocuments().size(), 2U);
}

} // namespace
} // namespace quillbrae
