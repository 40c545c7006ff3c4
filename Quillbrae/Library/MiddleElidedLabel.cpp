#include "Library/MiddleElidedLabel.h"

#include <QResizeEvent>

namespace quillbrae {

MiddleElidedLabel::MiddleElidedLabel(QString text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The width comes from the row; the text then fits it, never the other way round.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(std::move(text));
}

void MiddleElidedLabel::setFullText(QString text)
{
    full_ = std::move(text);
    setToolTip(full_);
    setAccessibleName(full_);
    elide();
}

void MiddleElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void MiddleElidedLabel::elide()
{
    setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, contentsRect().width()));
}

} // namespace quillbrae
