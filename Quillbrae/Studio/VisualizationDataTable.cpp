#include "Studio/VisualizationDataTable.h"

#include "Charts/VisualizationCellText.h"
#include "Platform/Text.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <future>
#include <memory_resource>
#include <numeric>
#include <string_view>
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

// Below this many texts, collating on one thread is quicker than starting others.
constexpr std::size_t kTextsCollatedOnOneThread = 8192;

// A column's texts without repeats, each with the rows that show it. A text cell is read where the
// column keeps it; the texts of other cells are made once and kept here.
struct DistinctTexts {
    std::vector<std::string_view> texts;
    std::vector<std::uint32_t> textOfRow;
    std::deque<std::string> made;

    DistinctTexts(const TabularColumnCells& cells, std::size_t rowCount) : textOfRow(rowCount)
    {
        // Its entries live as long as the loop, so they are taken from one growing block.
        std::pmr::monotonic_buffer_resource entries;
        std::pmr::unordered_map<std::string_view, std::uint32_t> index(&entries);
        index.reserve(rowCount);
        for (std::size_t row = 0; row < rowCount; ++row) {
            const bool isText = cells.kind(row) == TabularValue::Kind::string;
            std::string shown = isText ? std::string() : cellText(cells, row);
            std::string_view text = isText ? cells.stringValue(row) : std::string_view(shown);
            if (const auto found = index.find(text); found != index.end()) {
                textOfRow[row] = found->second;
                continue;
            }
            if (!isText)
                text = made.emplace_back(std::move(shown));
            const auto number = static_cast<std::uint32_t>(texts.size());
            index.emplace(text, number);
            texts.push_back(text);
            textOfRow[row] = number;
        }
    }
};

// The collation keys of texts, back to back in one buffer.
struct SortKeys {
    std::string bytes;
    std::vector<std::size_t> ends; // where each text's key ends in `bytes`

    // The keys of texts[first, last).
    SortKeys(const std::vector<std::string_view>& texts, std::size_t first, std::size_t last)
    {
        ends.reserve(last - first);
        for (std::size_t index = first; index < last; ++index) {
            bytes += localizedStandardSortKey(texts[index]);
            ends.push_back(bytes.size());
        }
    }
};

// The collation key of each text, in order, viewed in `parts`. A long column's keys are made on
// several threads, as each costs a collation and they do not depend on each other.
std::vector<std::string_view> sortKeysOf(const std::vector<std::string_view>& texts, std::vector<SortKeys>& parts)
{
    const std::size_t threadCount =
        std::clamp<std::size_t>(texts.size() / kTextsCollatedOnOneThread, 1,
                                static_cast<std::size_t>(std::max(1, QThread::idealThreadCount())));
    const auto bound = [&](std::size_t part) { return texts.size() * part / threadCount; };
    std::vector<std::future<SortKeys>> others;
    for (std::size_t part = 1; part < threadCount; ++part)
        others.push_back(std::async(std::launch::async, [&texts, first = bound(part), last = bound(part + 1)] {
            return SortKeys(texts, first, last);
        }));
    parts.emplace_back(texts, 0, bound(1));
    for (std::future<SortKeys>& other : others)
        parts.push_back(other.get());
    std::vector<std::string_view> keys;
    keys.reserve(texts.size());
    for (const SortKeys& part : parts) {
        std::size_t begin = 0;
        for (const std::size_t end : part.ends) {
            keys.push_back(std::string_view(part.bytes).substr(begin, end - begin));
            begin = end;
        }
    }
    return keys;
}

// The place of each key among the keys, equal places for equal keys. Keys of one column tend to
// share a long beginning, so that is skipped, and the next eight bytes compared as one number
// before the rest.
std::vector<std::uint32_t> keyRanks(const std::vector<std::string_view>& keys)
{
    std::size_t shared = keys.empty() ? 0 : keys.front().size();
    for (const std::string_view key : keys) {
        shared = std::min(shared, key.size());
        while (shared > 0 && key.substr(0, shared) != keys.front().substr(0, shared))
            --shared;
    }
    struct Entry {
        std::uint64_t head; // bytes [shared, shared + 8) of the key, big-endian, zeros past its end
        std::string_view rest; // the bytes after those
        std::uint32_t key;

        bool operator<(const Entry& other) const { return head != other.head ? head < other.head : rest < other.rest; }
        bool operator==(const Entry& other) const { return head == other.head && rest == other.rest; }
    };
    std::vector<Entry> entries(keys.size());
    for (std::size_t index = 0; index < keys.size(); ++index) {
        const std::string_view tail = keys[index].substr(shared);
        std::uint64_t head = 0;
        for (std::size_t byte = 0; byte < 8; ++byte)
            head = head << 8 | (byte < tail.size() ? static_cast<unsigned char>(tail[byte]) : 0U);
        entries[index] = {head, tail.substr(std::min<std::size_t>(8, tail.size())), static_cast<std::uint32_t>(index)};
    }
    std::sort(entries.begin(), entries.end());
    std::vector<std::uint32_t> ranks(keys.size());
    std::uint32_t rank = 0;
    for (std::size_t position = 0; position < entries.size(); ++position) {
        if (position > 0 && !(entries[position - 1] == entries[position]))
            ++rank;
        ranks[entries[position].key] = rank;
    }
    return ranks;
}

// The place of each row's cell in the column's order: equal places for cells that compare equal.
// Numbers are ranked by value; texts are collated once per distinct text, whatever the number of
// rows that show it.
std::vector<std::uint32_t> rowRanks(const TabularDataset& dataset, std::size_t column)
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

    const DistinctTexts distinct(cells, rowCount);
    std::vector<SortKeys> keyParts;
    const std::vector<std::uint32_t> textRanks = keyRanks(sortKeysOf(distinct.texts, keyParts));
    for (std::size_t row = 0; row < rowCount; ++row)
        ranks[row] = textRanks[distinct.textOfRow[row]];
    return ranks;
}

} // namespace

VisualizationDataTable::VisualizationDataTable(QObject* parent)
    : QAbstractTableModel(parent), dataset_(std::make_shared<const TabularDataset>())
{
}

VisualizationDataTable::ColumnRanks VisualizationDataTable::ranksOf(const TabularDataset& dataset, int column)
{
    return {column, rowRanks(dataset, static_cast<std::size_t>(column))};
}

void VisualizationDataTable::setDataset(std::shared_ptr<const TabularDataset> dataset,
                                        std::optional<ColumnRanks> sortColumnRanks)
{
    beginResetModel();
    dataset_ = std::move(dataset);
    columnRanks_.assign(dataset_->columns().size(), std::nullopt);
    if (sortColumn_ && *sortColumn_ >= static_cast<int>(dataset_->columns().size())) {
        sortColumn_.reset();
        ascending_ = true;
    }
    if (sortColumnRanks && sortColumnRanks->column == sortColumn_
        && sortColumnRanks->ranks.size() == dataset_->rowCount())
        columnRanks_[static_cast<std::size_t>(*sortColumn_)] = std::move(sortColumnRanks->ranks);
    sortRows();
    endResetModel();
}

void VisualizationDataTable::showUnsorted(std::shared_ptr<const TabularDataset> dataset)
{
    beginResetModel();
    dataset_ = std::move(dataset);
    columnRanks_.assign(dataset_->columns().size(), std::nullopt);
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
    if (!sortColumn_) {
        std::iota(order_.begin(), order_.end(), std::size_t{0});
        return;
    }
    // The order of precedes(), by rank: the rows counted per rank, then placed rank by rank in
    // dataset order, so rows of one rank keep that order in either direction.
    const auto column = static_cast<std::size_t>(*sortColumn_);
    if (!columnRanks_[column])
        columnRanks_[column] = rowRanks(*dataset_, column);
    const std::vector<std::uint32_t>& ranks = *columnRanks_[column];
    const std::size_t rankCount = ranks.empty() ? 0 : std::size_t{*std::ranges::max_element(ranks)} + 1;
    const auto place = [&](std::uint32_t rank) { return ascending_ ? rank : rankCount - 1 - rank; };
    std::vector<std::size_t> next(rankCount + 1, 0);
    for (const std::uint32_t rank : ranks)
        ++next[place(rank) + 1];
    std::partial_sum(next.begin(), next.end(), next.begin());
    for (std::size_t row = 0; row < ranks.size(); ++row)
        order_[next[place(ranks[row])]++] = row;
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
