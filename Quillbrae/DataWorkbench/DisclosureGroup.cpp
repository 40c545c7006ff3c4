/*
 * Builds a collapsible group: a checkable, bold tool button serves as the title, and one optional
 * content widget sits below it in the same layout. The button's checked state is the only record
 * of expansion. Its toggled handler turns the arrow, shows or hides the content and emits
 * expandedChanged, and setExpanded goes through that same handler by checking the button.
 */
#include "DataWorkbench/DisclosureGroup.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace quillbrae {

DisclosureGroup::DisclosureGroup(const QString& title, QWidget* parent)
    : QWidget(parent), titleButton_(new QToolButton(this))
{
    titleButton_->setText(title);
    titleButton_->setAccessibleName(title);
    titleButton_->setCheckable(true);
    titleButton_->setAutoRaise(true);
    titleButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    titleButton_->setArrowType(Qt::RightArrow);
    titleButton_->setFocusPolicy(Qt::StrongFocus);
    QFont font = titleButton_->font();
    font.setBold(true);
    titleButton_->setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleButton_, 0, Qt::AlignLeft);

    // Qt sends toggled only on a real change, so setExpanded with the current state neither
    // redraws nor emits.
    connect(titleButton_, &QToolButton::toggled, this, [this](bool expanded) {
        titleButton_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
        if (content_)
            content_->setVisible(expanded);
        emit expandedChanged(expanded);
    });
}

void DisclosureGroup::setContent(QWidget* content)
{
    // The group owns its content: a previous content widget is deleted before the new one is
    // added.
    delete content_;
    content_ = content;
    layout()->addWidget(content_);
    // The new content must match the current state itself, since toggled will not fire for it.
    content_->setVisible(isExpanded());
}

bool DisclosureGroup::isExpanded() const
{
    return titleButton_->isChecked();
}

void DisclosureGroup::setExpanded(bool expanded)
{
    titleButton_->setChecked(expanded);
}

} // namespace quillbrae
