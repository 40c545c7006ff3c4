#pragma once

#include "Workbench/CaptureBatch.h"

#include <QWidget>

#include <set>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace quillbrae {

class CaptureReferenceStore;
class CaptureRouteReviewModel;
class RoutingLedgerView;

// The screen on which the user reviews where each item of a capture batch goes: every item with
// its fingerprint, its proposal and the proposal's reason, a choice of workspace beside the
// proposal, a warning for local items that can no longer be reopened, a note on items that could
// not be read (which stay out of the routes and never hold the others back), and the confirmation
// of the batch's routes. It changes no file and hands nothing off: its only effects are on the review
// model. Main thread only.
class CaptureRouteReviewView : public QWidget {
    Q_OBJECT

public:
    // The status message's kinds, in the order the first that applies is shown.
    enum class Status { unreachable, unresolved, confirmed, changes };

    // `review` and `references` (the intake's reference store) must outlive the view.
    CaptureRouteReviewView(CaptureBatch batch, CaptureRouteReviewModel& review, const CaptureReferenceStore& references,
                           QWidget* parent = nullptr);

    const CaptureBatch& batch() const { return batch_; }
    // The local items found unreachable when the view last appeared.
    const std::set<UUID>& unreachableItemIDs() const { return unreachableItemIDs_; }
    // Loads the batch into the model (keeping the choices of the batch already loaded) and checks
    // again which local items can be reopened. Runs each time the view appears.
    void refreshReview();

    // What a screen reader reads for an item's row.
    QString rowAccessibilityLabel(const CaptureItem& item) const;
    Status status() const;
    QString statusText() const;

    // The row of an item and its workspace picker; none for an item not in the batch.
    QWidget* row(const UUID& itemID) const;
    QComboBox* picker(const UUID& itemID) const;
    // Whether "Changed from proposal" shows in an item's row.
    bool showsChangedMark(const UUID& itemID) const;
    // Whether an item's row warns that it can no longer be reopened.
    bool showsUnreachableWarning(const UUID& itemID) const;
    // Whether an item's row tells that it could not be read and stays out of the routes.
    bool showsUnreadableNote(const UUID& itemID) const;
    QPushButton* confirmButton() const { return confirmButton_; }
    RoutingLedgerView* ledger() const { return ledger_; }
    // True at accessibility text sizes: details above controls in every row.
    bool rowsStacked() const { return rowsStacked_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class ItemRow;

    QWidget* makeHeader();
    QWidget* makeConfirmationPanel();
    void refreshRows();
    void refreshStatus();
    void applyTextSize();
    ItemRow* itemRow(const UUID& itemID) const;

    CaptureBatch batch_;
    CaptureRouteReviewModel& review_;
    const CaptureReferenceStore& references_;
    std::set<UUID> unreachableItemIDs_;
    bool rowsStacked_ = false;

    RoutingLedgerView* ledger_ = nullptr;
    std::vector<ItemRow*> rows_;
    QWidget* statusArea_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
};

} // namespace quillbrae
