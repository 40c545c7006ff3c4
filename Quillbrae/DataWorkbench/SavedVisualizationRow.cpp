/*
 * Builds the row widget for one saved visualization: three stacked labels for the title, the
 * binding status and the specification summary, beside an Open button and a More button whose menu
 * offers Duplicate and Rename. Staleness is decided once, here in the constructor, and nothing in
 * the row recomputes it later. Each action's lambda holds the model by reference and the entity
 * pointers by value, and forwards the user's choice to the matching model call.
 */
#include "DataWorkbench/SavedVisualizationRow.h"

#include "DataWorkbench/ResearchDataWorkbenchModel.h"
#include "DataWorkbench/WorkbenchText.h"
#include "Studio/VisualizationPersistence.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillbrae {
namespace {

// The colour of a binding that needs the user's review.
const QColor kReviewColour(0xC8, 0x5A, 0x00);

} // namespace

SavedVisualizationRow::SavedVisualizationRow(std::shared_ptr<VisualizationSpecEntity> visualization,
                                             std::shared_ptr<DatasetVersionEntity> version,
                                             ResearchDataWorkbenchModel& model, QWidget* parent)
    : QWidget(parent)
{
    title_ = new QLabel(visualization->title(), this);
    // Plain text, so a title holding characters that look like markup is shown as typed and not
    // read as rich text.
    title_->setTextFormat(Qt::PlainText);

    // A stale binding picks both the review wording and, below, the review colour. Otherwise the
    // status names the bound version's number.
    const bool stale = VisualizationPersistence::isStale(*visualization, *version);
    status_ = WorkbenchText::secondary(stale ? tr("Needs review: dataset version changed")
                                             : tr("Bound to dataset version %1").arg(version->versionNumber()),
                                       WorkbenchText::Size::caption, this);
    if (stale) {
        QPalette palette = status_->palette();
        palette.setColor(QPalette::WindowText, kReviewColour);
        status_->setPalette(palette);
        // The foreground role is pinned to WindowText so the label draws with the colour just set,
        // whatever role it drew with before.
        status_->setForegroundRole(QPalette::WindowText);
    }

    summary_ = WorkbenchText::secondary(VisualizationPersistence::summary(*visualization),
                                        WorkbenchText::Size::smallCaption, this);
    // Selectable so that the summary, hash included, can be copied.
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Two lines at most: the hash at its end is long, and the row stays compact.
    summary_->setMaximumHeight(summary_->fontMetrics().lineSpacing() * 2);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(status_);
    texts->addWidget(summary_);

    openButton_ = new QPushButton(tr("Open"), this);
    openButton_->setAccessibleName(openButton_->text());
    // The model is captured by reference, hence the rule that it outlives the row. The shared
    // pointers are copied into the lambda, so the entities stay alive as long as the connection
    // does.
    connect(openButton_, &QPushButton::clicked, this,
            [&model, visualization, version] { model.openVisualization(visualization, version); });

    moreMenu_ = new QMenu(this);
    connect(moreMenu_->addAction(tr("Duplicate")), &QAction::triggered, this,
            [&model, visualization] { model.duplicateVisualization(visualization); });
    connect(moreMenu_->addAction(tr("Rename")), &QAction::triggered, this,
            [&model, visualization] { model.beginRename(visualization); });
    moreButton_ = new QToolButton(this);
    moreButton_->setText(tr("More"));
    // The title makes each row's More button distinguishable to assistive technology when many
    // rows are listed.
    moreButton_->setAccessibleName(tr("More actions for %1").arg(visualization->title()));
    // A click opens the menu at once, with no separate arrow part.
    moreButton_->setPopupMode(QToolButton::InstantPopup);
    moreButton_->setMenu(moreMenu_);
    // StrongFocus lets Tab reach the button, so the menu is usable from the keyboard.
    moreButton_->setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The texts take the spare width, and both buttons keep their size hint at the right.
    layout->addLayout(texts, 1);
    layout->addWidget(openButton_, 0, Qt::AlignVCenter);
    layout->addWidget(moreButton_, 0, Qt::AlignVCenter);
}

} // namespace quillbrae
