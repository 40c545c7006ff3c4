/*
 * Shows the inventory rows in a QTableView over an InventoryTableModel built on the list state.
 * Selection flows both ways: a user selection is written to the list state as document IDs, and a
 * change there is drawn back as row ranges, with a flag so that neither echoes the other. Across a
 * model reset the current row is restored by its document ID. Column widths shrink in proportion
 * to the table's width until the user resizes a column, header clicks on unsortable columns get
 * the model's sort indicator back, and the context menu, Return or Enter and double-click are
 * reported in terms of document IDs.
 */
#include "Library/InventoryTable.h"

#include "Library/InventoryTableModel.h"
#include "Library/InventoryViewModel.h"
#include "Library/TitleAndPathDelegate.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>

#include <algorithm>
#include <vector>

namespace quillbrae {

InventoryTable::InventoryTable(InventoryViewModel& model, QWidget* parent)
    : QTableView(parent), model_(model), tableModel_(new InventoryTableModel(model.list(), this))
{
    setObjectName(QStringLiteral("inventoryTable"));
    setAccessibleName(tr("Documents"));
    setModel(tableModel_);
    // The proposed name column draws title and path through the delegate, which reads the path
    // from relativePathRole.
    setItemDelegateForColumn(int(InventoryColumn::proposedName),
                             new TitleAndPathDelegate(InventoryTableModel::relativePathRole, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Every row has the same height, so the view never measures rows it does not draw.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height follows the font and is set again on every font change.
    verticalHeader()->setDefaultSectionSize(TitleAndPathDelegate::rowHeight(font()));

    QHeaderView* header = horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Only the proposed name stretches; the other columns keep their set widths.
    header->setSectionResizeMode(int(InventoryColumn::proposedName), QHeaderView::Stretch);
    header->setMinimumSectionSize(48);
    header->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // A title too long for its column ends in an ellipsis, never in half a word.
    header->setTextElideMode(Qt::ElideRight);
    // While the viewport has no width yet, this gives the preferred widths unchanged.
    fitColumns();
    // Once the user has set a width, it is theirs: the columns no longer follow the table's width.
    connect(header, &QHeaderView::sectionResized, this, [this](int section) {
        // Resizes made by fitColumns, and the proposed name column's own stretching, do not count
        // as the user's.
        if (!fittingColumns_ && section != int(InventoryColumn::proposedName))
            columnsSetByUser_ = true;
    });
    // No indicator at first: -1 means unsorted.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    // The Library column is not sorted by: a click on it leaves the indicator where it was.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int section) {
        if (section >= 0 && !InventoryTableModel::isSortable(InventoryColumn(section)))
            showModelSortOrder();
    });

    tableModel_->setLook(palette(), font());
    connect(tableModel_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Row indexes are invalid after a reset, so the current row is remembered by its document
        // ID.
        const QModelIndex current = currentIndex();
        currentID_ = current.isValid() ? tableModel_->document(current.row())->id() : QUuid();
    });
    connect(tableModel_, &QAbstractItemModel::modelReset, this, &InventoryTable::rowsReset);
    // The two connections together keep the view and the list state's selection in step.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &InventoryTable::takeUserSelection);
    connect(&model_.list(), &InventoryListState::selectionChanged, this, &InventoryTable::showModelSelection);
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { model_.openDoubleClickedRow(selectedIDs()); });
    showModelSelection();
}

QSet<QUuid> InventoryTable::selectedIDs() const
{
    QSet<QUuid> ids;
    for (const QModelIndex& row : selectionModel()->selectedRows())
        ids.insert(tableModel_->document(row.row())->id());
    return ids;
}

void InventoryTable::takeUserSelection()
{
    // The selection is being drawn from the model, so writing it back would only echo it.
    if (showingModelSelection_)
        return;
    model_.list().setSelection(selectedIDs());
}

void InventoryTable::showModelSelection()
{
    const QSet<QUuid>& selection = model_.list().selection();
    std::vector<int> rows;
    rows.reserve(std::size_t(selection.size()));
    for (const QUuid& id : selection) {
        const int row = tableModel_->rowOf(id);
        // An ID with no row in the table, for example a filtered-out document, is skipped.
        if (row >= 0)
            rows.push_back(row);
    }
    std::ranges::sort(rows);
    // Runs of adjacent rows become one range each, so selecting everything stays one range.
    QItemSelection shown;
    const int lastColumn = kInventoryColumnCount - 1;
    // Sorted rows {2,3,4,7} give two ranges: rows 2 to 4 and row 7, each spanning every column.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t end = i;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1)
            ++end;
        shown.select(tableModel_->index(rows[i], 0), tableModel_->index(rows[end], lastColumn));
        i = end + 1;
    }
    // An identical selection is not set again, so no extra selectionChanged is emitted.
    if (shown == selectionModel()->selection())
        return;
    showingModelSelection_ = true;
    selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
    showingModelSelection_ = false;
}

void InventoryTable::showModelSortOrder()
{
    const auto& order = model_.list().sortOrder();
    QHeaderView* header = horizontalHeader();
    // With header signals blocked, neither the handler above nor the view's own sort on
    // sortIndicatorChanged reacts to this change.
    const QSignalBlocker blocker(header);
    if (order)
        header->setSortIndicator(int(order->column), order->ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    else
        header->setSortIndicator(-1, Qt::AscendingOrder);
    // Repaints the header so the new indicator shows.
    header->viewport()->update();
}

void InventoryTable::rowsReset()
{
    // The selection is restored first; setting the current index with NoUpdate then leaves it
    // alone.
    showModelSelection();
    const int row = currentID_.isNull() ? -1 : tableModel_->rowOf(currentID_);
    // The current document is gone, or there was none, so the current index is left unset.
    if (row < 0)
        return;
    const QModelIndex current = tableModel_->index(row, 0);
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    scrollTo(current);
}

void InventoryTable::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QModelIndex current = currentIndex();
        // From the keyboard the menu opens at the centre of the current cell, or at the viewport's
        // corner without one.
        const QPoint position = current.isValid() ? visualRect(current).center() : QPoint(0, 0);
        emit menuRequested(selectedIDs(), viewport()->mapToGlobal(position));
        return;
    }
    const QModelIndex under = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    QSet<QUuid> ids;
    // Over no row the set stays empty.
    if (under.isValid()) {
        // Over a selected row the menu applies to the whole selection, otherwise to that row.
        if (selectionModel()->isRowSelected(under.row()))
            ids = selectedIDs();
        else
            ids.insert(tableModel_->document(under.row())->id());
    }
    emit menuRequested(ids, event->globalPos());
}

void InventoryTable::keyPressEvent(QKeyEvent* event)
{
    // Only unmodified Return or Enter opens, as a double-click does; any other key goes to the
    // table's usual handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        model_.openDoubleClickedRow(selectedIDs());
        return;
    }
    QTableView::keyPressEvent(event);
}

// Proportional fitting: each column asks a number of em widths, 52 ems in all, and the room left
// after kProposedNameEms is spread in proportion.
void InventoryTable::fitColumns()
{
    struct PreferredWidth {
        InventoryColumn column;
        int ems;
    };
    static constexpr PreferredWidth kPreferred[] = {
        {InventoryColumn::author, 11},   {InventoryColumn::year, 4},   {InventoryColumn::doi, 11},
        {InventoryColumn::decision, 12}, {InventoryColumn::status, 9}, {InventoryColumn::library, 5},
    };
    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    int preferred = 0;
    for (const PreferredWidth& width : kPreferred)
        preferred += width.ems * em;
    // A narrow table gives up width in every column alike, so the proposed name keeps room to read;
    // a column at its least width gives up no more, and the others make up for it.
    const int least = horizontalHeader()->minimumSectionSize();
    const int room = viewport()->width() - kProposedNameEms * em;
    std::vector<int> widths;
    for (const PreferredWidth& width : kPreferred)
        widths.push_back(width.ems * em);
    // Shrinks only when the room is short; otherwise every column keeps its preferred width.
    if (viewport()->width() > 0 && room < preferred) {
        int atLeast = 0; // the width of the columns held at their least width
        int shrinking = preferred;
        for (int pass = 0; pass < 2; ++pass) {
            // With em 10 and room 260 px, the first pass gives a share of 260/520 = 0.5, so author
            // drops to 55 px and year's 20 px is raised to the least width of 48. The second pass
            // takes those columns out and divides what is left among the rest.
            const double share = std::max(0.0, double(room - atLeast) / std::max(shrinking, 1));
            atLeast = 0;
            shrinking = 0;
            for (std::size_t index = 0; index < widths.size(); ++index) {
                const int wanted = int(kPreferred[index].ems * em * share);
                widths[index] = std::max(least, wanted);
                if (wanted <= least)
                    atLeast += least;
                else
                    shrinking += kPreferred[index].ems * em;
            }
        }
    }
    // Marks these resizes as fitting, so the sectionResized handler does not take them for the
    // user's.
    fittingColumns_ = true;
    for (std::size_t index = 0; index < widths.size(); ++index)
        horizontalHeader()->resizeSection(int(kPreferred[index].column), widths[index]);
    fittingColumns_ = false;
}

void InventoryTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Once the user has set a width, a resize no longer refits the columns.
    if (!columnsSetByUser_)
        fitColumns();
}

void InventoryTable::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // The model's colours and fonts, and the row height, follow the new palette or font.
        tableModel_->setLook(palette(), font());
        verticalHeader()->setDefaultSectionSize(TitleAndPathDelegate::rowHeight(font()));
    }
}

} // namespace quillbrae
