#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QSvgRenderer;

namespace quillbrae {

// A one-colour drawing from the app's resources in the colour asked for: its `currentColor` takes
// that colour (its alpha as the drawing's opacity), so one file serves every tint, and it is drawn
// from the outlines at whatever size and pixel ratio it is shown. Parts the file draws in white stay
// white.
class TintedSvg {
public:
    TintedSvg(const QString& resourcePath, const QColor& colour);

    void paint(QPainter& painter, const QRectF& box) const;
    // A square image of `size` device-independent pixels on a transparent ground.
    QPixmap pixmap(int size, qreal devicePixelRatio) const;
    // An icon drawn anew for each size asked, greyed by the style when disabled.
    QIcon icon() const;

private:
    std::shared_ptr<QSvgRenderer> renderer_;
    qreal opacity_;
};

} // namespace quillbrae
