#pragma once

#include "Workbench/CaptureBatch.h"

#include <QWidget>

class QBoxLayout;

namespace quillbrae {

class CustodyTicketView;
class DropShelfStore;
class RoutingLedgerView;

// A read-only prototype that shows one capture batch in the drop shelf's two presentations side
// by side, the routing ledger (A) and the custody ticket (B), for comparison. It shows the store's
// batch and follows it as captures come and go; while the store holds none, the fixed sample
// batch. At accessibility text sizes the two cards stack. Nothing in it changes the store or a file.
class DropShelfDesignLabView : public QWidget {
    Q_OBJECT

public:
    // The store must outlive the view.
    explicit DropShelfDesignLabView(DropShelfStore& store, QWidget* parent = nullptr);

    // The store's batch, or the sample while it holds none.
    const CaptureBatch& displayedBatch() const;
    RoutingLedgerView* ledger() const { return ledger_; }
    CustodyTicketView* ticket() const { return ticket_; }
    // Whether card B stands beside card A (false: below it).
    bool cardsSideBySide() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showDisplayedBatch();
    void applyTextSize();
    QWidget* variantCard(const QString& title, const QString& subtitle, QWidget* content);

    DropShelfStore& store_;
    QBoxLayout* cards_ = nullptr;
    RoutingLedgerView* ledger_ = nullptr;
    CustodyTicketView* ticket_ = nullptr;
};

} // namespace quillbrae
