#pragma once

#include <QSet>
#include <QTableView>
#include <QUuid>

namespace quillbrae {

class InventoryTableModel;
class InventoryViewModel;

// The inventory's table: many rows selected at once, sorted by a click on a column's header, a
// context menu over the rows it applies to, and the primary action (a double click, or Return)
// over the selected rows. Its selection follows the screen's model both ways: what the user
// selects becomes the model's selection, and the model's selection is shown again whenever the
// rows change.
class InventoryTable : public QTableView {
    Q_OBJECT

public:
    InventoryTable(InventoryViewModel& model, QWidget* parent = nullptr);

    InventoryTableModel& tableModel() const { return *tableModel_; }

signals:
    // The context menu is asked for over these rows (empty: over no row) at a global position.
    void menuRequested(const QSet<QUuid>& ids, const QPoint& globalPosition);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSet<QUuid> selectedIDs() const;
    void showModelSelection();
    void takeUserSelection();
    void showModelSortOrder();
    void rowsReset();
    // Gives the columns beside the proposed name their widths for the table's width.
    void fitColumns();

    // The proposed name's least width, in widths of "M", before the other columns give up theirs.
    static constexpr int kProposedNameEms = 18;

    InventoryViewModel& model_;
    InventoryTableModel* tableModel_;
    // Set while the table shows the model's selection, so that it is not taken back as the user's.
    bool showingModelSelection_ = false;
    QUuid currentID_;
    bool fittingColumns_ = false;
    bool columnsSetByUser_ = false;
};

} // namespace quillbrae
