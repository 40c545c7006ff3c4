/*
 * Loads a one-colour SVG drawing from the resources and draws it in a chosen colour. The colour's
 * hex RGB replaces every `currentColor` in the file text before parsing, and its alpha is kept
 * apart as an opacity. That opacity is multiplied into the painter's own when drawing. Painting,
 * pixmaps and icons all go through render(), and icons share the same parsed renderer through a
 * shared_ptr. Icon modes other than Normal are derived from the normal image by the application
 * style.
 */
#include "Foundation/TintedSvg.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace quillbrae {
namespace {

std::shared_ptr<QSvgRenderer> tintedRenderer(const QString& resourcePath, const QColor& colour)
{
    QFile file(resourcePath);
    // The drawings are compiled into the program, so one that does not open is a fault of the build.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The drawing %s is missing from the resources", qUtf8Printable(resourcePath));
    QByteArray document = file.readAll();
    // The HexRgb name leaves out alpha; for example, QColor(30, 90, 200, 128) writes "#1e5ac8"
    // into the file, and the 0.5 alpha becomes opacity_ in the constructor.
    document.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    auto renderer = std::make_shared<QSvgRenderer>(document);
    if (!renderer->isValid())
        qFatal("The drawing %s is not a valid SVG document", qUtf8Printable(resourcePath));
    return renderer;
}

void render(QSvgRenderer& renderer, qreal opacity, QPainter& painter, const QRectF& box)
{
    // Saving first and restoring after keeps the antialiasing hint and the reduced opacity from
    // carrying into the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplying keeps any opacity the caller had already set; for example, 0.5 on a painter at
    // 0.8 draws at 0.4.
    painter.setOpacity(painter.opacity() * opacity);
    renderer.render(&painter, box);
    painter.restore();
}

QPixmap renderedPixmap(QSvgRenderer& renderer, qreal opacity, QSize deviceSize, qreal devicePixelRatio)
{
    QPixmap pixmap(deviceSize);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The box is given in device-independent units because the painter scales by the pixmap's
    // ratio; for example, 48 by 48 device pixels at ratio 2 gives a 24 by 24 box, which fills the
    // whole pixmap.
    render(renderer, opacity, painter, QRectF(QPointF(0, 0), QSizeF(deviceSize) / devicePixelRatio));
    return pixmap;
}

// QIcon asks its engine for pixmaps in device pixels, so each comes out sharp at the screen's ratio.
class TintedSvgIconEngine final : public QIconEngine {
public:
    TintedSvgIconEngine(std::shared_ptr<QSvgRenderer> renderer, qreal opacity)
        : renderer_(std::move(renderer)), opacity_(opacity)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The normal state is drawn from the outlines directly; other modes need a pixmap for the
        // style to grey.
        if (mode == QIcon::Normal) {
            render(*renderer_, opacity_, *painter, rect);
            return;
        }
        const qreal ratio = painter->device()->devicePixelRatioF();
        // The pixmap is made at device size so it stays sharp; for example, a 20 by 20 rect on a
        // 1.5 ratio device asks for 30 by 30 pixels.
        QPixmap shown = pixmap(rect.size() * ratio, mode, state);
        shown.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, shown);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        // Here the size is already in device pixels, so the drawing is rendered at ratio 1.
        const QPixmap normal = renderedPixmap(*renderer_, opacity_, size, 1.0);
        // generatedIconPixmap needs a widget style, which exists only under a QApplication.
        // Without one, every mode gets the normal image.
        auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (mode == QIcon::Normal || application == nullptr)
            return normal;
        QStyleOption option;
        option.palette = QApplication::palette();
        const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, normal, &option);
        // A style that produces nothing for a mode falls back to the normal image.
        return generated.isNull() ? normal : generated;
    }

    // The clone shares the parsed renderer instead of loading the file again.
    QIconEngine* clone() const override { return new TintedSvgIconEngine(renderer_, opacity_); }

    QString key() const override { return QStringLiteral("TintedSvg"); }

private:
    std::shared_ptr<QSvgRenderer> renderer_;
    qreal opacity_;
};

} // namespace

TintedSvg::TintedSvg(const QString& resourcePath, const QColor& colour)
    : renderer_(tintedRenderer(resourcePath, colour)), opacity_(colour.alphaF())
{
}

void TintedSvg::paint(QPainter& painter, const QRectF& box) const
{
    render(*renderer_, opacity_, painter, box);
}

QPixmap TintedSvg::pixmap(int size, qreal devicePixelRatio) const
{
    return renderedPixmap(*renderer_, opacity_, QSize(size, size) * devicePixelRatio, devicePixelRatio);
}

QIcon TintedSvg::icon() const
{
    return QIcon(new TintedSvgIconEngine(renderer_, opacity_));
}

} // namespace quillbrae
