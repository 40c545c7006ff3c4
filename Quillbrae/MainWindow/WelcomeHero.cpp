/*
 * Paints a fixed illustration: a gradient background, a shelf of book spines, two tilted papers,
 * an arrow and three file rows. Everything is drawn in canvas coordinates of 472 by 200, then
 * scaled uniformly into the widget from its top-left corner and clipped to a rounded outline.
 * heightForWidth gives the height that keeps that ratio, and the size hint is the canvas size
 * itself.
 */
#include "MainWindow/WelcomeHero.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quillbrae {
namespace {

// The picture is drawn on a 472 by 200 canvas and scaled to the widget, aspect ratio kept.
constexpr qreal kCanvasWidth = 472;
constexpr qreal kCanvasHeight = 200;
constexpr qreal kCornerRadius = 10;

// Translating to the sheet's center and drawing a box centered on the origin makes the angle turn
// the paper in place; save and restore keep the transform from reaching later drawing.
void drawPaper(QPainter& painter, const QRectF& sheet, qreal angle, const QColor& band)
{
    painter.save();
    painter.translate(sheet.center());
    painter.rotate(angle);
    const QRectF box(-sheet.width() / 2, -sheet.height() / 2, sheet.width(), sheet.height());
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box, 4, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawRect(QRectF(box.left() + 10, box.top() + 12, box.width() - 20, 8));
    painter.setBrush(QColor(0, 0, 0, 30));
    for (int line = 0; line < 6; ++line)
        painter.drawRect(
            QRectF(box.left() + 10, box.top() + 30 + line * 10, box.width() - (line % 3 == 2 ? 40 : 20), 4));
    painter.restore();
}

void drawCanvas(QPainter& painter)
{
    QLinearGradient sky(0, 0, kCanvasWidth, kCanvasHeight);
    sky.setColorAt(0, QColor(0x2f, 0x5d, 0xa8));
    sky.setColorAt(1, QColor(0x2a, 0x9d, 0x8f));
    painter.fillRect(QRectF(0, 0, kCanvasWidth, kCanvasHeight), sky);

    // A shelf of book spines on the left.
    const QColor spines[] = {
        {0xf4, 0xa2, 0x61}, {0xe9, 0xc4, 0x6a}, {0xe7, 0x6f, 0x51}, {0xf1, 0xfa, 0xee}, {0x8e, 0xca, 0xe6}};
    painter.setPen(Qt::NoPen);
    qreal x = 28;
    for (int book = 0; book < 5; ++book) {
        // Odd books are 18 taller and each book is 3 shorter than the last: 96, 111, 90, 105, 84,
        // all standing on the shelf at y 160.
        const qreal height = 96 + (book % 2) * 18 - book * 3;
        painter.setBrush(spines[book]);
        painter.drawRoundedRect(QRectF(x, 160 - height, 18, height), 2, 2);
        // Steps of 22 for 18-wide spines leave 4 between books.
        x += 22;
    }
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.drawRect(QRectF(20, 160, 130, 5));

    // Loose papers in the middle, fanned out.
    drawPaper(painter, QRectF(176, 44, 78, 104), -12, QColor(0xe7, 0x6f, 0x51));
    drawPaper(painter, QRectF(200, 40, 78, 104), 4, QColor(0xe9, 0xc4, 0x6a));

    // An arrow to the tidy files on the right.
    QPen arrow(QColor(255, 255, 255, 200), 3);
    arrow.setCapStyle(Qt::RoundCap);
    painter.setPen(arrow);
    painter.drawLine(QPointF(296, 100), QPointF(326, 100));
    painter.drawLine(QPointF(318, 92), QPointF(326, 100));
    painter.drawLine(QPointF(318, 108), QPointF(326, 100));

    // Three named files, one under the other.
    for (int file = 0; file < 3; ++file) {
        // Rows at y 50, 86 and 122; the first text line narrows by 8 per row: 70, 62, 54.
        const QRectF row(340, 50 + file * 36, 112, 26);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.drawRoundedRect(row, 5, 5);
        // The file icons reuse the first three spine colors.
        painter.setBrush(spines[file]);
        painter.drawRoundedRect(QRectF(row.left() + 6, row.top() + 5, 12, 16), 2, 2);
        painter.setBrush(QColor(0, 0, 0, 60));
        painter.drawRect(QRectF(row.left() + 24, row.top() + 8, 70 - file * 8, 4));
        painter.drawRect(QRectF(row.left() + 24, row.top() + 15, 44, 3));
    }
}

} // namespace

WelcomeHero::WelcomeHero(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(tr("Papers on a shelf becoming neatly named files"));
}

int WelcomeHero::heightForWidth(int width) const
{
    // Keeps the canvas ratio: a width of 944 gives a height of 400.
    return qRound(width * kCanvasHeight / kCanvasWidth);
}

QSize WelcomeHero::sizeHint() const
{
    return QSize(int(kCanvasWidth), int(kCanvasHeight));
}

void WelcomeHero::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The smaller ratio lets the whole canvas fit: a 944 by 300 widget scales by 1.5, giving a 708
    // by 300 picture at the left and leaving the rest unpainted.
    const qreal scale = qMin(width() / kCanvasWidth, height() / kCanvasHeight);
    const QRectF picture(0, 0, kCanvasWidth * scale, kCanvasHeight * scale);
    QPainterPath outline;
    // The clip is set before scaling, so it is in widget coordinates and the corner radius stays
    // 10 at any size.
    outline.addRoundedRect(picture, kCornerRadius, kCornerRadius);
    painter.save();
    painter.setClipPath(outline);
    painter.scale(scale, scale);
    drawCanvas(painter);
    painter.restore();
    // The outline lies inside the picture's edge.
    QColor separator = palette().color(QPalette::Mid);
    separator.setAlphaF(0.3);
    painter.setPen(QPen(separator, 0.5));
    painter.setBrush(Qt::NoBrush);
    // Inset by a quarter pixel, half the 0.5 pen, so the whole stroke falls within the picture.
    painter.drawRoundedRect(picture.adjusted(0.25, 0.25, -0.25, -0.25), kCornerRadius, kCornerRadius);
}

} // namespace quillbrae
