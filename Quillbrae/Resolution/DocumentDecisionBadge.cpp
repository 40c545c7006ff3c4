/*
 * Turns a document's review decision into a row of two labels. appearance() picks the translated
 * text, the symbol and the tone for each decision. showDecisionOf() draws the symbol in the tone's
 * colour at the font's line height, next to the text.
 */
#include "Resolution/DocumentDecisionBadge.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace quillbrae {

DocumentDecisionBadge::Appearance DocumentDecisionBadge::appearance(DocumentDecision decision)
{
    switch (decision) {
    case DocumentDecision::accepted:
        return {tr("Accepted"), SystemSymbol::checkmarkSealFill, Tone::green};
    case DocumentDecision::needsReview:
        return {tr("Needs review"), SystemSymbol::exclamationmarkTriangle, Tone::orange};
    case DocumentDecision::notYetAccepted:
        return {tr("Not yet accepted"), SystemSymbol::circleDashed, Tone::secondary};
    // Dismissed, and any value outside the four cases, falls through to the return after the
    // switch.
    case DocumentDecision::dismissed:
        break;
    }
    return {tr("Dismissed"), SystemSymbol::minusCircle, Tone::secondary};
}

DocumentDecisionBadge::DocumentDecisionBadge(QWidget* parent)
    : QWidget(parent), symbol_(new QLabel(this)), text_(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(symbol_);
    layout->addWidget(text_);
    layout->addStretch(1);
    text_->setTextFormat(Qt::PlainText);
}

void DocumentDecisionBadge::showDecisionOf(const DocumentEntity& document)
{
    const Appearance look = appearance(document.decision());
    const QColor color = toneColor(look.tone, palette());
    // The symbol is as tall as one line of the widget's font and is drawn at the screen's pixel
    // ratio, so it lines up with the text.
    const int size = QFontMetrics(font()).height();
    symbol_->setPixmap(symbolPixmap(look.symbol, color, size, devicePixelRatioF()));
    text_->setText(look.text);
    applyTone(*text_, look.tone);
    setAccessibleName(look.text);
}

} // namespace quillbrae
