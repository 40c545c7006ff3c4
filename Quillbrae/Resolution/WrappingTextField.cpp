/*
 * Makes a QTextEdit behave like a text field without scroll bars that grows in height with its
 * wrapped lines. Every change in the laid-out document size and every resize recomputes
 * heightForText and fixes the widget to that height. Both size hints report the same height.
 */
#include "Resolution/WrappingTextField.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextDocument>

#include <cmath>

namespace quillbrae {

WrappingTextField::WrappingTextField(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(3);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { setFixedHeight(heightForText()); });
    setFixedHeight(heightForText());
}

QSize WrappingTextField::sizeHint() const
{
    return {QTextEdit::sizeHint().width(), heightForText()};
}

QSize WrappingTextField::minimumSizeHint() const
{
    return {QTextEdit::minimumSizeHint().width(), heightForText()};
}

void WrappingTextField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Ignoring the event passes it on to the parent, where a dialog's default button can take
        // it.
        event->ignore();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void WrappingTextField::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    setFixedHeight(heightForText());
}

int WrappingTextField::heightForText() const
{
    const int frame = 2 * frameWidth();
    const auto margins = contentsMargins();
    const auto viewport = viewportMargins();
    return int(std::ceil(document()->size().height())) + frame + margins.top() + margins.bottom() + viewport.top()
        + viewport.bottom();
}

} // namespace quillbrae
