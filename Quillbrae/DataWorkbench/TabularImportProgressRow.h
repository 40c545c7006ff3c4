#pragma once

#include "DataWorkbench/TabularImportPhase.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace quillbrae {

// The phase of the import in flight: its label over a determinate bar filled to the phase's fixed
// share of the whole. Assistive technologies read "Import progress" and "50 percent, Parsing rows".
class TabularImportProgressRow final : public QWidget {
    Q_OBJECT

public:
    explicit TabularImportProgressRow(QWidget* parent = nullptr);

    void setPhase(TabularImportPhase phase);

    const QLabel& title() const { return *title_; }
    const QProgressBar& bar() const { return *bar_; }

private:
    QLabel* title_;
    QProgressBar* bar_;
};

} // namespace quillbrae
