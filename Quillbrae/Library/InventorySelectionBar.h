#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace quillbrae {

class InventoryViewModel;

// The row over the table: the decisions on the selected documents (Accept, Dismiss, Reinstate,
// Review…), "Accept All Verified", the number of results of a search, and the selection count
// with "Deselect", or "Select All" while nothing is selected. Its controls are a size smaller
// than the header's.
class InventorySelectionBar : public QWidget {
    Q_OBJECT

public:
    explicit InventorySelectionBar(InventoryViewModel& model, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    QPushButton* makeButton(const char* name, const QString& text, const QString& help);
    void showIcons();
    void showState();

    InventoryViewModel& model_;
    QPushButton* accept_;
    QPushButton* dismiss_;
    QPushButton* reinstate_;
    QPushButton* review_;
    QPushButton* acceptAllVerified_;
    QLabel* resultCount_;
    QLabel* selectedCount_;
    QPushButton* deselect_;
    QPushButton* selectAll_;
};

} // namespace quillbrae
