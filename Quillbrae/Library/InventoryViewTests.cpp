/*
 * Widget tests that build a real InventoryView over a test batch of documents and drive it with
 * simulated clicks, keys and context-menu events, then check the table model, the selection bar,
 * menus, dialogs, sheets, layout and accessibility. Each test adds documents through the fixture
 * and then calls open(), which saves the batch context and builds the view. open() routes catalog
 * lookups to a loopback HTTP server and can override the on-device model gate. The fixture's
 * helpers find widgets by object name on each call, so they always see the current view. Deferred
 * deletions are flushed wherever a test checks that a closed menu, alert, editor or sheet is gone.
 */
#include "Library/InventoryView.h"

#include "Foundation/DocumentEntity.h"
#include "Library/InventoryTable.h"
#include "Library/InventoryTableModel.h"
#include "Library/SymbolLabel.h"
#include "Resolution/ResolveSheet.h"
#include "Resolution/ReviewEditorView.h"
#include "Resolution/SheetStyle.h"

#include "CatalogFakes.h"
#include "HeldReply.h"
#include "InventoryTestBatch.h"
#include "LoopbackHTTPServer.h"
#include "QStringPrinting.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace quillbrae {
namespace {

using testing::InventoryFields;

// Holds the batch, the loopback server, an optional gate status and the view under test; members
// are destroyed in reverse order, so the view goes before the server and batch it uses.
class InventoryViewTest : public ::testing::Test {
protected:
    // Tests call this before open(), whose save stores the new documents before the view is built.
    std::shared_ptr<DocumentEntity> add(const InventoryFields& fields) { return batch.add(fields); }

    // Each call replaces any earlier view, because assigning the new unique_ptr destroys the old
    // one; the default InventorySheets provides no sheet factories.
    InventoryView& open(InventorySheets sheets = {})
    {
        // Saves pending additions first so the view is built over the stored documents.
        batch.context().save();
        InventoryEnvironment environment = batch.environment(std::move(sheets));
        // Lookups go to the loopback server, so a test can answer a catalog request with
        // server.serve.
        environment.catalogs = testing::loopbackCatalogs(server);
        // The environment keeps its own gate unless a test has set modelStatus.
        if (modelStatus)
            environment.modelStatus = [status = *modelStatus] { return status; };
        // The second argument is given a do-nothing callable.
        view = std::make_unique<InventoryView>(
            batch.batch, [] {}, std::move(environment));
        // A fixed size gives predictable row and header geometry; the layout test resizes it
        // again.
        view->resize(1100, 700);
        view->show();
        // Waiting for exposure lets geometry and visibility settle; EXPECT rather than ASSERT lets
        // the caller still get the view back.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    InventoryTable& table() const { return *view->findChild<InventoryTable*>(QStringLiteral("inventoryTable")); }
    InventoryTableModel& rows() const { return table().tableModel(); }
    // Looks a child up by object name; when none exists it records a failure naming it and still
    // returns null, so callers that must stop ASSERT on the result.
    template <class Widget>
    Widget* child(const char* name) const
    {
        auto* found = view->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Uses the centre of the row's cell in column 1, which is Author in the header order checked
    // below.
    QPoint rowCentre(int row) const { return table().visualRect(rows().index(row, 1)).center(); }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) const
    {
        // Item views take mouse events on their viewport, not on the table widget itself.
        QTest::mouseClick(table().viewport(), Qt::LeftButton, modifiers, rowCentre(row));
    }
    void clickHeader(InventoryColumn column) const
    {
        QHeaderView* header = table().horizontalHeader();
        // Treats the enum value as the logical section, as the header-title check below confirms
        // for the default order.
        const int section = int(column);
        // Clicks the horizontal and vertical middle of that section, e.g. a section at x 200 and
        // 150 wide on a 30-high header is clicked at (275, 15).
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2));
    }
    // Converts any role to text; tests that check icons, fonts or colours read data() directly
    // instead.
    QString cell(int row, InventoryColumn column, int role = Qt::DisplayRole) const
    {
        return rows().index(row, int(column)).data(role).toString();
    }
    // Paths in the model's current row order, so they reflect any sort that has been applied.
    std::vector<QString> pathsShown() const
    {
        std::vector<QString> paths;
        for (int row = 0; row < rows().rowCount(); ++row)
            paths.push_back(rows().document(row)->relativePath());
        return paths;
    }

    // Opens the context menu as a right click over the point of the table's rows would.
    QMenu* openMenuAt(QPoint point) const
    {
        // The event carries the viewport-local point and its global mapping; sendEvent delivers it
        // synchronously, and the menu is then found by its object name, giving null if no
        // documentMenu exists.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, table().viewport()->mapToGlobal(point));
        QApplication::sendEvent(table().viewport(), &event);
        return view->findChild<QMenu*>(QStringLiteral("documentMenu"));
    }
    // One non-separator action as text plus enabled state; the defaulted equality and the stream
    // operator let gtest compare whole lists and print mismatches.
    struct MenuItem {
        QString text;
        bool enabled;
        friend bool operator==(const MenuItem&, const MenuItem&) = default;
        friend std::ostream& operator<<(std::ostream& stream, const MenuItem& item)
        {
            return stream << item.text.toStdString() << (item.enabled ? "" : " (disabled)");
        }
    };
    // Separators are skipped so expected lists name only actions, in menu order.
    static std::vector<MenuItem> itemsOf(const QMenu& menu)
    {
        std::vector<MenuItem> items;
        for (const QAction* action : menu.actions())
            if (!action->isSeparator())
                items.push_back({action->text(), action->isEnabled()});
        return items;
    }
    // First action whose text matches exactly, or null if none does.
    static QAction* item(const QMenu& menu, const QString& text)
    {
        for (QAction* action : menu.actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    static void closeMenu(QMenu* menu)
    {
        menu->close();
        // Flushes pending deferred deletions, so a menu scheduled for deletion on close is gone
        // before the next openMenuAt searches by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    testing::InventoryBatch batch;
    testing::LoopbackHTTPServer server;
    // What the screen's gate reports; this computer's own when absent.
    std::optional<FoundationModelGate::Status> modelStatus;
    std::unique_ptr<InventoryView> view;
};

TEST_F(InventoryViewTest, ALargeBatchShowsThatItIsBeingReadUntilItsRowsAreIn)
{
    // One more document than a slice holds, so reading cannot finish in a single slice and the
    // view is still loading right after construction.
    const int count = int(InventoryViewModel::kDocumentsPerSlice) + 1;
    for (int i = 0; i < count; ++i)
        add({.path = QStringLiteral("%1.pdf").arg(i, 5, 10, QChar(u'0'))});
    batch.context().save();
    // Built without open() on purpose: waiting for the window to be exposed would run the event
    // loop and could finish loading before the checks.
    view = std::make_unique<InventoryView>(
        batch.batch, [] {}, batch.environment());
    InventoryView& screen = *view;
    auto* area = child<QStackedWidget>("documentArea");
    auto* loading = child<QWidget>("loading");
    ASSERT_TRUE(area && loading);
    // Everything below depends on still being in the loading state, so this stops the test
    // otherwise.
    ASSERT_TRUE(screen.model().isLoading());
    EXPECT_EQ(area->currentWidget(), loading);
    EXPECT_EQ(loading->findChild<QLabel*>()->text(), QStringLiteral("Reading %1 documents\u2026").arg(count));
    EXPECT_EQ(loading->findChild<QProgressBar*>()->accessibleName(), "Reading the batch");
    // qWaitFor runs the event loop, letting the remaining slices be read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.model().isLoading(); }));
    // Once loaded, the stack switches from the loading page to the table.
    EXPECT_EQ(area->currentWidget(), &table());
    EXPECT_EQ(rows().rowCount(), count);
}

TEST_F(InventoryViewTest, TheTableShowsSevenColumnsWithTheCellsOfEachDocument)
{
    // A fully described, user-reviewed, copied document; the second lacks metadata and failed
    // extraction, and the third is still pending.
    add({.path = "papers/quills.pdf",
         .title = "On Quills",
         .author = "Lovelace, Ada",
         .year = "1843",
         .doi = "10.1/q",
         .reviewedByUser = true,
         .consolidationOutcome = "copied"});
    add({.path = "scan.png",
         .needsReview = true,
         .extractionState = DocumentExtractionState::failed,
         .consolidationOutcome = "exists"});
    add({.path = "waiting.txt", .extractionState = DocumentExtractionState::pending});
    open();

    std::vector<QString> titles;
    for (int section = 0; section < rows().columnCount(); ++section)
        titles.push_back(rows().headerData(section, Qt::Horizontal).toString());
    EXPECT_EQ(titles,
              (std::vector<QString>{"Proposed name", "Author", "Year", "DOI", "Decision", "Status", "Library"}));

    ASSERT_EQ(rows().rowCount(), 3);
    // With author, title and year the proposed name is "Author – Title (Year)", joined by an en
    // dash.
    EXPECT_EQ(cell(0, InventoryColumn::proposedName), "Lovelace, Ada \u2013 On Quills (1843)");
    EXPECT_EQ(rows().index(0, 0).data(InventoryTableModel::relativePathRole), "papers/quills.pdf");
    // Without metadata the proposed name falls back to the file path.
    EXPECT_EQ(cell(1, InventoryColumn::proposedName), "scan.png");
    // The reviewed row's name is demi-bold and the unreviewed one normal.
    EXPECT_EQ(rows().index(0, 0).data(Qt::FontRole).value<QFont>().weight(), QFont::DemiBold);
    EXPECT_EQ(rows().index(1, 0).data(Qt::FontRole).value<QFont>().weight(), QFont::Normal);
    // Missing fields show an em dash rather than an empty cell.
    EXPECT_EQ(cell(1, InventoryColumn::author), "\u2014");
    EXPECT_EQ(cell(1, InventoryColumn::year), "\u2014");
    EXPECT_EQ(cell(1, InventoryColumn::doi), "\u2014");
    // The decision follows reviewedByUser, then needsReview, then neither, as "Not yet accepted".
    EXPECT_EQ(cell(0, InventoryColumn::decision), "Accepted");
    EXPECT_EQ(cell(1, InventoryColumn::decision), "Needs review");
    EXPECT_EQ(cell(2, InventoryColumn::decision), "Not yet accepted");
    EXPECT_FALSE(rows().index(0, int(InventoryColumn::decision)).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(cell(0, InventoryColumn::status), "Extracted");
    // A failed extraction reads "No metadata", not "Failed".
    EXPECT_EQ(cell(1, InventoryColumn::status), "No metadata");
    EXPECT_EQ(cell(2, InventoryColumn::status), "Pending");
    EXPECT_EQ(cell(0, InventoryColumn::library), "copied");
    EXPECT_EQ(cell(2, InventoryColumn::library), "\u2014");
    // Colours are compared against toneColor over the table's own palette: "copied" is green,
    // "exists" secondary, and a needs-review decision orange.
    const QPalette& palette = table().palette();
    EXPECT_EQ(rows().index(0, int(InventoryColumn::library)).data(Qt::ForegroundRole).value<QColor>(),
              toneColor(Tone::green, palette));
    EXPECT_EQ(rows().index(1, int(InventoryColumn::library)).data(Qt::ForegroundRole).value<QColor>(),
              toneColor(Tone::secondary, palette));
    EXPECT_EQ(rows().index(1, int(InventoryColumn::decision)).data(Qt::ForegroundRole).value<QColor>(),
              toneColor(Tone::orange, palette));
}

TEST_F(InventoryViewTest, ClickingAColumnHeaderSortsButTheLibraryColumnDoesNot)
{
    add({.path = "a.pdf", .title = "A", .excluded = true});
    add({.path = "b.pdf", .needsReview = true});
    add({.path = "c.pdf", .title = "C", .reviewedByUser = true});
    open();
    // Before any header click, rows keep the order they were added in.
    EXPECT_EQ(pathsShown(), (std::vector<QString>{"a.pdf", "b.pdf", "c.pdf"}));

    clickHeader(InventoryColumn::decision);
    // The first click sorts ascending by decision: accepted c, then needs-review b, then excluded
    // a.
    EXPECT_EQ(view->model().list().sortOrder(), (InventorySortOrder{InventoryColumn::decision, true}));
    EXPECT_EQ(pathsShown(), (std::vector<QString>{"c.pdf", "b.pdf", "a.pdf"}));
    // A second click on the same header reverses the order.
    clickHeader(InventoryColumn::decision);
    EXPECT_EQ(pathsShown(), (std::vector<QString>{"a.pdf", "b.pdf", "c.pdf"}));

    // The library column ignores clicks: the sort stays descending by decision and the indicator
    // stays on that section.
    clickHeader(InventoryColumn::library);
    EXPECT_EQ(view->model().list().sortOrder(), (InventorySortOrder{InventoryColumn::decision, false}));
    EXPECT_EQ(table().horizontalHeader()->sortIndicatorSection(), int(InventoryColumn::decision));
}

TEST_F(InventoryViewTest, SelectingRowsDrivesTheSelectionBar)
{
    add({.path = "a.pdf", .title = "A"});
    add({.path = "b.pdf", .title = "B", .excluded = true});
    add({.path = "c.pdf", .title = "C"});
    open();
    auto* review = child<QPushButton>("review");
    auto* reinstate = child<QPushButton>("reinstate");
    auto* selectAll = child<QPushButton>("selectAll");
    auto* deselect = child<QPushButton>("deselect");
    auto* count = child<QLabel>("selectedCount");
    // With nothing selected, Accept is disabled and Select All shows in place of Deselect.
    EXPECT_FALSE(child<QPushButton>("accept")->isEnabled());
    EXPECT_TRUE(selectAll->isVisible());
    EXPECT_FALSE(deselect->isVisible());

    clickRow(0);
    EXPECT_EQ(view->model().list().selection().size(), 1);
    EXPECT_EQ(count->text(), "1 selected");
    EXPECT_TRUE(deselect->isVisible());
    EXPECT_FALSE(selectAll->isVisible());
    // Review needs exactly one selected row; Reinstate needs an excluded one, and a is not
    // excluded.
    EXPECT_TRUE(review->isEnabled());
    EXPECT_FALSE(reinstate->isEnabled());

    // Ctrl adds b, which is excluded, to the selection: two rows disable Review and enable
    // Reinstate.
    clickRow(1, Qt::ControlModifier);
    EXPECT_EQ(count->text(), "2 selected");
    EXPECT_FALSE(review->isEnabled());
    EXPECT_TRUE(reinstate->isEnabled());
    // Reinstating clears b's exclusion while the selection stays.
    reinstate->click();
    EXPECT_FALSE(rows().document(1)->excludedFromLibrary());
    EXPECT_EQ(table().selectionModel()->selectedRows().size(), 2) << "the rows stay selected";

    // Deselect clears both the model's selection and the table's selection model.
    deselect->click();
    EXPECT_TRUE(view->model().list().selection().isEmpty());
    EXPECT_TRUE(table().selectionModel()->selectedRows().isEmpty());
    selectAll->click();
    EXPECT_EQ(table().selectionModel()->selectedRows().size(), 3);
}

TEST_F(InventoryViewTest, TheContextMenuActsOnTheRowsItWasOpenedOver)
{
    // Two needs-review rows are selected below; c is excluded and left unselected.
    add({.path = "a.pdf", .title = "A", .needsReview = true});
    add({.path = "b.pdf", .title = "B", .needsReview = true});
    add({.path = "c.pdf", .title = "C", .excluded = true});
    open();
    clickRow(0);
    clickRow(1, Qt::ControlModifier);

    // Over a selected row the menu acts on the whole selection: two rows allow Accept and Dismiss,
    // neither is excluded, and two rows are too many for Review.
    QMenu* menu = openMenuAt(rowCentre(0));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(itemsOf(*menu),
              (std::vector<MenuItem>{{"Accept", true},
                                     {"Dismiss \u2014 Not a Citation", true},
                                     {"Reinstate", false},
                                     {"Review\u2026", false},
                                     {"Select All", true},
                                     {"Deselect", true}}));
    // Dismiss marks both selected rows excluded, and the store has no unsaved changes afterwards,
    // so the change was saved.
    item(*menu, "Dismiss \u2014 Not a Citation")->trigger();
    closeMenu(menu);
    EXPECT_TRUE(rows().document(0)->excludedFromLibrary());
    EXPECT_TRUE(rows().document(1)->excludedFromLibrary());
    EXPECT_FALSE(batch.context().hasChanges());

    // Over an unselected row the menu acts on that row alone, so excluded c enables Reinstate and,
    // being a single row, Review.
    menu = openMenuAt(rowCentre(2));
    EXPECT_EQ(itemsOf(*menu)[2], (MenuItem{"Reinstate", true})) << "over an unselected row: that row alone";
    EXPECT_EQ(itemsOf(*menu)[3], (MenuItem{"Review\u2026", true}));
    // Review sets the reviewing document and opens the editor; rejecting the editor clears it.
    item(*menu, "Review\u2026")->trigger();
    closeMenu(menu);
    EXPECT_EQ(view->model().reviewingDocument(), rows().document(2));
    auto* editor = view->findChild<ReviewEditorView*>();
    ASSERT_NE(editor, nullptr);
    editor->reject();
    EXPECT_EQ(view->model().reviewingDocument(), nullptr);

    // A point near the bottom-left of the viewport lies below the three rows, so the menu acts on
    // no row and only Select All and Deselect stay enabled.
    menu = openMenuAt(QPoint(5, table().viewport()->height() - 5));
    EXPECT_EQ(itemsOf(*menu),
              (std::vector<MenuItem>{{"Accept", false},
                                     {"Dismiss \u2014 Not a Citation", false},
                                     {"Reinstate", false},
                                     {"Review\u2026", false},
                                     {"Select All", true},
                                     {"Deselect", true}}))
        << "below the last row";
    closeMenu(menu);
}

TEST_F(InventoryViewTest, ADoubleClickOrReturnOpensTheCitationEditorWhichClosesBack)
{
    add({.path = "a.pdf", .title = "A"});
    add({.path = "b.pdf", .title = "B"});
    open();
    // A double click reaches a widget as a press and a release, then the double click.
    clickRow(1);
    // The double click arrives after the press and release sent by clickRow above.
    QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, rowCentre(1));
    auto* editor = view->findChild<ReviewEditorView*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // The editor is window-modal over the screen and at least 480 wide.
    EXPECT_EQ(editor->windowModality(), Qt::WindowModal);
    EXPECT_GE(editor->minimumWidth(), 480);
    // The editor's Close button clears the reviewing document; the flush below deletes the editor
    // itself.
    editor->findChild<QPushButton*>(QStringLiteral("close"))->click();
    EXPECT_EQ(view->model().reviewingDocument(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->findChild<ReviewEditorView*>(), nullptr);

    // The table takes focus so Return goes to it, and the click makes row 0 current.
    table().setFocus();
    clickRow(0);
    QTest::keyClick(&table(), Qt::Key_Return);
    EXPECT_EQ(view->model().reviewingDocument(), rows().document(0));
}

TEST_F(InventoryViewTest, ASearchWithoutResultsShowsThePlaceholderInsteadOfTheTable)
{
    add({.path = "quills.pdf", .title = "On Quills"});
    open();
    auto* search = child<QLineEdit>("search");
    auto* placeholder = child<QWidget>("noResults");
    // Ctrl+F on the screen moves focus to the search field.
    QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(search->hasFocus());
    // "zz" matches no document, so the no-results placeholder replaces the table.
    QTest::keyClicks(search, "zz");
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(table().isVisible());
    const auto labels = placeholder->findChildren<QLabel*>();
    EXPECT_TRUE(
        std::ranges::any_of(labels, [](QLabel* label) { return label->text() == "No Results for \u201czz\u201d"; }));
    // The result count reads "0 results" while a search is active.
    EXPECT_EQ(child<QLabel>("resultCount")->text(), "0 results");
    // Clearing the search brings the table back and hides the count.
    search->clear();
    EXPECT_TRUE(table().isVisible());
    EXPECT_FALSE(child<QLabel>("resultCount")->isVisible());
}

TEST_F(InventoryViewTest, ABatchWithoutDocumentsShowsTheEmptyTable)
{
    // An empty batch still shows the table rather than a placeholder, and Select All has nothing
    // to select.
    open();
    EXPECT_TRUE(table().isVisible());
    EXPECT_EQ(rows().rowCount(), 0);
    EXPECT_FALSE(child<QPushButton>("selectAll")->isEnabled());
}

TEST_F(InventoryViewTest, AFailedSaveShowsOneAlertThatOKCloses)
{
    add({.path = "a.pdf", .title = "<b>A</b>", .needsReview = true});
    open();
    clickRow(0);
    // From here the accept's save fails; the decision cell below stays "Needs review".
    batch.store.refuseWrites(true);
    child<QPushButton>("accept")->click();
    // The failure shows as one message box found by its object name.
    auto* alert = view->findChild<QMessageBox*>(QStringLiteral("couldNotComplete"));
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowTitle(), "Couldn\u2019t Complete");
    // The alert uses plain text, so any markup in its message is shown literally.
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    EXPECT_TRUE(alert->text().startsWith("Quillbrae couldn't save its data store"));
    // OK clears the model's error message, and after the flush no message box is left.
    alert->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(view->model().errorMessage().has_value());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->findChild<QMessageBox*>(), nullptr);
    EXPECT_EQ(cell(0, InventoryColumn::decision), "Needs review");
}

TEST_F(InventoryViewTest, WhileAnAcceptOfManyDocumentsIsSavedTheDecisionsWait)
{
    // The loop runs from 0 through kDecisionsPerSlice inclusive, one document more than a decision
    // slice, so the accept spans more than one slice.
    for (std::size_t i = 0; i <= InventoryViewModel::kDecisionsPerSlice; ++i)
        add({.path = QStringLiteral("%1.pdf").arg(i), .title = "T", .needsReview = true});
    open();
    child<QPushButton>("selectAll")->click();
    auto* accept = child<QPushButton>("accept");
    ASSERT_TRUE(accept->isEnabled());

    accept->click();
    // While the decisions are saved, Accept, Dismiss and the menu's Accept are all disabled.
    EXPECT_FALSE(accept->isEnabled());
    EXPECT_FALSE(child<QPushButton>("dismiss")->isEnabled());
    QMenu* menu = openMenuAt(rowCentre(0));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(item(*menu, "Accept")->isEnabled());
    closeMenu(menu);

    // Spins the event loop until deciding ends, giving up after 5000 turns.
    for (int turn = 0; turn < 5000 && view->model().isDeciding(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(view->model().isDeciding());
    // The selection survives the decision, so Accept is enabled again.
    EXPECT_TRUE(accept->isEnabled()) << "the selection is kept";
    EXPECT_EQ(cell(0, InventoryColumn::decision), "Accepted");
}

TEST_F(InventoryViewTest, HeaderActionsCarryTheirHelpAndSheetsNotProvidedStayClosed)
{
    add({.path = "a.pdf", .title = "A", .reviewedByUser = true});
    add({.path = "b.pdf", .needsReview = true});
    open();
    auto* rename = child<QPushButton>("renameInPlace");
    auto* consolidate = child<QPushButton>("consolidateToLibrary");
    auto* resolve = child<QPushButton>("resolveRemaining");
    auto* exporting = child<QToolButton>("export");
    // No sheet factories were given to open(), so rename, consolidate and export stay disabled
    // even with one accepted document.
    EXPECT_FALSE(rename->isEnabled());
    EXPECT_FALSE(consolidate->isEnabled());
    EXPECT_FALSE(exporting->isEnabled());
    // Each description counts the accepted documents, here the one reviewed document.
    EXPECT_EQ(rename->accessibleDescription(), "Rename the 1 accepted file right where they are");
    EXPECT_EQ(consolidate->accessibleDescription(), "Copy the 1 accepted citation into your library");
    EXPECT_EQ(exporting->accessibleDescription(), "Export the 1 accepted citation");
    EXPECT_TRUE(rename->toolTip().contains("right where they are"));
    // Lookups are off in the default settings, which the More button describes and which disables
    // Rerun Lookups.
    EXPECT_EQ(child<QToolButton>("more")->accessibleDescription(), "Online lookups are turned off in Settings");
    EXPECT_FALSE(view->findChild<QAction*>(QStringLiteral("rerunLookups"))->isEnabled());

    // Resolving has the one needs-review document to work on, so its button is enabled and its
    // sheet is titled for one document.
    ASSERT_TRUE(resolve->isEnabled());
    resolve->click();
    auto* sheet = view->findChild<ResolveSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowTitle(), "Resolve 1 document");
    // Cancelling the sheet leaves neither the consent prompt nor a resolution run behind.
    sheet->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    EXPECT_FALSE(view->model().showRemoteConsent());
    EXPECT_FALSE(view->model().runs().resolutionController().isBusy()) << "closing the sheet starts nothing";
}

TEST_F(InventoryViewTest, AProvidedSheetOpensFromItsActionAndItsHandlersReport)
{
    add({.path = "a.pdf", .title = "A", .reviewedByUser = true});
    // The QPointer becomes null once the dialog is deleted, which the check after the flush relies
    // on.
    QPointer<QDialog> shown;
    std::optional<RenameSheetRequest> given;
    InventorySheets sheets;
    // The factory records the request it receives and returns a new dialog parented to the given
    // widget.
    sheets.makeRenameSheet = [&](RenameSheetRequest request, QWidget* parent) -> QDialog* {
        given = request;
        shown = new QDialog(parent);
        return shown;
    };
    open(sheets);
    auto* rename = child<QPushButton>("renameInPlace");
    ASSERT_TRUE(rename->isEnabled());
    rename->click();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowModality(), Qt::WindowModal);
    // An undo report of 2 leaves the sheet open; the done report of 3 closes it and sets the
    // summary.
    given->onUndo(2);
    EXPECT_TRUE(shown->isVisible());
    given->onDone(3);
    EXPECT_FALSE(view->model().showRenameSheet());
    // The flush deletes the closed dialog, so the QPointer is null afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown) << "the finished rename closes the sheet";
    auto* summary = child<SymbolLabel>("summary");
    EXPECT_TRUE(summary->isVisible());
    EXPECT_EQ(summary->text(), "Renamed 3 files in place");
}

TEST_F(InventoryViewTest, WhileALookupRunsTheHeaderShowsItsProgressAndItsCancel)
{
    add({.path = "a.pdf", .title = "Quill Feathers", .doi = "10.1/a", .needsReview = true});
    // HeldReply keeps the catalog's answer back until release(), so the lookup stays in progress
    // for the checks.
    testing::HeldReply held(testing::crossrefRecord({.title = "Quill Feathers", .doi = "10.1/a"}));
    server.serve("GET", "/works/10.1/a", held.handler());
    // Online lookups are allowed here, which enables Rerun Lookups.
    batch.settings.setAllowOnlineLookups(true);
    open();
    auto* progress = child<QProgressBar>("lookupProgress");
    auto* cancel = child<QToolButton>("cancelLookup");
    EXPECT_FALSE(progress->isVisible());
    view->findChild<QAction*>(QStringLiteral("rerunLookups"))->trigger();
    // Blocks until the request has reached the server, so the run has started.
    held.waitForArrival();
    EXPECT_TRUE(progress->isVisible());
    // The bar has a fixed width of 72 while a lookup runs.
    EXPECT_EQ(progress->width(), 72);
    EXPECT_EQ(progress->accessibleName(), "Catalog lookup progress");
    // How many of how many, beside the bar and in its description.
    EXPECT_EQ(progress->accessibleDescription(), "Checking catalogs… 0 of 1");
    // The count label shows the same progress text as the bar's description.
    EXPECT_TRUE(child<QLabel>("lookupCount")->isVisible());
    EXPECT_EQ(child<QLabel>("lookupCount")->text(), "Checking catalogs… 0 of 1");
    EXPECT_TRUE(cancel->isVisible());
    // Only the lookup's Cancel shows, not the resolution's Stop, and Resolve Remaining is disabled
    // during the lookup.
    EXPECT_FALSE(child<QToolButton>("stopResolution")->isVisible());
    EXPECT_FALSE(child<QPushButton>("resolveRemaining")->isEnabled());
    cancel->click();
    // Releasing after the cancel lets the held request finish so the controller can stop being
    // busy.
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->model().runs().enrichmentController().isBusy(); }));
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(child<QLabel>("lookupCount")->isVisible());
    EXPECT_EQ(child<SymbolLabel>("summary")->text(), "Catalog lookup cancelled");
    // A cancelled lookup leaves a neutral summary tone.
    EXPECT_EQ(view->model().summaryTone(), InventoryViewModel::ResultTone::neutral) << "a cancel is no success";
}

// From the detail pane of a 1024-wide window up to a wide screen, the screen asks no more width than
// the narrow pane has, no title, count or notice is cut or overlapped, rows that do not fit beside
// each other take lines of their own, and the proposed names keep room to be read.
TEST_F(InventoryViewTest, FromANarrowWindowToAWideOneNothingIsCutOrCoveredAndTheHeaderWraps)
{
    // The batch name includes an em dash, so its full text must stay visible in the name field.
    batch.batch->setName("Spring papers — Dec 14");
    // Two documents share a sha256 and two have DOIs differing only in case, giving the duplicate
    // counters something to show.
    add({.path = "scan.pdf", .title = "Quill Feathers", .needsReview = true, .sha256 = QString(64, 'a')});
    add({.path = "scan copy.pdf", .title = "Ink Wells", .sha256 = QString(64, 'a')});
    add({.path = "one.pdf", .title = "Notes on Cutting Quills", .doi = "10.1/same"});
    add({.path = "two.pdf", .title = "Notes on Quills", .doi = "10.1/SAME"});
    open();
    // The likely-duplicate count becomes one only after the view has processed the batch, so the
    // test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->model().list().likelyDuplicateGroupCount() == 1; }));

    // A width to lay out at and whether the header should fit on a single line there.
    struct Case {
        int width;
        bool oneHeaderLine;
    };
    constexpr int kNarrowPane = 660; // what a 1024-wide window leaves beside its rail and sidebar
    // At the narrow pane the header must wrap; at 1600 wide it must fit on one line.
    for (const Case c : {Case{kNarrowPane, false}, Case{1600, true}}) {
        view->resize(c.width, 700);
        // Pending layout requests are handled first so geometries reflect the new width before
        // anything is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        const std::string at = std::to_string(c.width) + " wide";

        // The screen must never ask for more width than the narrow pane provides.
        EXPECT_LE(view->minimumSizeHint().width(), kNarrowPane) << at;
        auto* name = child<QLineEdit>("batchName");
        EXPECT_GE(name->width(), name->fontMetrics().horizontalAdvance(name->text())) << at << ": the name is cut";
        std::vector<QWidget*> shown;
        for (const char* control :
             {"batchName", "search", "renameInPlace", "consolidateToLibrary", "resolveRemaining", "export", "more",
              "identifiedCount", "verifiedCount", "needsAttention", "exactDuplicates", "likelyDuplicates"}) {
            QWidget* widget = child<QWidget>(control);
            ASSERT_TRUE(widget->isVisible()) << control << " at " << at;
            // A widget may shrink to its minimum size hint but no further.
            EXPECT_GE(widget->width(), std::min(widget->sizeHint().width(), widget->minimumSizeHint().width()))
                << control << " is squeezed at " << at;
            shown.push_back(widget);
        }
        // Every pair of the twelve controls is checked, 66 pairs, using rectangles mapped into the
        // view's coordinates.
        for (std::size_t first = 0; first < shown.size(); ++first)
            for (std::size_t second = first + 1; second < shown.size(); ++second) {
                const QRect a(shown[first]->mapTo(view.get(), QPoint()), shown[first]->size());
                const QRect b(shown[second]->mapTo(view.get(), QPoint()), shown[second]->size());
                EXPECT_FALSE(a.intersects(b)) << shown[first]->objectName().toStdString() << " covers "
                                              << shown[second]->objectName().toStdString() << " at " << at;
            }
        const auto middle = [&](const char* control) {
            QWidget* widget = child<QWidget>(control);
            // Vertical centre of a control in the view's coordinates.
            return widget->mapTo(view.get(), widget->rect().center()).y();
        };
        // Controls share a line when their centres differ by less than half the rename button's
        // height, e.g. under 15 pixels for a 30-pixel button.
        const bool sameLine =
            std::abs(middle("renameInPlace") - middle("batchName")) < child<QWidget>("renameInPlace")->height() / 2;
        EXPECT_EQ(sameLine, c.oneHeaderLine) << at;

        QHeaderView* header = table().horizontalHeader();
        EXPECT_EQ(header->textElideMode(), Qt::ElideRight);
        // The name column keeps the smaller of 18 'M' widths and a third of the viewport, e.g. 180
        // when an M is 10 wide and the viewport 600.
        EXPECT_GE(
            header->sectionSize(int(InventoryColumn::proposedName)),
            std::min(18 * table().fontMetrics().horizontalAdvance(QLatin1Char('M')), table().viewport()->width() / 3))
            << at;
    }
}

// The note shows only while the on-device reader is not ready, which on this computer it always is.
TEST_F(InventoryViewTest, TheOnDeviceNoteClosesForTheLifeOfTheScreen)
{
    // The first view uses this computer's real gate, so the note stays hidden.
    open();
    EXPECT_FALSE(child<QWidget>("onDeviceNote")->isVisible()) << "this computer's page-layout reader is ready";
    // Reopening with an unsupported status replaces the view with one whose note is shown.
    modelStatus = FoundationModelGate::Status::unsupported;
    open();
    auto* note = child<QWidget>("onDeviceNote");
    EXPECT_TRUE(note->isVisible());
    const auto texts = note->findChildren<SymbolLabel*>();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.front()->text().contains("isn't available on this computer"));
    // Dismissing the note hides it in this view.
    child<QToolButton>("dismissNote")->click();
    EXPECT_FALSE(note->isVisible());
}

TEST_F(InventoryViewTest, EveryControlIsNamedAndTheKeyboardReachesTheTable)
{
    // Two documents with the same sha256 and a skipped-file count give the screen more to report,
    // so more controls are checked for names.
    add({.path = "a.pdf", .title = "A", .needsReview = true, .sha256 = QString(64, u'a')});
    add({.path = "b.pdf", .title = "A", .sha256 = QString(64, u'a')});
    batch.batch->setSkippedFileCount(1);
    open();
    for (QWidget* widget : view->findChildren<QWidget*>()) {
        // Only visible widgets that Tab can reach need an accessible name.
        if (widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus)) {
            EXPECT_FALSE(widget->accessibleName().isEmpty())
                << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        }
    }
    child<QLineEdit>("search")->setFocus();
    // Tabs forward from the search field, giving up after 40 presses if the table is never
    // reached.
    bool reached = false;
    for (int press = 0; press < 40 && !reached; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = QApplication::focusWidget() == &table();
    }
    EXPECT_TRUE(reached);
}

TEST_F(InventoryViewTest, TenThousandRowsScrollWithoutAWidgetPerRow)
{
    // Zero-padded names like "papers/00042.pdf" keep the rows in insertion order.
    for (int i = 0; i < 10'000; ++i)
        add({.path = QStringLiteral("papers/%1.pdf").arg(i, 5, 10, QLatin1Char('0')), .title = "Paper"});
    open();
    // Loading ten thousand documents takes many slices, so the test waits for it to finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->model().isLoading(); }));
    ASSERT_EQ(rows().rowCount(), 10'000);
    table().scrollToBottom();
    // After scrolling to the bottom, the row just above the viewport's bottom edge must be the
    // last one.
    const QModelIndex last = table().indexAt(QPoint(10, table().viewport()->height() - 2));
    EXPECT_EQ(last.row(), 9'999);
    EXPECT_EQ(cell(9'999, InventoryColumn::proposedName), "Paper");
    // Fewer than five child widgets in the viewport shows that rows are drawn, not built as a
    // widget each.
    EXPECT_LT(table().viewport()->findChildren<QWidget*>().size(), 5);
    EXPECT_GT(table().verticalScrollBar()->maximum(), 0);
}

} // namespace
} // namespace quillbrae
