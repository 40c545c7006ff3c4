#include "Studio/VisualizationDataTable.h"

#include "Charts/VisualizationCellText.h"
#include "Platform/Text.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace quillbrae {

namespace {

constexpr int kMaximumHeight = 220;
constexpr int kColumnSpacing = 16;

bool isNumeric(TabularType type)
{
    return type == TabularType::integer || type == TabularType::double_;
}

// A number of a numeric column; integers convert exactly, as a long double holds 64 bits.
long double numberOf(const TabularValue& cell)
{
    return cell.kind() == TabularValue::Kind::integer ? static_cast<long double>(cell.integerValue())
                                                      : static_cast<long double>(cell.doubleValue());
}

// Numbers by value, a missing value after every number.
std::weak_ordering compareNumbers(const TabularValue& a, const TabularValue& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? std::weak_ordering::equivalent
                                        : (a.isNull() ? std::weak_ordering::greater : std::weak_ordering::less);
    const long double left = numberOf(a);
    const long double right = numberOf(b);
    return left < right ? std::weak_ordering::less
                        : (right < left ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

// The place of each row's cell in the column's order: equal places for cells that compare equal.
// Numbers are ranked by value; texts are collated once per distinct text, whatever the number of
// rows that show it.
std::vector<std::uint32_t> ranksOf(const TabularDataset& dataset, std::size_t column)
{
    const TabularColumnCells& cells = dataset.cells(column);
    const std::size_t rowCount = dataset.rowCount();
    std::vector<std::uint32_t> ranks(rowCount);
    if (isNumeric(dataset.columns()[column].type)) {
        std::vector<std::pair<bool, long double>> keys(rowCount);
        for (std::size_t row = 0; row < rowCount; ++row) {
            const TabularValue::Kind kind = cells.kind(row);
            keys[row] = {kind == TabularValue::Kind::null,
                         kind == TabularValue::Kind::integer       ? static_cast<long double>(cells.integerValue(row))
                             : kind == TabularValue::Kind::double_ ? static_cast<long double>(cells.doubleValue(row))
                                                                   : 0.0L};
        }
        std::vector<std::uint32_t> byKey(rowCount);
        std::iota(byKey.begin(), byKey.end(), std::uint32_t{0});
        std::ranges::sort(byKey, [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        std::uint32_t rank = 0;
        for (std::size_t position = 0; position < byKey.size(); ++position) {
            if (position > 0 && keys[byKey[position - 1]] < keys[byKey[position]])
                ++rank;
            ranks[byKey[position]] = rank;
        }
        return ranks;
    }

    // The texts without repeats, each with the rows that show it.
    std::unordered_map<std::string, std::uint32_t> textIndex;
    std::vector<std::string> texts;
    std::vector<std::uint32_t> textOfRow(rowCount);
    for (std::size_t row = 0; row < rowCount; ++row) {
        const auto [found, isNew] =
            textIndex.try_emplace(cellText(cells, row), static_cast<std::uint32_t>(texts.size()));
        if (isNew)
            texts.push_back(found->first);
        textOfRow[row] = found->second;
    }
    std::vector<std::string> keys;
    keys.reserve(texts.size());
    for (const std::string& text : texts)
        keys.push_back(localizedStandardSortKey(text));
    std::vector<std::uint32_t> byKey(texts.size());
    std::iota(byKey.begin(), byKey.end(), std::uint32_t{0});
    std::ranges::sort(byKey, [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    std::vector<std::uint32_t> textRanks(texts.size());
    std::uint32_t rank = 0;
    for (std::size_t position = 0; position < byKey.size(); ++position) {
        if (position > 0 && keys[byKey[position - 1]] < keys[byKey[position]])
            ++rank;
        textRanks[byKey[position]] = rank;
    }
    for (std::size_t row = 0; row < rowCount; ++row)
        ranks[row] = textRanks[textOfRow[row]];
    return ranks;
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

void VisualizationDataTable::showUnsorted(std::shared_ptr<const TabularDataset> dataset)
{
    beginResetModel();
    dataset_ = std::move(dataset);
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
    for (const std::size_t row : order_) {
        TabularRow cells;
        for (std::size_t column = 0; column < dataset_->columns().size(); ++column)
            cells.push_back(dataset_->value(row, column));
        rows.push_back(std::move(cells));
    }
    return rows;
}

bool VisualizationDataTable::precedes(const TabularRow& a, const TabularRow& b, int column) const
{
    const auto index = static_cast<std::size_t>(column);
    const std::weak_ordering order = isNumeric(dataset_->columns().at(index).type)
        ? compareNumbers(a[index], b[index])
        : compareLocalizedStandard(cellText(a[index]), cellText(b[index]));
    return ascending_ ? order < 0 : order > 0;
}

void VisualizationDataTable::sortRows()
{
    order_.resize(dataset_->rowCount());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    if (!sortColumn_)
        return;
    // The order of precedes(), compared by rank.
    const std::vector<std::uint32_t> ranks = ranksOf(*dataset_, static_cast<std::size_t>(*sortColumn_));
    if (ascending_)
        std::ranges::stable_sort(order_, [&ranks](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });
    else
        std::ranges::stable_sort(order_, [&ranks](std::size_t a, std::size_t b) { return ranks[a] > ranks[b]; });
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
    const QString text =
        QString::fromStdString(cellText(dataset_->cells(column), order_[static_cast<std::size_t>(index.row())]));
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
    header->setResizeContentsPrecision(0); // the rows in view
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
