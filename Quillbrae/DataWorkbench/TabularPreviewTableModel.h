#pragma once

#include "DataWorkbench/TabularPreviewTable.h"

#include <QAbstractTableModel>

namespace quillbrae {

// A preview table as rows and columns of an item view: a first column "Row" with the row numbers
// from 1, then one column per preview column. Headers name each column with its type and null
// count, and every header and cell carries the text assistive technologies read. Read only.
class TabularPreviewTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TabularPreviewTableModel(QObject* parent = nullptr);

    const TabularPreviewTable& table() const { return table_; }
    void setTable(TabularPreviewTable table);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVariant rowNumberData(int row, int role) const;
    QVariant cellData(int row, int column, int role) const;
    QVariant columnHeaderData(int column, int role) const;

    TabularPreviewTable table_;
};

} // namespace quillbrae
