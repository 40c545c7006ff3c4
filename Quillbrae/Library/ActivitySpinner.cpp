/*
 * Draws a ten-spoke activity indicator in the window text colour, with the spoke at step_ fully
 * opaque and the ones behind it fading. A basic timer advances step_ every 80 ms and repaints. The
 * timer starts when the widget is shown and stops when it is hidden.
 */
#include "Library/ActivitySpinner.h"

#include <QPainter>
#include <QTimerEvent>

#include <cmath>
#include <numbers>

namespace quillbrae {
namespace {

constexpr int kSpokes = 10;
constexpr int kStepMilliseconds = 80;

} // namespace

ActivitySpinner::ActivitySpinner(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ActivitySpinner::sizeHint() const
{
    // Sized to a line of text, so the spinner fits beside a label in the same font.
    const int side = fontMetrics().height();
    return {side, side};
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QColor colour = palette().color(QPalette::WindowText);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // The spoke at the current step is darkest; the ones behind it fade out.
        const int age = (step_ - spoke + kSpokes) % kSpokes;
        colour.setAlphaF(float(1.0 - 0.85 * age / kSpokes));
        painter.setPen(QPen(colour, side / 9, Qt::SolidLine, Qt::RoundCap));
        const qreal angle = 2 * std::numbers::pi * spoke / kSpokes;
        // Angle 0 points up, and with y growing downward a rising spoke index goes clockwise, so
        // the darkest spoke turns clockwise as step_ grows.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        // Each spoke runs from 22% to 44% of the side out from the centre, leaving room for the
        // round cap of a side / 9 wide pen inside the box.
        painter.drawLine(direction * side * 0.22, direction * side * 0.44);
    }
}

void ActivitySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_.start(kStepMilliseconds, this);
}

void ActivitySpinner::hideEvent(QHideEvent* event)
{
    timer_.stop();
    QWidget::hideEvent(event);
}

void ActivitySpinner::timerEvent(QTimerEvent* event)
{
    // Timers other than the spinner's are passed on to QWidget.
    if (event->timerId() != timer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    step_ = (step_ + 1) % kSpokes;
    update();
}

} // namespace quillbrae
