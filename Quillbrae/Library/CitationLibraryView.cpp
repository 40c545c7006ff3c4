/*
 * Shows a citation library over a CitationLibraryModel member and a CitationLibraryTableModel
 * adapter, rows_, which feeds both the review list and the citation table. A stacked widget
 * switches among empty, review, table and loading pages. The model's rowsChanged signal drives
 * showRows. Its changed signal drives showState, which updates button enablement, view selections,
 * the review editor dialog and the failure alert. Selection flows both ways: view edits go into
 * the model's id sets through editedSelection, and showSelections pushes those sets back, with
 * showingModelSelection_ keeping the two from echoing. Showing and hiding the widget turns the
 * model's store following on and off.
 */
#include "Library/CitationLibraryView.h"

#include "Foundation/SystemSymbol.h"
#include "Library/ActivitySpinner.h"
#include "Library/FailureAlert.h"
#include "Library/ReviewQueueRowDelegate.h"
#include "Library/TitleAndPathDelegate.h"
#include "Resolution/ReviewEditorView.h"
#include "Resolution/SheetStyle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillbrae {
namespace {

constexpr int kPadding = 16;
constexpr int kSpacing = 12;
constexpr int kEmptySymbolSize = 40;

// The values double as stacked-widget indices, so the pages must be inserted in this order.
enum Page { emptyPage, reviewPage, tablePage, loadingPage };

// Takes the font by value and returns the changed copy, leaving the caller's font as it was.
QFont semibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

QPushButton* headerButton(const QString& text, SystemSymbol symbol, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    // The icon is tinted with the primary tone of the parent's palette at creation time.
    button->setIcon(symbolIcon(symbol, toneColor(Tone::primary, parent->palette())));
    button->setAutoDefault(false);
    return button;
}

QToolButton* menuButton(const QString& text, SystemSymbol symbol, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setAccessibleName(text);
    button->setIcon(symbolIcon(symbol, toneColor(Tone::primary, parent->palette())));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // InstantPopup opens the menu on any press, so the button has no action of its own. The menu
    // is parented to the button, and callers fill it.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(new QMenu(button));
    return button;
}

// The rows of the ids, as few ranges as they make.
QItemSelection rowsOf(const QSet<QUuid>& ids, const CitationLibraryTableModel& rows)
{
    std::vector<int> selected;
    for (const QUuid& id : ids) {
        // Ids with no shown row, such as those filtered out, give a negative row and add no range.
        if (const int row = rows.rowOf(id); row >= 0)
            selected.push_back(row);
    }
    // QSet order is arbitrary, so the rows are sorted before runs of consecutive rows are found.
    std::ranges::sort(selected);
    QItemSelection selection;
    const int lastColumn = rows.columnCount() - 1;
    for (std::size_t start = 0; start < selected.size();) {
        std::size_t end = start + 1;
        // Extends the run while rows stay consecutive. For rows {2, 3, 4, 7} this gives ranges 2–4
        // and 7–7.
        while (end < selected.size() && selected[end] == selected[end - 1] + 1)
            ++end;
        // Each range spans column 0 to the last column, so it covers whole rows as the views' row
        // selections do. showSelections can therefore compare the two directly.
        selection.select(rows.index(selected[start], 0), rows.index(selected[end - 1], lastColumn));
        start = end;
    }
    return selection;
}

} // namespace

// rows_ is built on model_ and parented to this widget, which deletes it.
CitationLibraryView::CitationLibraryView(LibraryMode mode, CitationLibraryEnvironment environment, QWidget* parent)
    : QWidget(parent), model_(mode, std::move(environment)), rows_(new CitationLibraryTableModel(model_, this))
{
    rows_->setLook(palette(), font());
    // A reset empties the views' selections; the model's selection is shown again afterwards, and
    // the emptied one is not the user's.
    connect(rows_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { showingModelSelection_ = true; });
    connect(rows_, &QAbstractItemModel::modelReset, this, [this] { showingModelSelection_ = false; });
    setWindowTitle(LibraryModeTexts::title(mode));
    setAccessibleName(LibraryModeTexts::title(mode));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(tr("Filter by title, author, or DOI"));
    search_->setAccessibleName(tr("Filter by title, author, or DOI"));
    search_->setClearButtonEnabled(true);
    // Every keystroke, including the clear button, sets the model's search text.
    connect(search_, &QLineEdit::textChanged, &model_, &CitationLibraryModel::setSearchText);
    layout->addWidget(search_);

    // Each page goes in at its Page value. Since they are inserted in ascending order, each index
    // matches its enum value.
    pages_ = new QStackedWidget(this);
    pages_->insertWidget(emptyPage, makeEmptyState(pages_));
    pages_->insertWidget(reviewPage, makeReviewPage(pages_));
    pages_->insertWidget(tablePage, makeTablePage(pages_));
    pages_->insertWidget(loadingPage, makeLoadingState(pages_));
    layout->addWidget(pages_, 1);

    // Both are called once after connecting, so the first state shows without waiting for a
    // signal. They must run after the pages exist, because they use the labels, buttons and views
    // built above.
    connect(&model_, &CitationLibraryModel::rowsChanged, this, &CitationLibraryView::showRows);
    connect(&model_, &CitationLibraryModel::changed, this, &CitationLibraryView::showState);
    showRows();
    showState();
}

// The labels start empty, and showRows fills them for either a failed search or an empty library.
// The stretches above and below centre them vertically.
QWidget* CitationLibraryView::makeEmptyState(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("emptyState"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    emptySymbol_ = new QLabel(page);
    emptySymbol_->setAlignment(Qt::AlignCenter);
    layout->addWidget(emptySymbol_);
    emptyTitle_ = plainLabel(QString(), semibold(sheetTitleFont(font())), Tone::primary, page);
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    layout->addWidget(emptyTitle_);
    emptyMessage_ = plainLabel(QString(), calloutFont(font()), Tone::secondary, page);
    emptyMessage_->setObjectName(QStringLiteral("emptyMessage"));
    emptyMessage_->setAlignment(Qt::AlignCenter);
    layout->addWidget(emptyMessage_);
    layout->addStretch(1);
    return page;
}

QWidget* CitationLibraryView::makeLoadingState(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("loadingState"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* spinner = new ActivitySpinner(page);
    spinner->setAccessibleName(tr("Loading"));
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    auto* title = plainLabel(tr("Loading\u2026"), calloutFont(font()), Tone::secondary, page);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addStretch(1);
    return page;
}

// The count label is handed back through the reference, so each page keeps its own count label.
// The caller appends its buttons to the returned header's horizontal layout, after the count.
QWidget* CitationLibraryView::makeHeader(QWidget* parent, QLabel*& count)
{
    auto* header = new QWidget(parent);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        plainLabel(LibraryModeTexts::title(model_.mode()), sheetTitleFont(font()), Tone::primary, header));
    layout->addStretch(1);
    count = plainLabel(QString(), font(), Tone::secondary, header);
    count->setObjectName(QStringLiteral("count"));
    count->setWordWrap(false);
    layout->addWidget(count);
    return header;
}

QWidget* CitationLibraryView::makeReviewPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    QWidget* header = makeHeader(page, reviewCount_);
    // makeHeader always gives the header a QHBoxLayout, which makes this cast match.
    auto* buttons = static_cast<QHBoxLayout*>(header->layout());
    selectAll_ = headerButton(tr("Select All"), SystemSymbol::checklist, "selectAll", header);
    review_ = headerButton(tr("Review"), SystemSymbol::squareAndPencil, "review", header);
    accept_ = headerButton(tr("Accept"), SystemSymbol::checkmarkCircle, "accept", header);
    accept_->setToolTip(tr("Accept the selected documents as citations"));
    dismiss_ = headerButton(tr("Dismiss"), SystemSymbol::minusCircle, "dismiss", header);
    dismiss_->setToolTip(tr("Not citations \u2014 dismissed files never appear in the library or exports"));
    applyTone(*dismiss_, Tone::destructive);
    for (QPushButton* button : {selectAll_, review_, accept_, dismiss_})
        buttons->addWidget(button);
    connect(selectAll_, &QPushButton::clicked, &model_, &CitationLibraryModel::selectAll);
    connect(review_, &QPushButton::clicked, &model_, &CitationLibraryModel::review);
    connect(accept_, &QPushButton::clicked, &model_, &CitationLibraryModel::acceptSelected);
    connect(dismiss_, &QPushButton::clicked, &model_, &CitationLibraryModel::dismissSelected);
    layout->addWidget(header);

    reviewList_ = new QListView(page);
    reviewList_->setObjectName(QStringLiteral("reviewList"));
    reviewList_->setAccessibleName(LibraryModeTexts::title(model_.mode()));
    reviewList_->setModel(rows_);
    // The list shows only the citation column, drawn by the review-row delegate.
    reviewList_->setModelColumn(int(LibraryColumn::citation));
    reviewList_->setItemDelegate(new ReviewQueueRowDelegate(reviewList_));
    reviewList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    reviewList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row has the same height, so the list never measures rows it does not draw.
    reviewList_->setUniformItemSizes(true);
    // A user edit rewrites the model's review selection. Changes made by showSelections or by a
    // model reset are ignored, because those come from the model.
    connect(reviewList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!showingModelSelection_)
            model_.setReviewSelection(editedSelection(*reviewList_, model_.reviewSelection()));
    });
    layout->addWidget(reviewList_, 1);
    return page;
}

QWidget* CitationLibraryView::makeTablePage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    QWidget* header = makeHeader(page, tableCount_);
    auto* buttons = static_cast<QHBoxLayout*>(header->layout());
    // When the model does not offer this, addToProject_ is never created, and showState checks it
    // before use.
    if (model_.offersAddToProject()) {
        addToProject_ = menuButton(tr("Add to Project"), SystemSymbol::folderBadgePlus, "addToProject", header);
        // The menu is rebuilt each time it opens, so it lists the projects that are active at that
        // moment.
        connect(addToProject_->menu(), &QMenu::aboutToShow, this, &CitationLibraryView::fillProjectMenu);
        buttons->addWidget(addToProject_);
    }
    export_ = menuButton(tr("Export"), SystemSymbol::squareAndArrowUp, "export", header);
    export_->setAutoRaise(true);
    for (const CitationExportFormat format : CitationExportFormat::allCases()) {
        QAction* action = export_->menu()->addAction(QString::fromUtf8(format.displayName()));
        // The format is captured by value, so each action exports in its own format.
        connect(action, &QAction::triggered, this, [this, format] { model_.exportDocuments(format); });
    }
    buttons->addWidget(export_);
    layout->addWidget(header);

    table_ = new QTableView(page);
    table_->setObjectName(QStringLiteral("citationTable"));
    table_->setAccessibleName(LibraryModeTexts::title(model_.mode()));
    table_->setModel(rows_);
    table_->setItemDelegateForColumn(int(LibraryColumn::citation),
                                     new TitleAndPathDelegate(CitationLibraryTableModel::relativePathRole, table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Every row has the same height, so the view never measures rows it does not draw.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The fixed row height comes from the title-and-path delegate for the widget's font.
    table_->verticalHeader()->setDefaultSectionSize(TitleAndPathDelegate::rowHeight(font()));
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setSectionResizeMode(int(LibraryColumn::citation), QHeaderView::Stretch);
    // The indicator stays hidden until showRows finds a sort order in the model.
    table_->horizontalHeader()->setSortIndicatorShown(false);
    table_->horizontalHeader()->setSectionsClickable(true);
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const auto column = LibraryColumn(section);
        // Clicks on the source column never change the order.
        if (column == LibraryColumn::source)
            return;
        const auto current = model_.sortOrder();
        // Only a click on the column that is already sorted ascending gives descending. No order,
        // another column, or a descending order all give ascending, so repeated clicks on one
        // column alternate.
        const bool ascending = !(current && current->column == column && current->ascending);
        model_.setSortOrder(LibrarySortOrder{column, ascending});
    });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!showingModelSelection_)
            model_.setCitationSelection(editedSelection(*table_, model_.citationSelection()));
    });
    layout->addWidget(table_, 1);
    return page;
}

void CitationLibraryView::showRows()
{
    // Chooses the page from the filtered rows. An empty list shows loading while the model is
    // still preparing rows. Otherwise it shows the empty page, or the review or table page by
    // mode.
    const CitationLibraryModel::Documents& rows = model_.filteredDocuments();
    const bool empty = rows.empty();
    if (empty && model_.isPreparingRows())
        pages_->setCurrentIndex(loadingPage);
    else
        pages_->setCurrentIndex(empty ? emptyPage : model_.mode() == LibraryMode::review ? reviewPage : tablePage);
    // An empty result during a search names the search text. An empty library shows the mode's own
    // symbol, title and message. When rows exist, the empty labels are left as they were.
    if (empty && model_.isSearching()) {
        emptySymbol_->setPixmap(symbolPixmap(SystemSymbol::magnifyingglass, toneColor(Tone::secondary, palette()),
                                             kEmptySymbolSize, devicePixelRatioF()));
        emptyTitle_->setText(tr("No Results for \u201c%1\u201d").arg(model_.searchText()));
        emptyMessage_->setText(tr("Check the spelling or try a new search."));
    } else if (empty) {
        emptySymbol_->setPixmap(symbolPixmap(LibraryModeTexts::systemImage(model_.mode()),
                                             toneColor(Tone::secondary, palette()), kEmptySymbolSize,
                                             devicePixelRatioF()));
        emptyTitle_->setText(LibraryModeTexts::title(model_.mode()));
        emptyMessage_->setText(LibraryModeTexts::emptyMessage(model_.mode()));
    }
    const QString count = CitationLibraryModel::countText(int(rows.size()));
    for (QLabel* label : {reviewCount_, tableCount_})
        if (label)
            label->setText(count);
    const auto order = model_.sortOrder();
    // The table header is updated in every mode, because both pages are always built.
    table_->horizontalHeader()->setSortIndicatorShown(order.has_value());
    if (order)
        table_->horizontalHeader()->setSortIndicator(int(order->column),
                                                     order->ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CitationLibraryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The model follows the store only while the view is visible, and hideEvent turns this off
    // again.
    model_.setFollowsStore(true);
    // An alert that came while hidden.
    showAlert();
}

void CitationLibraryView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    model_.setFollowsStore(false);
}

void CitationLibraryView::showState()
{
    // Review needs exactly one selected document, while Accept and Dismiss need at least one. In
    // table mode only the optional Add to Project button depends on the model.
    if (model_.mode() == LibraryMode::review) {
        const auto selected = model_.selectedReviewDocuments();
        selectAll_->setEnabled(model_.canSelectAll());
        review_->setEnabled(selected.size() == 1);
        accept_->setEnabled(!selected.empty());
        dismiss_->setEnabled(!selected.empty());
    } else if (addToProject_) {
        addToProject_->setEnabled(model_.canAddToProject());
    }
    // Selections are synced before the editor and the alert are considered.
    showSelections();
    showEditor();
    showAlert();
}

void CitationLibraryView::showSelections()
{
    const bool review = model_.mode() == LibraryMode::review;
    // Only the view for the current mode is synced. Review mode uses the list with the review
    // selection, and other modes use the table with the citation selection.
    QAbstractItemView& view = review ? static_cast<QAbstractItemView&>(*reviewList_) : *table_;
    const QItemSelection selection = rowsOf(review ? model_.reviewSelection() : model_.citationSelection(), *rows_);
    // Returning when the selections already match avoids a needless selectionChanged round trip.
    if (selection == view.selectionModel()->selection())
        return;
    // The flag is held around the select call, so the selectionChanged handlers do not write this
    // selection back into the model.
    showingModelSelection_ = true;
    view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    showingModelSelection_ = false;
}

// Identifiers selected among rows that are not shown stay selected: the user left them so, and
// the actions only ever take the shown ones.
QSet<QUuid> CitationLibraryView::editedSelection(const QAbstractItemView& view, const QSet<QUuid>& selection) const
{
    // Marks each shown row covered by any selection range. Columns are ignored because the ranges
    // are whole rows.
    std::vector<bool> selectedRows(std::size_t(rows_->rowCount()), false);
    for (const QItemSelectionRange& range : view.selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            selectedRows[std::size_t(row)] = true;
    }
    // Starts from the model's set, so only shown rows are added or removed. For example, if the
    // model holds {A, B}, rows A and C are shown, and only C is selected, the result is {B, C}.
    QSet<QUuid> edited = selection;
    for (int row = 0; row < rows_->rowCount(); ++row) {
        const QUuid id = rows_->document(row)->id();
        if (selectedRows[std::size_t(row)])
            edited.insert(id);
        else
            edited.remove(id);
    }
    return edited;
}

void CitationLibraryView::showEditor()
{
    // Opens an editor only while the model has a document under review and no editor is already
    // open, so at most one exists at a time.
    if (!model_.reviewingDocument() || editor_)
        return;
    auto* editor = new ReviewEditorView(model_.reviewingDocument(), model_.context(), this);
    editor_ = editor;
    // On close, the pointer is cleared first so a later showEditor can open a new editor. The
    // dialog is deleted later because it is still emitting finished, and then the model is told.
    connect(editor, &QDialog::finished, this, [this, editor] {
        editor_ = nullptr;
        editor->deleteLater();
        model_.editorClosed();
    });
    // open() shows the dialog window-modal and returns at once. The rest happens in the finished
    // handler.
    editor->open();
}

void CitationLibraryView::showAlert()
{
    // An error that arrives while hidden waits until showEvent calls this again.
    if (!model_.errorMessage() || !isVisible())
        return;
    // The callback clears the model's error when the alert is dismissed.
    presentFailureAlert(alert_, *model_.errorMessage(), *this, [this] { model_.dismissError(); });
}

void CitationLibraryView::fillProjectMenu()
{
    QMenu* menu = addToProject_->menu();
    // Clearing drops the actions from the previous opening before the current projects are added.
    menu->clear();
    for (const auto& project : model_.activeProjects()) {
        QAction* action = menu->addAction(project->name());
        // The project is captured by the action, so it is dereferenced when the action is
        // triggered rather than when the menu was filled.
        connect(action, &QAction::triggered, this, [this, project] { model_.addSelectedToProject(*project); });
    }
}

} // namespace quillbrae
