/*
 * Turns a small set of named tones into colours taken from a palette, and applies those tones, a
 * filled look for the main button, and scaled fonts to widgets. The grey tones mix the window text
 * colour toward the window background. The coloured tones pick one of two fixed colours by the
 * window's lightness. applyTone always reads the application palette and writes only the active
 * and inactive groups, then restores the application's disabled colours, so calling it again gives
 * the same result. plainLabel and symbolBeside build labels and symbol rows on top of these.
 */
#include "Resolution/SheetStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace quillbrae {
namespace {

// Mixes each RGB channel linearly: a share of 1 gives the foreground and 0 gives the background.
// For example, black text on a white window at share 0.62 gives 0.38 in every channel. Alpha is
// not mixed, so the result is opaque.
QColor blend(const QColor& foreground, const QColor& background, double share)
{
    return QColor::fromRgbF(float(foreground.redF() * share + background.redF() * (1 - share)),
                            float(foreground.greenF() * share + background.greenF() * (1 - share)),
                            float(foreground.blueF() * share + background.blueF() * (1 - share)));
}

// On a dark window the accents are lightened so that they keep their contrast.
QColor accent(const QPalette& palette, QColor onLight, QColor onDark)
{
    // The test uses the HSL lightness of the window colour, so a window at exactly 0.5 counts as
    // light.
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? onDark : onLight;
}

// Keeps the font's unit. A font set in points is scaled in points; otherwise pointSizeF is not
// positive and the pixel size is scaled and rounded instead, so 13 px times 0.85 gives 11 px.
QFont scaled(const QFont& base, double factor)
{
    QFont font = base;
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(base.pixelSize() * factor));
    return font;
}

} // namespace

QColor toneColor(Tone tone, const QPalette& palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    switch (tone) {
    case Tone::primary:
        return text;
    case Tone::secondary:
        // Secondary keeps 62% of the text colour and tertiary keeps 45%, so tertiary sits nearer
        // the background.
        return blend(text, window, 0.62);
    case Tone::tertiary:
        return blend(text, window, 0.45);
    case Tone::green:
        return accent(palette, QColor(0x1f, 0x8a, 0x3b), QColor(0x4c, 0xc3, 0x6a));
    case Tone::orange:
        return accent(palette, QColor(0xc2, 0x5e, 0x00), QColor(0xf5, 0x9e, 0x3d));
    case Tone::destructive:
        return accent(palette, QColor(0xc0, 0x1c, 0x28), QColor(0xf2, 0x6d, 0x6d));
    }
    // Falls back to the plain text colour for a Tone value not listed above.
    return text;
}

void applyTone(QWidget& widget, Tone tone)
{
    // The tone is taken from the application's palette, never from the widget's own: a widget's
    // text colour is itself a tone once it has one, and blending from it again would fade the
    // text a little more at every refresh.
    const QPalette application = QApplication::palette(&widget);
    const QColor color = toneColor(tone, application);
    QPalette palette = widget.palette();
    // A disabled control keeps the desktop's disabled look.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::Text, color);
        palette.setColor(group, QPalette::ButtonText, color);
    }
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, application.color(QPalette::Disabled, role));
    widget.setPalette(palette);
}

void applyProminence(QAbstractButton& button)
{
    QPalette prominent = button.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        // The button's own highlight colours fill it and colour its text. The disabled group is
        // left as it was.
        prominent.setColor(group, QPalette::Button, prominent.color(group, QPalette::Highlight));
        prominent.setColor(group, QPalette::ButtonText, prominent.color(group, QPalette::HighlightedText));
    }
    button.setPalette(prominent);
}

QFont sheetTitleFont(const QFont& base)
{
    // The title is 1.3 times the base size and bold, so a 10 pt application font gives a 13 pt
    // title.
    QFont font = scaled(base, 1.3);
    font.setBold(true);
    return font;
}

QFont calloutFont(const QFont& base)
{
    return scaled(base, 0.95);
}

QFont captionFont(const QFont& base)
{
    return scaled(base, 0.85);
}

QLabel* plainLabel(const QString& text, const QFont& font, Tone tone, QWidget* parent)
{
    // Qt::PlainText turns off the label's automatic detection of rich text.
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    applyTone(*label, tone);
    return label;
}

QWidget* symbolBeside(SystemSymbol symbol, Tone symbolTone, QWidget* text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The symbol is sized from the text's font and aligned to the top, so it stays level with the
    // first line when the text wraps. Its colour comes from the new row's palette, which the row
    // takes from parent. Adding text to the layout moves it into row.
    layout->addWidget(symbolLabel(symbol, toneColor(symbolTone, row->palette()), text->font(), row), 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}

} // namespace quillbrae
