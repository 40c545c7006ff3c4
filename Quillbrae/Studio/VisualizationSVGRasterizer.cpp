/*
 * Draws a checked SVG document into an image of the requested size times scale, filled first with
 * white or transparent. rasterizedPNG uses rasterizedImage and then encodes the result. Every
 * failure, whether loading the document, allocating the image, starting the painter or encoding,
 * becomes a VisualizationExportError of kind renderingFailed.
 */
#include "Studio/VisualizationSVGRasterizer.h"

#include "Charts/VisualizationExportError.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

namespace quillbrae::VisualizationExportService {

namespace {

[[noreturn]] void throwRenderingFailed()
{
    throw VisualizationExportError(VisualizationExportError::Kind::renderingFailed);
}

} // namespace

QImage rasterizedImage(QByteArrayView svg, int width, int height, int scale, VisualizationExportBackground background)
{
    QSvgRenderer renderer;
    // The renderer reads the bytes during the call only, so they need no copy of their own.
    if (!renderer.load(QByteArray::fromRawData(svg.data(), svg.size())) || !renderer.isValid())
        throwRenderingFailed();
    // For example, 480 by 280 at scale 4 gives 1920 by 1120. A size the image cannot allocate
    // leaves it null.
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throwRenderingFailed();
    // The premultiplied format makes a transparent fill all zeros, so undrawn pixels stay fully
    // clear.
    image.fill(background == VisualizationExportBackground::white ? Qt::white : Qt::transparent);
    {
        // The painter is scoped so it ends before the image is returned.
        QPainter painter;
        if (!painter.begin(&image))
            throwRenderingFailed();
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // The document's view box is stretched over the whole image.
        renderer.render(&painter, QRectF(0, 0, image.width(), image.height()));
    }
    return image;
}

QByteArray rasterizedPNG(QByteArrayView svg, int width, int height, int scale, VisualizationExportBackground background)
{
    const QImage image = rasterizedImage(svg, width, height, scale, background);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes, so a successful write leaves the whole PNG in the
    // returned array.
    if (!buffer.open(QIODevice::WriteOnly) || !QImageWriter(&buffer, "png").write(image))
        throwRenderingFailed();
    return bytes;
}

} // namespace quillbrae::VisualizationExportService
