/*
 * Builds the progress row once, then keeps its label, bar value and accessible description in step
 * with one import phase per call to setPhase.
 */
#include "DataWorkbench/TabularImportProgressRow.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace quillbrae {

TabularImportProgressRow::TabularImportProgressRow(QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), bar_(new QProgressBar(this))
{
    title_->setTextFormat(Qt::PlainText);
    // A 0 to 100 range lets the value be the phase's share as a whole percent.
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    bar_->setAccessibleName(tr("Import progress"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(title_);
    layout->addWidget(bar_);
    // A new row shows the first phase rather than an empty label.
    setPhase(TabularImportPhase::authorizing);
}

void TabularImportProgressRow::setPhase(TabularImportPhase phase)
{
    const QString label = tabularImportPhaseLabel(phase);
    // Rounds to the nearest percent, so a share of 0.1 gives 10 even if the product lands just off
    // 10.
    const int percent = static_cast<int>(std::lround(tabularImportPhaseFraction(phase) * 100));
    title_->setText(label);
    bar_->setValue(percent);
    bar_->setAccessibleDescription(tr("%1 percent, %2").arg(QString::number(percent), label));
}

} // namespace quillbrae
