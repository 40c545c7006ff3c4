/*
 * A table view set up as a compact single-selection list whose height follows the model's row
 * count up to maximumVisibleRows_, after which it scrolls. One button delegate is shared by every
 * column passed to setButtonColumns, and both its pressed signal and the activation of an enabled
 * cell in those columns are forwarded as buttonPressed. setModel ties the model's reset, layout
 * and row changes to fitHeight, which fixes the widget's height, and the size hints report that
 * height so layouts keep it.
 */
#include "DataWorkbench/WorkbenchListView.h"

#include "DataWorkbench/WorkbenchButtonDelegate.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace quillbrae {

WorkbenchListView::WorkbenchListView(int maximumVisibleRows, QWidget* parent)
    : QTableView(parent), maximumVisibleRows_(maximumVisibleRows), buttons_(new WorkbenchButtonDelegate(this))
{
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Every row as tall as a button, without measuring each row's contents.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The delegate is asked with an empty index, so every row gets the height of a plain button.
    verticalHeader()->setDefaultSectionSize(buttons_->sizeHint(option, {}).height());
    horizontalHeader()->setHighlightSections(false);
    // A column sized to its contents measures the rows in sight, not every row of a long list.
    horizontalHeader()->setResizeContentsPrecision(maximumVisibleRows_);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Contents never resize the view: its height comes only from fitHeight.
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(buttons_, &WorkbenchButtonDelegate::pressed, this, &WorkbenchListView::buttonPressed);
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        // Disabled button cells are ignored, so keyboard activation cannot press a button the
        // delegate shows as disabled.
        if (buttonColumns_.contains(index.column()) && index.flags().testFlag(Qt::ItemIsEnabled))
            emit buttonPressed(index);
    });
}

void WorkbenchListView::setButtonColumns(std::set<int> columns)
{
    // Old columns go back to the view's default delegate first, so a column dropped from the set
    // stops drawing as a button.
    for (const int column : buttonColumns_)
        setItemDelegateForColumn(column, nullptr);
    buttonColumns_ = std::move(columns);
    for (const int column : buttonColumns_)
        setItemDelegateForColumn(column, buttons_);
}

QPoint WorkbenchListView::cellCentre(int row, int column) const
{
    // An index outside the model gives an empty rectangle, and its centre is not inside any cell.
    return visualRect(model()->index(row, column)).center();
}

void WorkbenchListView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // Any change in the number of rows recomputes the height.
    connect(model, &QAbstractItemModel::modelReset, this, &WorkbenchListView::fitHeight);
    connect(model, &QAbstractItemModel::layoutChanged, this, &WorkbenchListView::fitHeight);
    connect(model, &QAbstractItemModel::rowsInserted, this, &WorkbenchListView::fitHeight);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &WorkbenchListView::fitHeight);
    fitHeight();
}

// As tall as the rows shown, up to the maximum; beyond it the view scrolls.
void WorkbenchListView::fitHeight()
{
    // At least one row of space is kept for an empty or absent model: with a maximum of 5, 0 rows
    // give 1, 3 give 3 and 12 give 5.
    const int rows = std::clamp(model() ? model()->rowCount() : 0, 1, maximumVisibleRows_);
    // Room for the horizontal scroll bar is always counted, e.g. header 24 + 3 rows × 28 + frame 2
    // × 1 + bar 12 = 122.
    const int height = horizontalHeader()->sizeHint().height() + rows * verticalHeader()->defaultSectionSize()
        + 2 * frameWidth() + horizontalScrollBar()->sizeHint().height();
    setFixedHeight(height);
    updateGeometry();
}

QSize WorkbenchListView::sizeHint() const
{
    // The width comes from the table and the height from the one fitHeight fixed.
    return {QTableView::sizeHint().width(), height()};
}

QSize WorkbenchListView::minimumSizeHint() const
{
    return {QTableView::minimumSizeHint().width(), height()};
}

} // namespace quillbrae
