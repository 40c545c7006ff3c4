#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace quillbrae {

// The symbols the capture views show, named after the symbol names the design uses. The desktop
// has no such symbol set, and icon themes differ from one desktop to the next, so each is drawn
// here as a line drawing in one colour.
enum class SystemSymbol {
    trayAndArrowDownFill,
    arrowDownCircleFill,
    arrowDownDoc,
    exclamationmarkTriangle,
    clockArrowCirclepath,
    checkmarkShield,
    docText,
    tablecells,
    photoOnRectangle,
    questionmarkFolder,
};

// Draws the symbol into `box` in `colour`. Filled symbols leave their inner marks in white.
void paintSymbol(QPainter& painter, SystemSymbol symbol, const QRectF& box, const QColor& colour);

// The symbol as a square image of `size` device-independent pixels.
QPixmap symbolPixmap(SystemSymbol symbol, const QColor& colour, int size, qreal devicePixelRatio);

} // namespace quillbrae
