/*
 * Lays out the review box and forwards its two choices as signals: a headline, a note that the
 * preview is not yet saved, the table, a truncation row, and the Accept and Cancel buttons. The
 * constructor builds every widget once. setPreview then fills the headline, table and truncation
 * text from one preview, and shows the truncation row only when the table was cut. Return and
 * Enter go through group-wide shortcuts, so the choice they make depends on which button has the
 * focus.
 */
#include "DataWorkbench/TabularImportReviewGroup.h"

#include "DataWorkbench/TabularImportPreview.h"
#include "DataWorkbench/TabularPreviewTableView.h"
#include "DataWorkbench/WorkbenchText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace quillbrae {

TabularImportReviewGroup::TabularImportReviewGroup(QWidget* parent)
    : QGroupBox(tr("Review import"), parent), headline_(new QLabel(this)), table_(new TabularPreviewTableView(this)),
      truncationRow_(new QWidget(this)),
      truncation_(WorkbenchText::secondary(QString(), WorkbenchText::Size::caption, truncationRow_)),
      acceptButton_(new QPushButton(tr("Accept Import"), this)), discardButton_(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("tabular-import-preview"));
    // Takes the box's title, so assistive tools announce "Review import".
    setAccessibleName(title());
    // Plain text, because the headline carries a file name that must not be read as markup.
    headline_->setTextFormat(Qt::PlainText);
    headline_->setWordWrap(true);
    QLabel* note = WorkbenchText::secondary(
        tr("This local preview does not save or accept the dataset. Review it, then choose Accept Import "
           "explicitly."),
        WorkbenchText::Size::callout, this);

    auto* truncationIcon = new QLabel(truncationRow_);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    truncationIcon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(iconSize, iconSize));
    auto* truncationLayout = new QHBoxLayout(truncationRow_);
    truncationLayout->setContentsMargins(0, 0, 0, 0);
    truncationLayout->addWidget(truncationIcon);
    truncationLayout->addWidget(truncation_, 1);

    acceptButton_->setDefault(true);
    acceptButton_->setAccessibleDescription(tr("Creates an accepted dataset version from this exact preview"));
    // The tooltip repeats the accessible description, so pointer users and assistive tools get the
    // same words.
    acceptButton_->setToolTip(acceptButton_->accessibleDescription());
    discardButton_->setAccessibleDescription(tr("Closes the preview without saving"));
    discardButton_->setToolTip(discardButton_->accessibleDescription());
    connect(acceptButton_, &QPushButton::clicked, this, &TabularImportReviewGroup::acceptRequested);
    connect(discardButton_, &QPushButton::clicked, this, &TabularImportReviewGroup::discardRequested);
    // Return takes the default choice from anywhere in the group; a focused Cancel keeps its own.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // WidgetWithChildrenShortcut makes the key act only while focus is somewhere inside this
        // group. One shortcut is made for each of the two keys.
        auto* shortcut = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // click() emits the button's clicked signal, so a key press ends in the same
            // acceptRequested or discardRequested as a mouse click.
            if (discardButton_->hasFocus())
                discardButton_->click();
            else
                acceptButton_->click();
        });
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(acceptButton_);
    buttons->addWidget(discardButton_);
    // The stretch keeps both buttons at the leading edge.
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addWidget(headline_);
    layout->addWidget(note);
    layout->addWidget(table_);
    layout->addWidget(truncationRow_);
    layout->addLayout(buttons);
}

void TabularImportReviewGroup::setPreview(const TabularImportPreview& preview)
{
    // For a file "Trial data.csv" with 2 rows and 2 columns, the headline reads "Trial data.csv: 2
    // rows, 2 columns".
    const TabularPreviewTable& table = preview.table;
    // One pass over the pattern: a file name may hold "%2" itself.
    headline_->setText(
        tr("%1: %2 rows, %3 columns")
            .arg(preview.sourceName, QString::number(table.totalRows), QString::number(table.totalColumns)));
    table_->setTable(table);
    // The table counts as cut when it holds fewer rows or fewer columns than the dataset: 500
    // shown rows of 20,000 gives true, 3 of 3 rows with 2 of 2 columns gives false. The sizes are
    // cast to compare with the signed totals.
    const bool cut = static_cast<std::int64_t>(table.rows.size()) < table.totalRows
        || static_cast<std::int64_t>(table.columns.size()) < table.totalColumns;
    // The text is set even when the row stays hidden, so the label always matches the latest
    // preview.
    truncation_->setText(table.summary());
    truncation_->setAccessibleName(tr("Preview truncated. %1").arg(table.summary()));
    // Hidden when nothing was cut.
    truncationRow_->setVisible(cut);
}

} // namespace quillbrae
