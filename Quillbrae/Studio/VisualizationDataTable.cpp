#include "Studio/VisualizationDataTable.h"

#include "Charts/VisualizationCellText.h"
#include "Platform/Text.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>
#include <numeric>

namespace quillbrae {

namespace {

constexpr int kMaximumHeight = 220;
constexpr int kColumnSpacing = 16;

QString shownText(const TabularValue& cell)
{
    return QString::fromStdString(cellText(cell));
}

} // namespace

VisualizationDataTable::VisualizationDataTable(QObject* parent)
    : QAbstractTableModel(parent), dataset_(std::make_shared<const TabularDataset>())
{
}

void VisualizationDataTable::setDataset(std::shared_ptr<const TabularDataset> dataset)
{
    beginResetModel();
    dataset_ = std::move(dataset);
    if (sortColumn_ && *sortColumn_ >= static_cast<int>(dataset_->columns().size())) {
        sortColumn_.reset();
        ascending_ = true;
    }
    sortRows();
    endResetModel();
}

void VisualizationDataTable::resetSort()
{
    beginResetModel();
    sortColumn_.reset();
    ascending_ = true;
    sortRows();
    endResetModel();
}

void VisualizationDataTable::toggleSort(int column)
{
    if (column < 0 || column >= static_cast<int>(dataset_->columns().size()))
        return;
    beginResetModel();
    if (sortColumn_ == column) {
        ascending_ = !ascending_;
    } else {
        sortColumn_ = column;
        ascending_ = true;
    }
    sortRows();
    endResetModel();
}

std::vector<TabularRow> VisualizationDataTable::sortedRows() const
{
    std::vector<TabularRow> rows;
    rows.reserve(order_.size());
    for (const std::size_t row : order_)
        rows.push_back(dataset_->rows()[row]);
    return rows;
}

bool VisualizationDataTable::precedes(const TabularRow& a, const TabularRow& b, int column) const
{
    const auto index = static_cast<std::size_t>(column);
    const std::weak_ordering order = compareLocalizedStandard(cellText(a[index]), cellText(b[index]));
    return ascending_ ? order < 0 : order > 0;
}

void VisualizationDataTable::sortRows()
{
    const std::vector<TabularRow>& rows = dataset_->rows();
    order_.resize(rows.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    if (!sortColumn_)
        return;
    const auto column = static_cast<std::size_t>(*sortColumn_);
    // The same order as precedes(), with each text made once rather than at every comparison.
    std::vector<std::string> texts;
    texts.reserve(rows.size());
    for (const TabularRow& row : rows)
        texts.push_back(cellText(row[column]));
    std::ranges::stable_sort(order_, [&](std::size_t a, std::size_t b) {
        const std::weak_ordering order = compareLocalizedStandard(texts[a], texts[b]);
        return ascending_ ? order < 0 : order > 0;
    });
}

int VisualizationDataTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int VisualizationDataTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(dataset_->columns().size());
}

QVariant VisualizationDataTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const auto column = static_cast<std::size_t>(index.column());
    const QString text = shownText(dataset_->rows()[order_[static_cast<std::size_t>(index.row())]][column]);
    if (role == Qt::DisplayRole)
        return text;
    return tr("%1, %2").arg(QString::fromStdString(dataset_->columns()[column].name), text);
}

QVariant VisualizationDataTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(dataset_->columns().size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString name = QString::fromStdString(dataset_->columns()[static_cast<std::size_t>(section)].name);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return name;
    case Qt::AccessibleDescriptionRole:
        return tr("Sort table by %1").arg(name);
    default:
        return {};
    }
}

VisualizationDataTableView::VisualizationDataTableView(VisualizationDataTable& table, QWidget* parent)
    : QTableView(parent), table_(table)
{
    setModel(&table);
    setAccessibleName(tr("Sortable visualization data table"));
    setMaximumHeight(kMaximumHeight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    verticalHeader()->hide();
    // Every row is as high as the first: rows are never measured one by one, so a large table
    // opens at once.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(fontMetrics().averageCharWidth() * 4 + kColumnSpacing);
    header->setStretchLastSection(true);
    connect(header, &QHeaderView::sectionClicked, &table_, &VisualizationDataTable::toggleSort);
    // Columns as wide as what shows of them, measured on the rows in view only.
    connect(&table_, &QAbstractItemModel::modelReset, this, [this] {
        resizeColumnsToContents();
        // The last column stretches over what is left.
        for (int column = 0; column + 1 < table_.columnCount(); ++column)
            setColumnWidth(column, columnWidth(column) + kColumnSpacing);
    });
}

void VisualizationDataTableView::keyPressEvent(QKeyEvent* event)
{
    const bool activation = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (activation && event->modifiers().testFlag(Qt::ControlModifier) && currentIndex().isValid()) {
        table_.toggleSort(currentIndex().column());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace quillbrae
