#pragma once

#include "DataWorkbench/TabularPreviewTable.h"

#include <QTableView>

namespace quillbrae {

class TabularPreviewTableModel;

// The preview table of an import under review: a read-only grid of plain text that scrolls both
// ways, reached and walked with the keyboard (Tab enters and leaves it, the arrow keys move between
// cells, the copy shortcut copies the current cell's text). Its accessible name is the table's
// spoken summary.
class TabularPreviewTableView final : public QTableView {
    Q_OBJECT

public:
    explicit TabularPreviewTableView(QWidget* parent = nullptr);

    void setTable(TabularPreviewTable table);
    const TabularPreviewTableModel& previewModel() const { return *model_; }

private:
    TabularPreviewTableModel* model_;
};

} // namespace quillbrae
