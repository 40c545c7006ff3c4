#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QLabel;
class QWidget;

namespace quillbrae {

// The small status symbols of the review and resolution sheets, drawn here in one colour so that
// they look the same on every desktop theme and need no icon files.
enum class SystemSymbol {
    checkmarkCircleFill,
    circleDashed,
    minusCircle,
    checkmarkSealFill,
    exclamationmarkTriangle,
    lock,
    gearshape,
    sparkleMagnifyingGlass,
};

// `size` in device-independent pixels.
QPixmap symbolPixmap(SystemSymbol symbol, const QColor& color, int size, qreal devicePixelRatio);
QIcon symbolIcon(SystemSymbol symbol, const QColor& color);

// A label showing the symbol at the height of `font`'s text, for placing beside that text.
QLabel* symbolLabel(SystemSymbol symbol, const QColor& color, const QFont& font, QWidget* parent);

} // namespace quillbrae
