#pragma once

#include <QTableView>

#include <set>

namespace quillbrae {

class WorkbenchButtonDelegate;

// A list of the workbench shown by rows of a model, as compact as the section it stands in: no
// grid and no row numbers, one row current at a time, as tall as its rows up to a number of them
// (then it scrolls). Columns marked as buttons are drawn as push buttons; pressing one, with the
// mouse, Space or Return, is told through buttonPressed. Every row is reached with the arrow keys.
class WorkbenchListView final : public QTableView {
    Q_OBJECT

public:
    explicit WorkbenchListView(int maximumVisibleRows, QWidget* parent = nullptr);

    // The model's columns drawn as buttons.
    void setButtonColumns(std::set<int> columns);

    // Where the cell of the row and column is, in the viewport: for a click in a test or a menu.
    QPoint cellCentre(int row, int column) const;

    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void buttonPressed(const QModelIndex& index);

private:
    void fitHeight();

    int maximumVisibleRows_;
    std::set<int> buttonColumns_;
    WorkbenchButtonDelegate* buttons_;
};

} // namespace quillbrae
