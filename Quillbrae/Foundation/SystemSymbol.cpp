#include "Foundation/SystemSymbol.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace quillbrae {
namespace {

// The sheets' marks are drawn on a 16 by 16 grid, the drop shelf's on a 24 by 24 one.
constexpr qreal kSheetGrid = 16;

QPen strokePen(const QColor& color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The tick inside the filled symbols, cut out of the fill so it shows the background.
void cutCheckmark(QPainter& painter)
{
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(strokePen(Qt::black, 1.7));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({{4.8, 8.3}, {7.1, 10.6}, {11.3, 5.7}}));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// A closed outline of `points` corners alternating between the outer and inner radius.
QPolygonF star(QPointF centre, int points, qreal outer, qreal inner, qreal rotation = 0)
{
    QPolygonF polygon;
    for (int i = 0; i < points * 2; ++i) {
        const qreal angle = rotation + std::numbers::pi * i / points;
        const qreal radius = i % 2 == 0 ? outer : inner;
        polygon << centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
    }
    return polygon;
}

// A pencil lying from the lower left to the upper right, its tip at the lower left.
void drawPencil(QPainter& painter, const QColor& color)
{
    painter.setPen(strokePen(color, 1.3));
    painter.drawPolygon(QPolygonF({{2.6, 13.4}, {3.4, 10.2}, {11.4, 2.2}, {13.8, 4.6}, {5.8, 12.6}}));
    painter.drawLine(QPointF(9.8, 3.8), QPointF(12.2, 6.2));
}

// Draws one of the sheets' marks; false for a symbol of the drop shelf.
bool drawSheetSymbol(QPainter& painter, SystemSymbol symbol, const QColor& color)
{
    const QPointF centre(8, 8);
    switch (symbol) {
    case SystemSymbol::checkmarkCircleFill:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(centre, 7.2, 7.2);
        cutCheckmark(painter);
        return true;
    case SystemSymbol::circleDashed: {
        QPen pen = strokePen(color, 1.3);
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern({2.2, 1.6});
        painter.setPen(pen);
        painter.drawEllipse(centre, 6.4, 6.4);
        return true;
    }
    case SystemSymbol::minusCircle:
        painter.setPen(strokePen(color, 1.3));
        painter.drawEllipse(centre, 6.4, 6.4);
        painter.setPen(strokePen(color, 1.5));
        painter.drawLine(QPointF(5, 8), QPointF(11, 8));
        return true;
    case SystemSymbol::checkmarkSealFill:
        painter.setPen(strokePen(color, 0.8));
        painter.setBrush(color);
        painter.drawPolygon(star(centre, 10, 7.4, 6.2));
        cutCheckmark(painter);
        return true;
    case SystemSymbol::lock: {
        painter.setPen(strokePen(color, 1.4));
        QPainterPath shackle;
        shackle.moveTo(5, 7.2);
        shackle.lineTo(5, 5);
        shackle.arcTo(QRectF(5, 2, 6, 6), 180, -180);
        shackle.lineTo(11, 7.2);
        painter.drawPath(shackle);
        painter.setPen(strokePen(color, 1.3));
        painter.drawRoundedRect(QRectF(3.2, 7.2, 9.6, 7.4), 1.5, 1.5);
        painter.setPen(strokePen(color, 1.5));
        painter.drawLine(QPointF(8, 10.2), QPointF(8, 11.8));
        return true;
    }
    case SystemSymbol::gearshape:
        painter.setPen(strokePen(color, 1.2));
        painter.drawPolygon(star(centre, 8, 7.2, 5.4, std::numbers::pi / 16));
        painter.drawEllipse(centre, 2.2, 2.2);
        return true;
    case SystemSymbol::sparkleMagnifyingGlass:
        painter.setPen(strokePen(color, 1.5));
        painter.drawEllipse(QPointF(6.6, 6.6), 5, 5);
        painter.setPen(strokePen(color, 2.1));
        painter.drawLine(QPointF(10.4, 10.4), QPointF(14.6, 14.6));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(star(QPointF(6.6, 6.6), 4, 2.8, 0.8));
        return true;
    case SystemSymbol::pencil:
        drawPencil(painter, color);
        return true;
    case SystemSymbol::pencilLine:
        painter.save();
        painter.translate(2, -1.2);
        painter.scale(0.85, 0.85);
        drawPencil(painter, color);
        painter.restore();
        painter.setPen(strokePen(color, 1.3));
        painter.drawLine(QPointF(1.8, 14.6), QPointF(14.2, 14.6));
        return true;
    case SystemSymbol::checkmarkCircle:
        painter.setPen(strokePen(color, 1.3));
        painter.drawEllipse(centre, 6.4, 6.4);
        painter.setPen(strokePen(color, 1.5));
        painter.drawPolyline(QPolygonF({{5.2, 8.2}, {7.2, 10.2}, {10.9, 5.9}}));
        return true;
    case SystemSymbol::textformat:
        // A capital and a small "A" side by side.
        painter.setPen(strokePen(color, 1.4));
        painter.drawPolyline(QPolygonF({{1.6, 13}, {5.4, 3}, {9.2, 13}}));
        painter.drawLine(QPointF(3, 9.6), QPointF(7.8, 9.6));
        painter.setPen(strokePen(color, 1.2));
        painter.drawPolyline(QPolygonF({{9.6, 13}, {12, 6.6}, {14.4, 13}}));
        painter.drawLine(QPointF(10.5, 10.8), QPointF(13.5, 10.8));
        return true;
    case SystemSymbol::docOnDoc:
        // Two sheets of paper, the front one hiding the lower right of the one behind.
        painter.setPen(strokePen(color, 1.2));
        painter.drawPolyline(QPolygonF({{3.2, 11.4}, {3.2, 1.8}, {10, 1.8}}));
        painter.drawRoundedRect(QRectF(5.6, 4.2, 7.8, 10.2), 1.2, 1.2);
        painter.drawLine(QPointF(7.8, 7.6), QPointF(11.2, 7.6));
        painter.drawLine(QPointF(7.8, 10.6), QPointF(11.2, 10.6));
        return true;
    default:
        return false;
    }
}

// Three upright books on a 16 grid, outlined or filled.
void drawBooks(QPainter& painter, const QColor& color, bool filled)
{
    painter.setPen(strokePen(color, 1.2));
    painter.setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
    painter.drawRect(QRectF(2, 3, 3, 11));
    painter.drawRect(QRectF(6.5, 3, 3, 11));
    painter.save();
    painter.translate(12.6, 3.4);
    painter.rotate(-14);
    painter.drawRect(QRectF(0, 0, 2.8, 10.8));
    painter.restore();
}

QPainterPath folderOutline()
{
    QPainterPath path;
    path.moveTo(1.5, 4);
    path.lineTo(6, 4);
    path.lineTo(7.5, 5.5);
    path.lineTo(14.5, 5.5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    return path;
}

// Draws one of the classic window's symbols on the 16 grid; false for any other.
bool drawWindowSymbol(QPainter& painter, SystemSymbol symbol, const QColor& color)
{
    painter.setPen(strokePen(color, 1.2));
    switch (symbol) {
    case SystemSymbol::trayFull:
        painter.drawPolyline(QPolygonF({{1.5, 9}, {1.5, 14}, {14.5, 14}, {14.5, 9}}));
        painter.drawPolyline(QPolygonF({{1.5, 9}, {5.5, 9}, {6.5, 11}, {9.5, 11}, {10.5, 9}, {14.5, 9}}));
        painter.drawLine(QPointF(4, 3), QPointF(12, 3));
        painter.drawLine(QPointF(3.5, 6), QPointF(12.5, 6));
        return true;
    case SystemSymbol::checklist:
        painter.drawPolyline(QPolygonF({{1.5, 4}, {3, 5.5}, {5.5, 2.5}}));
        painter.drawPolyline(QPolygonF({{1.5, 11}, {3, 12.5}, {5.5, 9.5}}));
        painter.drawLine(QPointF(8, 4), QPointF(14.5, 4));
        painter.drawLine(QPointF(8, 11), QPointF(14.5, 11));
        return true;
    case SystemSymbol::booksVertical:
        drawBooks(painter, color, false);
        return true;
    case SystemSymbol::booksVerticalFill:
        drawBooks(painter, color, true);
        return true;
    case SystemSymbol::folder:
        painter.drawPath(folderOutline());
        return true;
    case SystemSymbol::squareAndArrowUp:
        painter.drawPolyline(QPolygonF({{5, 6.5}, {3, 6.5}, {3, 14.5}, {13, 14.5}, {13, 6.5}, {11, 6.5}}));
        painter.drawLine(QPointF(8, 1.5), QPointF(8, 10));
        painter.drawPolyline(QPolygonF({{5.5, 4}, {8, 1.5}, {10.5, 4}}));
        return true;
    case SystemSymbol::chartBarDocHorizontal:
        painter.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.5, 1.5);
        painter.drawLine(QPointF(5, 5), QPointF(11, 5));
        painter.drawLine(QPointF(5, 8), QPointF(9, 8));
        painter.drawLine(QPointF(5, 11), QPointF(10, 11));
        return true;
    case SystemSymbol::plus:
        painter.setPen(strokePen(color, 1.5));
        painter.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
        painter.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
        return true;
    case SystemSymbol::lockShield: {
        QPainterPath shield;
        shield.moveTo(8, 1.5);
        shield.lineTo(14, 3.5);
        shield.cubicTo(14, 9.5, 11.5, 13, 8, 14.8);
        shield.cubicTo(4.5, 13, 2, 9.5, 2, 3.5);
        shield.closeSubpath();
        painter.drawPath(shield);
        painter.drawRect(QRectF(5.8, 7.2, 4.4, 3.6));
        painter.drawArc(QRectF(6.4, 4.8, 3.2, 4.4), 0, 180 * 16);
        return true;
    }
    case SystemSymbol::lockLaptopcomputer:
        painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 8), 1, 1);
        painter.drawLine(QPointF(0.8, 13), QPointF(15.2, 13));
        painter.drawRect(QRectF(6.3, 6, 3.4, 2.6));
        painter.drawArc(QRectF(6.8, 4, 2.4, 3.6), 0, 180 * 16);
        return true;
    case SystemSymbol::cloud: {
        QPainterPath cloud;
        cloud.moveTo(4.5, 12.5);
        cloud.arcTo(QRectF(1, 6.5, 6, 6), 270, -180);
        cloud.arcTo(QRectF(4, 3, 7.5, 7.5), 160, -150);
        cloud.arcTo(QRectF(9.5, 6.5, 6, 6), 90, -180);
        cloud.closeSubpath();
        painter.drawPath(cloud);
        return true;
    }
    default:
        return false;
    }
}

// A circle outline around the inventory's marks that sit inside one.
void drawRing(QPainter& painter, const QColor& color)
{
    painter.setPen(strokePen(color, 1.3));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(8, 8), 6.4, 6.4);
}

// Clears a stroke of `width` along the line, so a mark drawn over another stands apart from it.
void cutLine(QPainter& painter, QPointF from, QPointF to, qreal width)
{
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(strokePen(Qt::black, width));
    painter.drawLine(from, to);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QPainterPath smallDocument(qreal left, qreal top)
{
    QPainterPath path;
    path.moveTo(left, top);
    path.lineTo(left + 5.2, top);
    path.lineTo(left + 8.2, top + 3);
    path.lineTo(left + 8.2, top + 10.5);
    path.lineTo(left, top + 10.5);
    path.closeSubpath();
    return path;
}

// Draws one of the inventory's marks on the sheets' grid; false for any other symbol.
// A folder whose lower right corner is left open for a badge.
QPainterPath badgedFolder()
{
    QPainterPath folder;
    folder.moveTo(1.8, 4.2);
    folder.quadTo(1.8, 3.2, 2.8, 3.2);
    folder.lineTo(6, 3.2);
    folder.lineTo(7.4, 4.6);
    folder.lineTo(13.2, 4.6);
    folder.quadTo(14.2, 4.6, 14.2, 5.6);
    folder.lineTo(14.2, 8.4);
    folder.moveTo(9.2, 13.2);
    folder.lineTo(2.8, 13.2);
    folder.quadTo(1.8, 13.2, 1.8, 12.2);
    folder.closeSubpath();
    return folder;
}

bool drawInventorySymbol(QPainter& painter, SystemSymbol symbol, const QColor& color)
{
    switch (symbol) {
    case SystemSymbol::checkmarkSeal:
        painter.setPen(strokePen(color, 1.2));
        painter.drawPolygon(star(QPointF(8, 8), 10, 7.1, 5.9));
        painter.setPen(strokePen(color, 1.5));
        painter.drawPolyline(QPolygonF({{5.2, 8.2}, {7.2, 10.2}, {10.9, 6}}));
        return true;
    case SystemSymbol::arrowUturnBackwardCircle: {
        drawRing(painter, color);
        painter.setPen(strokePen(color, 1.4));
        QPainterPath turn;
        turn.moveTo(5.3, 6.7);
        turn.lineTo(8.9, 6.7);
        turn.arcTo(QRectF(6.9, 6.7, 4.2, 4.2), 90, -180);
        turn.lineTo(6.4, 10.9);
        painter.drawPath(turn);
        painter.drawPolyline(QPolygonF({{6.9, 5.1}, {5.3, 6.7}, {6.9, 8.3}}));
        return true;
    }
    case SystemSymbol::squareAndPencil:
        painter.setPen(strokePen(color, 1.2));
        painter.drawRoundedRect(QRectF(2.4, 3.6, 10, 10), 2, 2);
        cutLine(painter, QPointF(6.8, 9.2), QPointF(13.6, 2.4), 4.2);
        painter.setPen(strokePen(color, 1.9));
        painter.drawLine(QPointF(7.4, 8.6), QPointF(13.2, 2.8));
        painter.setPen(strokePen(color, 1.1));
        painter.drawLine(QPointF(6.3, 9.7), QPointF(6.9, 9.1));
        return true;
    case SystemSymbol::xmarkCircle:
        drawRing(painter, color);
        painter.setPen(strokePen(color, 1.4));
        painter.drawLine(QPointF(5.8, 5.8), QPointF(10.2, 10.2));
        painter.drawLine(QPointF(10.2, 5.8), QPointF(5.8, 10.2));
        return true;
    case SystemSymbol::xmarkCircleFill:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(8, 8), 7.2, 7.2);
        cutLine(painter, QPointF(5.6, 5.6), QPointF(10.4, 10.4), 1.6);
        cutLine(painter, QPointF(10.4, 5.6), QPointF(5.6, 10.4), 1.6);
        return true;
    case SystemSymbol::folderBadgePlus:
        painter.setPen(strokePen(color, 1.2));
        painter.drawPath(badgedFolder());
        painter.setPen(strokePen(color, 1.4));
        painter.drawLine(QPointF(12.4, 9.6), QPointF(12.4, 14.6));
        painter.drawLine(QPointF(9.9, 12.1), QPointF(14.9, 12.1));
        return true;
    case SystemSymbol::folderBadgeGearshape:
        painter.setPen(strokePen(color, 1.2));
        painter.drawPath(badgedFolder());
        painter.setPen(strokePen(color, 1.1));
        painter.drawPolygon(star(QPointF(12.3, 12.1), 8, 3.4, 2.5, std::numbers::pi / 16));
        painter.drawEllipse(QPointF(12.3, 12.1), 1, 1);
        return true;
    case SystemSymbol::minusCircleFill:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(8, 8), 7.2, 7.2);
        cutLine(painter, QPointF(4.8, 8), QPointF(11.2, 8), 1.6);
        return true;
    case SystemSymbol::ellipsisCircle:
        drawRing(painter, color);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const qreal x : {5.0, 8.0, 11.0})
            painter.drawEllipse(QPointF(x, 8), 0.95, 0.95);
        return true;
    case SystemSymbol::textBadgeCheckmark:
        painter.setPen(strokePen(color, 1.3));
        painter.drawLine(QPointF(2, 4), QPointF(13, 4));
        painter.drawLine(QPointF(2, 7.6), QPointF(10, 7.6));
        painter.drawLine(QPointF(2, 11.2), QPointF(6.4, 11.2));
        painter.setPen(strokePen(color, 1.5));
        painter.drawPolyline(QPolygonF({{8.6, 11.6}, {10.6, 13.6}, {14.2, 9.4}}));
        return true;
    case SystemSymbol::squareOnSquare: {
        painter.setPen(strokePen(color, 1.2));
        const QRectF front(2.2, 5.6, 8.4, 8.4);
        QPainterPath back;
        back.addRoundedRect(QRectF(5.4, 2.2, 8.4, 8.4), 1.6, 1.6);
        QPainterPath frontArea;
        frontArea.addRect(front.adjusted(-1, -1, 1, 1));
        painter.drawPath(back.subtracted(frontArea));
        painter.drawRoundedRect(front, 1.6, 1.6);
        return true;
    }
    case SystemSymbol::docOnDocFill: {
        painter.setPen(strokePen(color, 1.1));
        QPainterPath frontArea = smallDocument(2.4, 4.2);
        QPainterPath clearance;
        clearance.addRect(QRectF(1.4, 3.2, 10.2, 12.5));
        painter.drawPath(smallDocument(5.6, 1.2).subtracted(clearance));
        painter.setPen(strokePen(color, 0.8));
        painter.setBrush(color);
        painter.drawPath(frontArea);
        return true;
    }
    case SystemSymbol::infoCircle:
        drawRing(painter, color);
        painter.setPen(strokePen(color, 1.5));
        painter.drawLine(QPointF(8, 7.3), QPointF(8, 11.2));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(8, 5), 0.95, 0.95);
        return true;
    case SystemSymbol::questionmarkCircle: {
        drawRing(painter, color);
        painter.setPen(strokePen(color, 1.35));
        QPainterPath mark;
        mark.moveTo(6.1, 6.5);
        mark.cubicTo(6.1, 4.3, 9.9, 4.3, 9.9, 6.5);
        mark.cubicTo(9.9, 8, 8, 8.1, 8, 9.5);
        painter.drawPath(mark);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(8, 11.5), 0.9, 0.9);
        return true;
    }
    case SystemSymbol::clock:
        drawRing(painter, color);
        painter.setPen(strokePen(color, 1.3));
        painter.drawPolyline(QPolygonF({{8, 4.6}, {8, 8}, {10.6, 9.6}}));
        return true;
    case SystemSymbol::magnifyingglass:
        painter.setPen(strokePen(color, 1.5));
        painter.drawEllipse(QPointF(6.8, 6.8), 4.6, 4.6);
        painter.setPen(strokePen(color, 2));
        painter.drawLine(QPointF(10.3, 10.3), QPointF(14.2, 14.2));
        return true;
    case SystemSymbol::wandAndStars:
        painter.setPen(strokePen(color, 1.8));
        painter.drawLine(QPointF(2.2, 13.8), QPointF(9.6, 6.4));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(star(QPointF(11.8, 4.2), 4, 2.8, 0.8));
        painter.drawPolygon(star(QPointF(5.2, 3.6), 4, 1.9, 0.6));
        painter.drawPolygon(star(QPointF(12.6, 11.2), 4, 1.9, 0.6));
        return true;
    default:
        return false;
    }
}

// A U-turn arrow on the 16 grid: along the top towards `pointsLeft`'s side, round and back.
void drawUturn(QPainter& painter, const QColor& color, bool pointsLeft)
{
    painter.save();
    if (!pointsLeft) {
        painter.translate(16, 0);
        painter.scale(-1, 1);
    }
    painter.setPen(strokePen(color, 1.4));
    QPainterPath turn;
    turn.moveTo(2.6, 5.6);
    turn.lineTo(9.6, 5.6);
    turn.arcTo(QRectF(6.6, 5.6, 7, 7), 90, -180);
    turn.lineTo(5.4, 12.6);
    painter.drawPath(turn);
    painter.drawPolyline(QPolygonF({{5.2, 3}, {2.6, 5.6}, {5.2, 8.2}}));
    painter.restore();
}

// Draws one of the data workbench's symbols on the 16 grid; false for any other.
bool drawDataSymbol(QPainter& painter, SystemSymbol symbol, const QColor& color)
{
    switch (symbol) {
    case SystemSymbol::exclamationmarkCircle:
        drawRing(painter, color);
        painter.setPen(strokePen(color, 1.5));
        painter.drawLine(QPointF(8, 4.6), QPointF(8, 8.8));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(8, 11.2), 0.95, 0.95);
        return true;
    case SystemSymbol::arrowUturnBackward:
        drawUturn(painter, color, true);
        return true;
    case SystemSymbol::arrowUturnForward:
        drawUturn(painter, color, false);
        return true;
    case SystemSymbol::photo:
        painter.setPen(strokePen(color, 1.2));
        painter.drawRoundedRect(QRectF(1.8, 2.8, 12.4, 10.4), 1.6, 1.6);
        painter.drawPolyline(QPolygonF({{2.6, 12}, {6.4, 8}, {9, 10.4}, {10.8, 8.8}, {13.6, 12}}));
        painter.drawEllipse(QPointF(10.6, 5.8), 1.1, 1.1);
        return true;
    case SystemSymbol::rectangleGrid2x2:
        painter.setPen(strokePen(color, 1.2));
        for (const QPointF& corner : {QPointF(2, 2), QPointF(8.8, 2), QPointF(2, 8.8), QPointF(8.8, 8.8)})
            painter.drawRoundedRect(QRectF(corner, QSizeF(5.2, 5.2)), 1.2, 1.2);
        return true;
    case SystemSymbol::waveformPathEcg:
        painter.setPen(strokePen(color, 1.3));
        painter.drawPolyline(
            QPolygonF({{1, 8.5}, {4.2, 8.5}, {5.6, 5.5}, {7.4, 13}, {9.4, 2.6}, {11.2, 10.4}, {12.2, 8.5}, {15, 8.5}}));
        return true;
    case SystemSymbol::chartXyaxisLine:
        painter.setPen(strokePen(color, 1.2));
        painter.drawPolyline(QPolygonF({{2, 1.8}, {2, 14}, {14.4, 14}}));
        painter.setPen(strokePen(color, 1.4));
        painter.drawPolyline(QPolygonF({{4, 11.2}, {7, 7.4}, {9.4, 9.2}, {13.6, 3.8}}));
        return true;
    default:
        return false;
    }
}

constexpr qreal kShelfGrid = 24;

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
    painter.fillPath(tray, colour);
    painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    drawDownArrow(painter, 12, 2.5, 11, 3.6);
}

void paintArrowDownCircle(QPainter& painter, const QColor& colour)
{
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
    circle.arcMoveTo(ring, 160);
    circle.arcTo(ring, 160, -300);
    painter.drawPath(circle);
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

void paintTray(QPainter& painter)
{
    QPainterPath tray;
    tray.moveTo(2.5, 13);
    tray.lineTo(5.5, 4.5);
    tray.lineTo(18.5, 4.5);
    tray.lineTo(21.5, 13);
    tray.lineTo(21.5, 18.5);
    tray.quadTo(21.5, 20.5, 19.5, 20.5);
    tray.lineTo(4.5, 20.5);
    tray.quadTo(2.5, 20.5, 2.5, 18.5);
    tray.closeSubpath();
    painter.drawPath(tray);
    const QPointF rim[] = {{2.5, 13}, {8, 13}, {9.5, 16}, {14.5, 16}, {16, 13}, {21.5, 13}};
    painter.drawPolyline(rim, 6);
}

// Two arcs chasing each other round a circle, each ending in an arrowhead.
void paintTwoCirclingArrows(QPainter& painter)
{
    const QRectF ring(4, 4, 16, 16);
    QPainterPath arcs;
    arcs.arcMoveTo(ring, 20);
    arcs.arcTo(ring, 20, 140);
    arcs.arcMoveTo(ring, 200);
    arcs.arcTo(ring, 200, 140);
    painter.drawPath(arcs);
    const QPointF upper[] = {{1.8, 9.2}, {4.6, 12.4}, {7.6, 9.6}};
    painter.drawPolyline(upper, 3);
    const QPointF lower[] = {{16.4, 14.4}, {19.4, 11.6}, {22.2, 14.8}};
    painter.drawPolyline(lower, 3);
}

void paintArrowRight(QPainter& painter)
{
    painter.drawLine(QPointF(4, 12), QPointF(20, 12));
    const QPointF head[] = {{14, 6}, {20, 12}, {14, 18}};
    painter.drawPolyline(head, 3);
}

void paintSidebarLeading(QPainter& painter)
{
    painter.drawRoundedRect(QRectF(2.5, 4, 19, 16), 2.5, 2.5);
    painter.drawLine(QPointF(9, 4), QPointF(9, 20));
    painter.drawLine(QPointF(4.8, 8), QPointF(6.8, 8));
    painter.drawLine(QPointF(4.8, 11), QPointF(6.8, 11));
}

} // namespace

void paintSymbol(QPainter& painter, SystemSymbol symbol, const QRectF& box, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.setBrush(Qt::NoBrush);
    painter.scale(box.width() / kSheetGrid, box.height() / kSheetGrid);
    if (drawSheetSymbol(painter, symbol, colour) || drawWindowSymbol(painter, symbol, colour)
        || drawInventorySymbol(painter, symbol, colour) || drawDataSymbol(painter, symbol, colour)) {
        painter.restore();
        return;
    }
    painter.scale(kSheetGrid / kShelfGrid, kSheetGrid / kShelfGrid);
    painter.setPen(QPen(colour, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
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
    case SystemSymbol::tray:
        paintTray(painter);
        break;
    case SystemSymbol::arrowTriangle2Circlepath:
        paintTwoCirclingArrows(painter);
        break;
    case SystemSymbol::arrowRight:
        paintArrowRight(painter);
        break;
    case SystemSymbol::sidebarLeading:
        paintSidebarLeading(painter);
        break;
    default:
        break; // drawn above
    }
    painter.restore();
}

QPixmap symbolPixmap(SystemSymbol symbol, const QColor& colour, int size, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintSymbol(painter, symbol, QRectF(0, 0, size, size), colour);
    return pixmap;
}

QIcon symbolIcon(SystemSymbol symbol, const QColor& colour)
{
    QIcon icon;
    for (const int size : {16, 24, 32})
        for (const qreal ratio : {1.0, 2.0})
            icon.addPixmap(symbolPixmap(symbol, colour, size, ratio));
    return icon;
}

QLabel* symbolLabel(SystemSymbol symbol, const QColor& colour, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    const int size = QFontMetrics(font).height();
    label->setPixmap(symbolPixmap(symbol, colour, size, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

} // namespace quillbrae
