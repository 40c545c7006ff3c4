#pragma once

#include "Foundation/SystemSymbol.h"
#include "Resolution/SheetStyle.h"

#include <QWidget>

class QPushButton;

namespace quillbrae {

class InventoryViewModel;
class SymbolLabel;

// The row under the header: how many documents are identified and verified online, the button
// that shows only those that need attention (and "Show All" while it does), and the notices of
// skipped files and of exact and likely duplicates, which open the duplicate groups.
class InventorySummaryBar : public QWidget {
    Q_OBJECT

public:
    explicit InventorySummaryBar(InventoryViewModel& model, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    QPushButton* makeFlatButton(const char* name);
    void showState();
    void setButtonLook(QPushButton& button, SystemSymbol symbol, Tone tone);

    InventoryViewModel& model_;
    SymbolLabel* identified_;
    SymbolLabel* verified_;
    QPushButton* needsAttention_;
    QPushButton* showAll_;
    SymbolLabel* skipped_;
    QPushButton* exactDuplicates_;
    QPushButton* likelyDuplicates_;
};

} // namespace quillbrae
