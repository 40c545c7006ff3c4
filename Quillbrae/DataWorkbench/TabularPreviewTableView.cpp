#include "DataWorkbench/TabularPreviewTableView.h"

#include "DataWorkbench/TabularPreviewTableModel.h"

#include <QHeaderView>

#include <algorithm>

namespace quillbrae {
namespace {

constexpr int kMinimumColumnWidth = 120;
constexpr int kMinimumHeight = 180;
constexpr int kMaximumHeight = 380;

} // namespace

TabularPreviewTableView::TabularPreviewTableView(QWidget* parent)
    : QTableView(parent), model_(new TabularPreviewTableModel(this))
{
    setModel(model_);
    setObjectName(QStringLiteral("tabular-import-preview-table"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab moves on to the next control instead of through every cell.
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::StrongFocus);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMinimumHeight(kMinimumHeight);
    setMaximumHeight(kMaximumHeight);
    verticalHeader()->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAccessibleName(model_->table().accessibilitySummary());
}

void TabularPreviewTableView::setTable(TabularPreviewTable table)
{
    model_->setTable(std::move(table));
    setAccessibleName(model_->table().accessibilitySummary());
    resizeColumnsToContents();
    // The row numbers take what they need; every column of values at least the minimum.
    for (int column = 1; column < model_->columnCount(); ++column)
        setColumnWidth(column, std::max(columnWidth(column), kMinimumColumnWidth));
}

} // namespace quillbrae
