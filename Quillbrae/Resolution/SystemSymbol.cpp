/*
 * Paints a fixed set of one-colour status symbols with QPainter on a 16-unit grid, and offers them
 * as a pixmap, a multi-size icon or a label sized to a font. symbolPixmap makes a transparent
 * pixmap that respects the device pixel ratio, scales the painter from the grid to the requested
 * size, and hands it to draw. draw picks the shapes for each symbol, and the filled symbols then
 * cut a tick out of their fill. symbolIcon and symbolLabel both build on symbolPixmap.
 */
#include "Resolution/SystemSymbol.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace quillbrae {
namespace {

// The symbols are drawn on a 16 by 16 grid, scaled to the requested size.
constexpr qreal kGrid = 16;

// Round caps and joins keep short strokes and polygon corners soft at small sizes.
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
    // DestinationOut erases wherever the stroke falls, whatever colour the fill had, and leaves
    // those pixels transparent. The mode goes back to SourceOver afterwards so later drawing with
    // the same painter blends normally.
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
    // Makes 2 × points vertices spaced pi/points apart, starting straight up and going clockwise
    // on screen, with even indices on the outer radius. For 4 points the vertices are 45 degrees
    // apart.
    for (int i = 0; i < points * 2; ++i) {
        const qreal angle = rotation + std::numbers::pi * i / points;
        const qreal radius = i % 2 == 0 ? outer : inner;
        polygon << centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
    }
    return polygon;
}

void draw(QPainter& painter, SystemSymbol symbol, const QColor& color)
{
    const QPointF centre(8, 8);
    switch (symbol) {
    case SystemSymbol::checkmarkCircleFill:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // A radius of 7.2 around the centre (8, 8) leaves 0.8 grid units of margin on each side.
        painter.drawEllipse(centre, 7.2, 7.2);
        cutCheckmark(painter);
        return;
    case SystemSymbol::circleDashed: {
        QPen pen = strokePen(color, 1.3);
        pen.setCapStyle(Qt::FlatCap);
        // Qt measures dash lengths in pen widths, so 2.2 and 1.6 at width 1.3 become about 2.9 and
        // 2.1 grid units.
        pen.setDashPattern({2.2, 1.6});
        painter.setPen(pen);
        painter.drawEllipse(centre, 6.4, 6.4);
        return;
    }
    case SystemSymbol::minusCircle:
        painter.setPen(strokePen(color, 1.3));
        painter.drawEllipse(centre, 6.4, 6.4);
        painter.setPen(strokePen(color, 1.5));
        painter.drawLine(QPointF(5, 8), QPointF(11, 8));
        return;
    case SystemSymbol::checkmarkSealFill:
        painter.setPen(strokePen(color, 0.8));
        painter.setBrush(color);
        // A ten-pointed star with radii 7.4 and 6.2 gives a wavy seal edge, and the thin
        // round-joined pen in the same colour softens its points.
        painter.drawPolygon(star(centre, 10, 7.4, 6.2));
        cutCheckmark(painter);
        return;
    case SystemSymbol::exclamationmarkTriangle:
        painter.setPen(strokePen(color, 1.3));
        painter.drawPolygon(QPolygonF({{8, 1.8}, {14.8, 14}, {1.2, 14}}));
        painter.setPen(strokePen(color, 1.5));
        painter.drawLine(QPointF(8, 6.2), QPointF(8, 9.6));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(8, 11.9), 0.9, 0.9);
        return;
    case SystemSymbol::lock: {
        painter.setPen(strokePen(color, 1.4));
        QPainterPath shackle;
        shackle.moveTo(5, 7.2);
        shackle.lineTo(5, 5);
        // The arc starts at 180 degrees, the left side of a 6 by 6 box centred at y 5, and sweeps
        // -180, clockwise over the top. It joins the legs at x 5 and x 11.
        shackle.arcTo(QRectF(5, 2, 6, 6), 180, -180);
        shackle.lineTo(11, 7.2);
        painter.drawPath(shackle);
        painter.setPen(strokePen(color, 1.3));
        painter.drawRoundedRect(QRectF(3.2, 7.2, 9.6, 7.4), 1.5, 1.5);
        painter.setPen(strokePen(color, 1.5));
        painter.drawLine(QPointF(8, 10.2), QPointF(8, 11.8));
        return;
    }
    case SystemSymbol::gearshape:
        painter.setPen(strokePen(color, 1.2));
        // Eight teeth means a vertex step of pi/8. A rotation of pi/16, half that step, moves the
        // teeth off the vertical axis.
        painter.drawPolygon(star(centre, 8, 7.2, 5.4, std::numbers::pi / 16));
        painter.drawEllipse(centre, 2.2, 2.2);
        return;
    case SystemSymbol::sparkleMagnifyingGlass:
        painter.setPen(strokePen(color, 1.5));
        painter.drawEllipse(QPointF(6.6, 6.6), 5, 5);
        painter.setPen(strokePen(color, 2.1));
        painter.drawLine(QPointF(10.4, 10.4), QPointF(14.6, 14.6));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // A small four-pointed sparkle sits at the lens centre (6.6, 6.6), inside the 5-unit
        // circle.
        painter.drawPolygon(star(QPointF(6.6, 6.6), 4, 2.8, 0.8));
        return;
    }
}

} // namespace

QPixmap symbolPixmap(SystemSymbol symbol, const QColor& color, int size, qreal devicePixelRatio)
{
    // The backing store is size × ratio device pixels, so 16 at ratio 2 gives 32 by 32.
    // setDevicePixelRatio makes it lay out at 16.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // The pixmap is filled with transparency first because a new QPixmap's contents are undefined.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Once the ratio is set, the painter works in device-independent units, so scaling by size/16
    // maps the grid onto the requested size. At size 24 one grid unit is 1.5 units.
    painter.scale(size / kGrid, size / kGrid);
    painter.setBrush(Qt::NoBrush);
    draw(painter, symbol, color);
    return pixmap;
}

QIcon symbolIcon(SystemSymbol symbol, const QColor& color)
{
    QIcon icon;
    // Adds six pixmaps, three sizes each at ratios 1 and 2.
    for (const int size : {16, 24, 32})
        for (const qreal ratio : {1.0, 2.0})
            icon.addPixmap(symbolPixmap(symbol, color, size, ratio));
    return icon;
}

QLabel* symbolLabel(SystemSymbol symbol, const QColor& color, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The label is a square as tall as the font's line height. Its pixmap is drawn at the ratio
    // the label reports when it is created.
    const int size = QFontMetrics(font).height();
    label->setPixmap(symbolPixmap(symbol, color, size, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

} // namespace quillbrae
