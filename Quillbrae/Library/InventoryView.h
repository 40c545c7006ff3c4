#pragma once

#include "Library/InventoryViewModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QLineEdit;
class QMessageBox;
class QStackedWidget;

namespace quillbrae {

class InventoryHeaderBar;
class InventorySelectionBar;
class InventorySummaryBar;
class InventoryTable;
class SymbolLabel;

// The screen of one batch: from top to bottom the header, the summary filter bar with the search
// field, the note about the on-device model, the result line, the selection bar and the table of
// documents (or, for a search that matches nothing, a placeholder that says so, and while a large
// batch is read, a busy indicator). It presents the
// citation editor, the resolve sheet and the sheets its host provides, window-modally, and one
// alert, "Couldn’t Complete", for every failure. The logic lives in its InventoryViewModel; the
// widgets only show it and pass the user's actions on.
class InventoryView : public QWidget {
    Q_OBJECT

public:
    // `onOpenReviewQueue` asks the host window to show its review queue.
    InventoryView(std::shared_ptr<BatchEntity> batch, std::function<void()> onOpenReviewQueue,
                  InventoryEnvironment environment, QWidget* parent = nullptr);

    InventoryViewModel& model() const { return *model_; }
    // Shows another batch in this screen (see InventoryViewModel::setBatch).
    void setBatch(std::shared_ptr<BatchEntity> batch);

private:
    void setUpSearchField();
    QWidget* makeNote();
    QWidget* makeNoResults();
    QWidget* makeLoading();
    void showMenu(const QSet<QUuid>& ids, const QPoint& globalPosition);
    void showState();
    void showAlert();
    void showSheets();
    using SheetClosed = void (InventoryViewModel::*)();
    void present(QPointer<QDialog>& slot, bool wanted, const std::function<QDialog*()>& make, SheetClosed closed);

    InventoryViewModel* model_;
    InventoryHeaderBar* header_;
    InventorySummaryBar* summaryBar_;
    QLineEdit* search_;
    QWidget* note_;
    SymbolLabel* summary_;
    InventorySelectionBar* selectionBar_;
    InventoryTable* table_;
    QLabel* noResultsTitle_ = nullptr;
    QWidget* noResults_;
    QLabel* loadingText_ = nullptr;
    QWidget* loading_;
    QStackedWidget* documentArea_;

    QPointer<QMessageBox> alert_;
    QPointer<QDialog> editor_;
    QPointer<QDialog> renameSheet_;
    QPointer<QDialog> duplicatesSheet_;
    QPointer<QDialog> resolveSheet_;
    QPointer<QDialog> consolidateSheet_;
};

} // namespace quillbrae
