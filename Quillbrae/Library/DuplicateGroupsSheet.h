#pragma once

#include "Library/DuplicateGroupsSheetModel.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QLabel;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quillbrae {

class BatchEntity;
class DocumentEntity;
class StoreChangeNotifier;
class StoreContext;
class SymbolLabel;

// The duplicate groups of one batch: one section per group with its members, a pick of the copy
// to keep and a button that dismisses the others, a button that resolves every group at once, and
// the result of the last resolve. The groups are worked out again whenever the store changes, so
// the sheet shows the documents as they stand. Only Done (or Escape) closes it.
class DuplicateGroupsSheet : public QDialog {
    Q_OBJECT

public:
    // The context and the notifier of its store must outlive the sheet.
    DuplicateGroupsSheet(std::shared_ptr<BatchEntity> batch, StoreContext& context, StoreChangeNotifier& storeChanges,
                         QWidget* parent = nullptr);

    DuplicateGroupsSheetModel& model() { return model_; }

private:
    void scheduleUpdate();
    void showGroups();
    QWidget* makeSection(const DuplicateGroupModel& group, QWidget* parent);
    QWidget* makeMemberRow(const DocumentEntity& document, QWidget* parent);
    QWidget* makeEmptyView(QWidget* parent);
    void showAlert();

    DuplicateGroupsSheetModel model_;
    QLabel* groupCount_;
    QPushButton* resolveAll_;
    SymbolLabel* summary_;
    QScrollArea* content_;
    QPointer<QMessageBox> alert_;
    bool updateScheduled_ = false;
};

} // namespace quillbrae
