#include "Studio/StudioSymbol.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillbrae {

namespace {

// Every symbol is drawn on a grid of 24 by 24 units.
constexpr double kGrid = 24.0;
const QRectF kRing(2.5, 2.5, 19, 19);

QPen line(const QColor& colour, double width = 1.9)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawRing(QPainter& painter, const QColor& colour)
{
    painter.setPen(line(colour));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(kRing);
}

QPainterPath triangle()
{
    QPainterPath path;
    path.moveTo(12, 2.8);
    path.lineTo(22, 20.5);
    path.lineTo(2, 20.5);
    path.closeSubpath();
    return path;
}

void drawExclamation(QPainter& painter, const QColor& colour)
{
    painter.setPen(line(colour, 2.2));
    painter.drawLine(QPointF(12, 9), QPointF(12, 14));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(12, 17.4), 1.25, 1.25);
}

// An arc of the circle around the centre from `start` degrees over `span` degrees (counter-clockwise
// for a positive span, 0 at three o'clock), ending in an arrowhead.
void drawArrowArc(QPainter& painter, const QColor& colour, double start, double span)
{
    const QRectF box(4, 4, 16, 16);
    painter.setPen(line(colour));
    painter.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.arcMoveTo(box, start);
    arc.arcTo(box, start, span);
    painter.drawPath(arc);

    const double end = (start + span) * M_PI / 180.0;
    const QPointF tip(12 + 8 * std::cos(end), 12 - 8 * std::sin(end));
    // The tangent in the direction of travel.
    const double direction = span > 0 ? 1.0 : -1.0;
    const QPointF tangent(-std::sin(end) * direction, -std::cos(end) * direction);
    const QPointF normal(-tangent.y(), tangent.x());
    const QPointF head[] = {tip - tangent * 3.2 + normal * 3.0, tip, tip - tangent * 3.2 - normal * 3.0};
    painter.drawPolyline(head, 3);
}

void paint(QPainter& painter, StudioSymbol symbol, const QColor& colour)
{
    switch (symbol) {
    case StudioSymbol::checkmarkCircleFill: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(1.5, 1.5, 21, 21));
        painter.setPen(line(Qt::white, 2.4));
        const QPointF check[] = {{7, 12.5}, {10.5, 16}, {17, 8.5}};
        painter.drawPolyline(check, 3);
        return;
    }
    case StudioSymbol::circle:
        drawRing(painter, colour);
        return;
    case StudioSymbol::xmarkCircle:
        drawRing(painter, colour);
        painter.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        painter.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
        return;
    case StudioSymbol::minusCircle:
        drawRing(painter, colour);
        painter.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
        return;
    case StudioSymbol::infoCircle:
        drawRing(painter, colour);
        painter.setPen(line(colour, 2.2));
        painter.drawLine(QPointF(12, 10.8), QPointF(12, 16.5));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(12, 7.6), 1.25, 1.25);
        return;
    case StudioSymbol::exclamationmarkTriangle:
        painter.setPen(line(colour));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(triangle());
        drawExclamation(painter, colour);
        return;
    case StudioSymbol::exclamationmarkTriangleFill:
        painter.setPen(line(colour));
        painter.setBrush(colour);
        painter.drawPath(triangle());
        drawExclamation(painter, Qt::white);
        return;
    case StudioSymbol::arrowTriangle2Circlepath:
        drawArrowArc(painter, colour, 20, 140);
        drawArrowArc(painter, colour, 200, 140);
        return;
    case StudioSymbol::speedometer: {
        painter.setPen(line(colour));
        painter.setBrush(Qt::NoBrush);
        QPainterPath dial;
        const QRectF box(2.5, 4.5, 19, 19);
        dial.arcMoveTo(box, -20);
        dial.arcTo(box, -20, 220);
        painter.drawPath(dial);
        painter.setPen(line(colour, 2.2));
        painter.drawLine(QPointF(12, 14), QPointF(16.5, 8.5));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(12, 14), 1.8, 1.8);
        return;
    }
    case StudioSymbol::handRaised: {
        painter.setPen(line(colour, 1.7));
        painter.setBrush(Qt::NoBrush);
        // Four fingers, a thumb and the palm below them.
        const double fingers[][2] = {{7.5, 7}, {10.5, 4.5}, {13.5, 4.5}, {16.5, 6.5}};
        for (const auto& finger : fingers)
            painter.drawLine(QPointF(finger[0], finger[1]), QPointF(finger[0], 13));
        QPainterPath palm;
        palm.moveTo(7.5, 12);
        palm.lineTo(7.5, 16.5);
        palm.quadTo(8.5, 21.5, 12.5, 21.5);
        palm.quadTo(16.5, 21.5, 16.5, 17);
        palm.lineTo(16.5, 12);
        painter.drawPath(palm);
        QPainterPath thumb;
        thumb.moveTo(7.5, 16.5);
        thumb.lineTo(5.2, 13.2);
        thumb.quadTo(4.2, 11.8, 3.6, 13);
        thumb.lineTo(6.5, 19);
        painter.drawPath(thumb);
        return;
    }
    }
}

} // namespace

QPixmap studioSymbolPixmap(StudioSymbol symbol, const QColor& colour, int size, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kGrid, size / kGrid);
    paint(painter, symbol, colour);
    return pixmap;
}

} // namespace quillbrae
