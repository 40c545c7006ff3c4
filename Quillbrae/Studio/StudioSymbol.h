#pragma once

#include <QColor>
#include <QPixmap>

namespace quillbrae {

// The symbols the studio's editor shows, named after the symbol names of its design. Icon themes
// differ between desktops and lack several of them, so each is a line drawing of our own in the
// resources (Studio/Symbols), shown in one colour.
enum class StudioSymbol {
    chartXyaxisLine, // a chart that cannot be made yet
    chartBar, // a chart that cannot be drawn
    checkmarkCircle, // a finished export
    checkmarkCircleFill, // the chosen preset
    circle, // a preset not chosen
    xmarkCircle, // why a preset is unavailable
    handRaised, // a preset's privacy warning
    speedometer, // a preset's performance warning
    arrowTriangle2Circlepath, // a newer dataset version
    infoCircle, // a dataset notice
    exclamationmarkTriangle, // a warning or an input error
    exclamationmarkTriangleFill, // a stale visualization
    minusCircle, // removing a filter
};

// The symbol as a square image of `size` device-independent pixels; filled symbols leave their
// inner marks in white.
QPixmap studioSymbolPixmap(StudioSymbol symbol, const QColor& colour, int size, qreal devicePixelRatio);

} // namespace quillbrae
