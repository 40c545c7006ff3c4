/*
 * Puts a symbol label and a text label side by side. The symbol's pixmap is redrawn at the font's
 * line height, in the tone's colour, whenever the symbol, the tone, the font or the palette
 * changes.
 */
#include "Library/SymbolLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace quillbrae {

SymbolLabel::SymbolLabel(SystemSymbol symbol, Tone tone, QWidget* parent)
    : QWidget(parent), symbol_(symbol), tone_(tone), symbolView_(new QLabel(this)), text_(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    // AlignTop keeps the symbol beside the first line once the text wraps; stretch 1 gives the
    // text all remaining width.
    layout->addWidget(symbolView_, 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
    text_->setTextFormat(Qt::PlainText);
    setTone(tone);
}

void SymbolLabel::setText(const QString& text)
{
    text_->setText(text);
    setAccessibleName(text);
}

QString SymbolLabel::text() const
{
    return text_->text();
}

void SymbolLabel::setTone(Tone tone)
{
    tone_ = tone;
    applyTone(*text_, tone);
    showSymbol();
}

void SymbolLabel::setSymbol(SystemSymbol symbol)
{
    symbol_ = symbol;
    showSymbol();
}

void SymbolLabel::setWordWrap(bool wrap)
{
    text_->setWordWrap(wrap);
}

void SymbolLabel::showSymbol()
{
    // A square one line high, drawn at the device pixel ratio so that it stays sharp on dense
    // screens.
    const int size = QFontMetrics(font()).height();
    symbolView_->setFixedSize(size, size);
    symbolView_->setPixmap(symbolPixmap(symbol_, toneColor(tone_, palette()), size, devicePixelRatioF()));
}

void SymbolLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Both events change the pixmap's size or colour.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        showSymbol();
}

} // namespace quillbrae
