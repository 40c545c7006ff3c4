/*
 * Draws each capture symbol with QPainter on a 24 by 24 unit grid. paintSymbol maps that grid onto
 * the given box, sets a round-capped 1.7 unit stroke in the requested colour with no brush, and
 * then hands off to one drawing routine per symbol. Routines that fill a shape change the pen or
 * brush themselves; the save and restore around the switch undo that for the caller. symbolPixmap
 * renders the same drawing into a transparent square pixmap sized for the device pixel ratio.
 */
#include "Capture/SystemSymbol.h"

#include <QPainter>
#include <QPainterPath>

namespace quillbrae {
namespace {

// Every symbol is drawn on a grid of 24 by 24 units.
constexpr double kGrid = 24.0;

// A page with a folded top-right corner: first the closed outline, then a separate open stroke
// from (14, 2.5) down to (14, 7.5) and across to (19, 7.5) marking the fold. Both document symbols
// draw it.
QPainterPath documentOutline()
{
    QPainterPath path;
    path.moveTo(6, 2.5);
    path.lineTo(14, 2.5);
    path.lineTo(19, 7.5);
    path.lineTo(19, 21.5);
    path.lineTo(6, 21.5);
    path.closeSubpath();
    path.moveTo(14, 2.5);
    path.lineTo(14, 7.5);
    path.lineTo(19, 7.5);
    return path;
}

// A vertical shaft ending in an open arrowhead whose two strokes rise `wing` units up and `wing`
// units out, so bottom 18 with wing 3 puts both tips at y 15.
void drawDownArrow(QPainter& painter, double x, double top, double bottom, double wing)
{
    painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    const QPointF head[] = {{x - wing, bottom - wing}, {x, bottom}, {x + wing, bottom - wing}};
    painter.drawPolyline(head, 3);
}

void paintTrayAndArrowDown(QPainter& painter, const QColor& colour)
{
    QPainterPath tray;
    tray.moveTo(2.5, 13);
    tray.lineTo(7.5, 13);
    tray.lineTo(9, 16);
    tray.lineTo(15, 16);
    tray.lineTo(16.5, 13);
    tray.lineTo(21.5, 13);
    tray.lineTo(21.5, 18.5);
    tray.quadTo(21.5, 21, 19, 21);
    tray.lineTo(5, 21);
    tray.quadTo(2.5, 21, 2.5, 18.5);
    tray.closeSubpath();
    // fillPath paints the tray solid without using the pen; the thicker 2.2 unit pen is set only
    // afterwards for the arrow, which ends at y 11, above the tray's top edge at 13.
    painter.fillPath(tray, colour);
    painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    drawDownArrow(painter, 12, 2.5, 11, 3.6);
}

void paintArrowDownCircle(QPainter& painter, const QColor& colour)
{
    // The pen goes off first so the disc has no outline and exactly covers (2, 2) to (22, 22).
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(2, 2, 20, 20));
    painter.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    drawDownArrow(painter, 12, 7, 16.8, 4);
}

void paintExclamationTriangle(QPainter& painter, const QColor& colour)
{
    QPainterPath triangle;
    triangle.moveTo(12, 3);
    triangle.lineTo(22, 20.5);
    triangle.lineTo(2, 20.5);
    triangle.closeSubpath();
    // The outline and the stem use the stroke pen from paintSymbol; only the dot below needs the
    // pen off and the brush on.
    painter.drawPath(triangle);
    painter.drawLine(QPointF(12, 9), QPointF(12, 14.2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(12, 17.3), 1.1, 1.1);
}

void paintClockArrow(QPainter& painter)
{
    QPainterPath circle;
    const QRectF ring(3.5, 3.5, 17, 17);
    // arcMoveTo places the start at 160 degrees on a circle of radius 8.5 around (12, 12), near
    // (4, 9.1), without drawing; arcTo then sweeps 300 degrees clockwise, leaving a 60 degree gap.
    circle.arcMoveTo(ring, 160);
    circle.arcTo(ring, 160, -300);
    painter.drawPath(circle);
    // The arrowhead's middle point (4, 9.4) sits at the arc's start, so it marks where the circle
    // path begins.
    const QPointF head[] = {{1.6, 7.0}, {4.0, 9.4}, {6.6, 7.4}};
    painter.drawPolyline(head, 3);
    const QPointF hands[] = {{12, 7.5}, {12, 12}, {15, 14}};
    painter.drawPolyline(hands, 3);
}

void paintCheckmarkShield(QPainter& painter)
{
    QPainterPath shield;
    shield.moveTo(12, 2.5);
    shield.lineTo(20, 5.5);
    shield.lineTo(20, 11);
    // The two curves are mirror images about x 12 and meet in the shield's point at (12, 21.5).
    shield.cubicTo(20, 16.5, 16.5, 19.8, 12, 21.5);
    shield.cubicTo(7.5, 19.8, 4, 16.5, 4, 11);
    shield.lineTo(4, 5.5);
    shield.closeSubpath();
    painter.drawPath(shield);
    const QPointF check[] = {{8.3, 12}, {11, 14.7}, {15.8, 9.3}};
    painter.drawPolyline(check, 3);
}

void paintTableCells(QPainter& painter)
{
    // The two inner lines each way split the 18 by 15 frame into three columns 6 wide and three
    // rows 5 tall.
    painter.drawRoundedRect(QRectF(3, 4.5, 18, 15), 2, 2);
    painter.drawLine(QPointF(3, 9.5), QPointF(21, 9.5));
    painter.drawLine(QPointF(3, 14.5), QPointF(21, 14.5));
    painter.drawLine(QPointF(9, 4.5), QPointF(9, 19.5));
    painter.drawLine(QPointF(15, 4.5), QPointF(15, 19.5));
}

void paintPhotoOnRectangle(QPainter& painter)
{
    const QRectF front(2.5, 8, 15, 12);
    QPainterPath back;
    back.addRoundedRect(QRectF(6.5, 3.5, 15, 11), 1.8, 1.8);
    QPainterPath frontArea;
    // The back card is drawn minus a rectangle 1.2 units larger than the front photo, so its
    // outline stops short of the front one instead of crossing it.
    frontArea.addRect(front.adjusted(-1.2, -1.2, 1.2, 1.2));
    painter.drawPath(back.subtracted(frontArea));
    painter.drawRoundedRect(front, 1.8, 1.8);
    const QPointF hills[] = {{3.5, 18.5}, {8, 14}, {11, 16.5}, {13, 15}, {16.5, 18.5}};
    painter.drawPolyline(hills, 5);
    painter.drawEllipse(QPointF(13.5, 11.2), 1.3, 1.3);
}

void paintQuestionmarkFolder(QPainter& painter, const QColor& colour)
{
    QPainterPath folder;
    folder.moveTo(2.5, 6);
    folder.quadTo(2.5, 4.5, 4, 4.5);
    folder.lineTo(9, 4.5);
    folder.lineTo(11, 6.5);
    folder.lineTo(20, 6.5);
    folder.quadTo(21.5, 6.5, 21.5, 8);
    folder.lineTo(21.5, 18.5);
    folder.quadTo(21.5, 20, 20, 20);
    folder.lineTo(4, 20);
    folder.quadTo(2.5, 20, 2.5, 18.5);
    folder.closeSubpath();
    painter.drawPath(folder);
    QPainterPath mark;
    mark.moveTo(9.8, 11.2);
    mark.cubicTo(9.8, 9.4, 14.2, 9.3, 14.2, 11.3);
    mark.cubicTo(14.2, 12.9, 12, 12.9, 12, 14.6);
    painter.drawPath(mark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(12, 17), 0.95, 0.95);
}

} // namespace

void paintSymbol(QPainter& painter, SystemSymbol symbol, const QRectF& box, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // Each axis is scaled on its own, so a box that is not square stretches the symbol.
    painter.scale(box.width() / kGrid, box.height() / kGrid);
    painter.setPen(QPen(colour, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // A symbol without a case here draws nothing.
    switch (symbol) {
    case SystemSymbol::trayAndArrowDownFill:
        paintTrayAndArrowDown(painter, colour);
        break;
    case SystemSymbol::arrowDownCircleFill:
        paintArrowDownCircle(painter, colour);
        break;
    case SystemSymbol::arrowDownDoc:
        painter.drawPath(documentOutline());
        drawDownArrow(painter, 12.5, 10, 18, 3);
        break;
    case SystemSymbol::exclamationmarkTriangle:
        paintExclamationTriangle(painter, colour);
        break;
    case SystemSymbol::clockArrowCirclepath:
        paintClockArrow(painter);
        break;
    case SystemSymbol::checkmarkShield:
        paintCheckmarkShield(painter);
        break;
    case SystemSymbol::docText:
        painter.drawPath(documentOutline());
        painter.drawLine(QPointF(9, 11.5), QPointF(16, 11.5));
        painter.drawLine(QPointF(9, 15), QPointF(16, 15));
        painter.drawLine(QPointF(9, 18.5), QPointF(13.5, 18.5));
        break;
    case SystemSymbol::tablecells:
        paintTableCells(painter);
        break;
    case SystemSymbol::photoOnRectangle:
        paintPhotoOnRectangle(painter);
        break;
    case SystemSymbol::questionmarkFolder:
        paintQuestionmarkFolder(painter, colour);
        break;
    }
    painter.restore();
}

QPixmap symbolPixmap(SystemSymbol symbol, const QColor& colour, int size, qreal devicePixelRatio)
{
    // The pixmap has size times the ratio in physical pixels, so size 16 at ratio 2 gives 32 by
    // 32; with the ratio set, painting in device-independent units fills it through a box of
    // `size`.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintSymbol(painter, symbol, QRectF(0, 0, size, size), colour);
    return pixmap;
}

} // namespace quillbrae
