#pragma once

#include "Tabular/TabularDataset.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quillbrae {

// The rows behind the studio's preview, as a table the user may sort by any column. Sorting changes
// the display order only, never the dataset, the chart or its specification. Cells read as
// cellText() gives them; their accessible text names the column ("year, 2024"), and each header's
// accessible description says what activating it does ("Sort table by year").
//
// A column of numbers is ordered by value, its missing values after the numbers as their word
// "Missing" sorts after digits. Other columns are ordered by their shown texts in the order of names
// in file lists: runs of digits by their value (9 before 10), "No" before "Yes", and "Missing" among
// the other texts. Rows that compare equal keep their dataset order in both directions. Sorting
// makes one key per distinct text of a column, once for the rows shown, and compares keys, never texts.
// Main thread only, but for ranksOf().
class VisualizationDataTable final : public QAbstractTableModel {
    Q_OBJECT

public:
    // Where each row's cell of one column stands in the column's ascending order, equal places for
    // cells that compare equal: what sorting by the column costs, as a text column's distinct texts
    // are collated here.
    struct ColumnRanks {
        int column = 0;
        std::vector<std::uint32_t> ranks;
    };

    explicit VisualizationDataTable(QObject* parent = nullptr);

    // The ranks of the rows by a column they have, made on the calling thread and, for a long text
    // column, on several others. Any thread: made off the main thread, they spare the window the
    // wait when rows that are sorted by that column are shown.
    static ColumnRanks ranksOf(const TabularDataset& dataset, int column);

    // Shows other rows, keeping the sort column and direction: the same index then sorts whatever
    // column stands there. An index the new rows do not have is cleared, back to dataset order.
    // Ranks given of these rows by the sort column order them without collating; ranks by any other
    // column are left unused.
    void setDataset(std::shared_ptr<const TabularDataset> dataset,
                    std::optional<ColumnRanks> sortColumnRanks = std::nullopt);
    // Shows other rows as the table starts: in dataset order, ascending selected.
    void showUnsorted(std::shared_ptr<const TabularDataset> dataset);

    const TabularDataset& dataset() const { return *dataset_; }
    // The column the rows are sorted by, from 0; none for dataset order.
    std::optional<int> sortColumn() const { return sortColumn_; }
    bool ascending() const { return ascending_; }

    // A header's action: sorts by the column ascending, or flips the direction when the rows are
    // sorted by it already. There is no way back to dataset order.
    void toggleSort(int column);

    // The dataset's rows in display order.
    std::vector<TabularRow> sortedRows() const;
    // Whether row `a` is shown before row `b` when sorting by the column in the chosen direction.
    bool precedes(const TabularRow& a, const TabularRow& b, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // Puts the rows in display order.
    void sortRows();

    std::shared_ptr<const TabularDataset> dataset_;
    std::optional<int> sortColumn_;
    bool ascending_ = true;
    std::vector<std::size_t> order_; // dataset row of each display row
    // Each column's ranks (ranksOf), made when the rows are first sorted by it: another click on
    // the column, or a click back on it, orders the rows without collating a text.
    std::vector<std::optional<std::vector<std::uint32_t>>> columnRanks_;
};

// The table's view in the preview: at most 220 points high, scrolling both ways. Activating a
// column's header sorts by it; from the keyboard, Ctrl+Return sorts by the current cell's column.
class VisualizationDataTableView final : public QTableView {
    Q_OBJECT

public:
    explicit VisualizationDataTableView(VisualizationDataTable& table, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    VisualizationDataTable& table_;
};

} // namespace quillbrae
