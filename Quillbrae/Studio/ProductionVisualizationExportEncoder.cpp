#include "Studio/ProductionVisualizationExportEncoder.h"

#include "Charts/ChartTypography.h"
#include "Charts/VisualizationExportError.h"
#include "Charts/VisualizationHTMLExport.h"
#include "Charts/VisualizationSceneBuilder.h"
#include "Platform/Cancellation.h"
#include "Platform/ICUSupport.h"
#include "Studio/ChartTypeface.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <charconv>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <variant>

namespace quillbrae {

namespace {

constexpr std::int64_t kMaximumCanvasArea = 4'000'000;
constexpr std::size_t kMarksBetweenReports = 16;
constexpr char kDefaultTextColour[] = "#20242a";

[[noreturn]] void throwRenderingFailed()
{
    throw VisualizationExportError(VisualizationExportError::Kind::renderingFailed);
}

// The state every export starts from: a mark whose style names no colour before any other mark
// did is painted black.
void prepare(QPainter& painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
}

// Each mark is painted with the style already applied to the painter.

// Fills and outlines a closed shape as its style asks: a shape without a fill is only outlined, one
// without a stroke only filled. The painter's own shapes are drawn, as they cost a fraction of a
// path: a chart can hold a hundred thousand of them.
template <typename DrawShape>
void paintShape(QPainter& painter, const VisualizationSceneStyle& style, DrawShape draw)
{
    if (style.fill && style.stroke) {
        draw();
        return;
    }
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    if (style.fill)
        painter.setPen(Qt::NoPen);
    else
        painter.setBrush(Qt::NoBrush);
    draw();
    painter.setPen(pen);
    painter.setBrush(brush);
}

void paint(QPainter& painter, const VisualizationSceneMark::Rect& rect)
{
    paintShape(painter, rect.style, [&] { painter.drawRect(QRectF(rect.x, rect.y, rect.width, rect.height)); });
}

void paint(QPainter& painter, const VisualizationSceneMark::Circle& circle)
{
    paintShape(painter, circle.style,
               [&] { painter.drawEllipse(QPointF(circle.x, circle.y), circle.radius, circle.radius); });
}

void paint(QPainter& painter, const VisualizationSceneMark::Line& line)
{
    painter.drawLine(QLineF(line.x1, line.y1, line.x2, line.y2));
}

void paint(QPainter& painter, const VisualizationSceneMark::Polyline& polyline)
{
    const auto& points = polyline.points;
    if (points.empty())
        return;
    if (points.size() > VisualizationSceneMark::Polyline::kPointsStrokedAsOnePath) {
        std::vector<QLineF> segments;
        segments.reserve(points.size() - 1);
        for (std::size_t index = 1; index < points.size(); ++index)
            segments.emplace_back(points[index - 1].x, points[index - 1].y, points[index].x, points[index].y);
        painter.drawLines(segments.data(), static_cast<int>(segments.size()));
        return;
    }
    QPainterPath path(QPointF(points.front().x, points.front().y));
    for (std::size_t index = 1; index < points.size(); ++index)
        path.lineTo(points[index].x, points[index].y);
    painter.strokePath(path, painter.pen());
}

// The glyphs of each text a drawing has met, shaped once: a chart may repeat a few labels a
// hundred thousand times, and shaping is most of what drawing a text costs. The glyphs are placed
// as QPainter::drawText places them, so a text is painted the same either way.
class ShapedTexts {
public:
    struct Shaped {
        QList<QGlyphRun> runs; // positioned from the top of the line
        double ascent = 0;
    };

    // The font a text is drawn in follows from the text itself, so the text alone names its glyphs.
    const Shaped& of(const std::string& text, const QFont& font)
    {
        const auto found = shaped_.find(text);
        if (found != shaped_.end())
            return found->second;
        QTextLayout layout(QString::fromStdString(text), font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        return shaped_.emplace(text, Shaped{layout.glyphRuns(), line.isValid() ? line.ascent() : 0}).first->second;
    }

private:
    std::unordered_map<std::string, Shaped> shaped_;
};

// The left end of the text's baseline at (x, y); no alignment, wrapping or clipping.
void paint(QPainter& painter, const VisualizationSceneMark::Text& text, ShapedTexts& shapedTexts)
{
    const QPen kept = painter.pen();
    painter.setPen(ProductionVisualizationExportEncoder::color(text.style->fill.value_or(kDefaultTextColour)));
    // A chart's texts share two sizes, so the font is made once per size and set again only when
    // the size changes.
    static const QFont textFont = chartFont(static_cast<int>(ChartTypography::kTextSize));
    static const QFont longTextFont = chartFont(static_cast<int>(ChartTypography::kLongTextSize));
    const QFont& font = ChartTypography::textSize(text.value) == ChartTypography::kTextSize ? textFont : longTextFont;
    const ShapedTexts::Shaped& shaped = shapedTexts.of(text.value, font);
    const QPointF top(text.x, text.y - shaped.ascent);
    for (const QGlyphRun& run : shaped.runs)
        painter.drawGlyphRun(top, run);
    painter.setPen(kept);
}

// One mark with its style applied first.
void paintMark(const VisualizationSceneMark& mark, QPainter& painter, ShapedTexts& shapedTexts)
{
    std::visit(
        [&](const auto& shape) {
            ProductionVisualizationExportEncoder::applyStyle(shape.style, painter);
            if constexpr (std::is_same_v<std::decay_t<decltype(shape)>, VisualizationSceneMark::Text>)
                paint(painter, shape, shapedTexts);
            else
                paint(painter, shape);
        },
        mark.shape);
}

// The background, then the scene stretched over the whole canvas of width × height device units.
void drawScene(QPainter& painter, double width, double height, const VisualizationExportRequest& request,
               const VisualizationExportProgress& progress, const std::stop_token& stopToken)
{
    if (request.options.background == VisualizationExportBackground::white)
        painter.fillRect(QRectF(0, 0, width, height), Qt::white);
    const VisualizationScene scene = VisualizationRenderer::scene(request.payload, request.appearance);
    ProductionVisualizationExportEncoder::drawScene(scene, painter, width, height, progress, stopToken);
}

QByteArray drawPNG(int width, int height, const VisualizationExportRequest& request,
                   const VisualizationExportProgress& progress, const std::stop_token& stopToken)
{
    // Premultiplied, in the painter's native order: Qt paints into any other layout through a
    // conversion of every span, many times slower for a scene of many marks. The PNG holds the
    // same pixels either way.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throwRenderingFailed();
    // Cleared first, as a new image holds whatever its memory held.
    image.fill(Qt::transparent);
    {
        QPainter painter;
        if (!painter.begin(&image))
            throwRenderingFailed();
        drawScene(painter, width, height, request, progress, stopToken);
    }
    throwIfCancelled(stopToken);
    reportProgress(progress, 0.9);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !QImageWriter(&buffer, "png").write(image))
        throwRenderingFailed();
    throwIfCancelled(stopToken);
    reportProgress(progress, 1);
    return bytes;
}

QByteArray drawPDF(int width, int height, const VisualizationExportRequest& request,
                   const VisualizationExportProgress& progress, const std::stop_token& stopToken)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        throwRenderingFailed();
    QPdfWriter writer(&buffer);
    // One device unit is one point, so the page and the canvas have the same size in both.
    writer.setResolution(72);
    const QPageSize page(QSize(width, height), QString(), QPageSize::ExactMatch);
    if (!page.isValid() || !writer.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF())))
        throwRenderingFailed();
    QPainter painter;
    if (!painter.begin(&writer))
        throwRenderingFailed();
    drawScene(painter, width, height, request, progress, stopToken);
    throwIfCancelled(stopToken);
    reportProgress(progress, 0.9);
    if (!painter.end())
        throwRenderingFailed();
    throwIfCancelled(stopToken);
    reportProgress(progress, 1);
    return bytes;
}

} // namespace

QByteArray ProductionVisualizationExportEncoder::encode(std::string_view svg, const VisualizationExportRequest& request,
                                                        const VisualizationExportProgress& progress,
                                                        const std::stop_token& stopToken) const
{
    throwIfCancelled(stopToken);
    reportProgress(progress, 0.05);
    switch (request.format) {
    case VisualizationExportFormat::svg:
        reportProgress(progress, 1);
        return QByteArray(svg.data(), static_cast<qsizetype>(svg.size()));
    case VisualizationExportFormat::png:
    case VisualizationExportFormat::pdf:
        return drawExport(request, progress, stopToken);
    case VisualizationExportFormat::html:
        return htmlPage(svg, request, progress, stopToken);
    }
    throwRenderingFailed();
}

QByteArray ProductionVisualizationExportEncoder::drawExport(const VisualizationExportRequest& request,
                                                            const VisualizationExportProgress& progress,
                                                            const std::stop_token& stopToken) const
{
    const VisualizationExportOptions& options = request.options;
    const bool isPDF = request.format == VisualizationExportFormat::pdf;
    // A PDF is measured in points, whatever the scale.
    const std::int64_t scale = isPDF ? 1 : options.scale;
    const std::int64_t width = options.width * scale;
    const std::int64_t height = options.height * scale;
    if (width * height > kMaximumCanvasArea
        || (isPDF && options.background == VisualizationExportBackground::transparent))
        throwRenderingFailed();
    throwIfCancelled(stopToken);
    reportProgress(progress, 0.1);
    return isPDF ? drawPDF(static_cast<int>(width), static_cast<int>(height), request, progress, stopToken)
                 : drawPNG(static_cast<int>(width), static_cast<int>(height), request, progress, stopToken);
}

QByteArray ProductionVisualizationExportEncoder::htmlPage(std::string_view svg,
                                                          const VisualizationExportRequest& request,
                                                          const VisualizationExportProgress& progress,
                                                          const std::stop_token& stopToken) const
{
    return QByteArray::fromStdString(
        VisualizationHTMLExport::htmlPage(svg, request.payload, request.provenance, progress, stopToken));
}

void ProductionVisualizationExportEncoder::drawScene(const VisualizationScene& scene, QPainter& painter, double width,
                                                     double height, const VisualizationExportProgress& progress,
                                                     const std::stop_token& stopToken)
{
    drawMarks(scene, 0, scene.marks.size(), painter, width, height, progress, stopToken);
    throwIfCancelled(stopToken);
    reportProgress(progress, 0.82);
}

void ProductionVisualizationExportEncoder::drawMarks(const VisualizationScene& scene, std::size_t first,
                                                     std::size_t last, QPainter& painter, double width, double height,
                                                     const VisualizationExportProgress& progress,
                                                     const std::stop_token& stopToken)
{
    prepare(painter);
    ShapedTexts shapedTexts;
    painter.save();
    painter.scale(width / scene.width, height / scene.height);
    const std::size_t markCount = scene.marks.size();
    for (std::size_t index = first; index < last; ++index) {
        if (index == first || index % kMarksBetweenReports == 0) {
            throwIfCancelled(stopToken);
            reportProgress(progress,
                           std::min(0.15 + 0.65 * static_cast<double>(index) / static_cast<double>(markCount), 1.0));
        }
        paintMark(scene.marks[index], painter, shapedTexts);
    }
    painter.restore();
}

void ProductionVisualizationExportEncoder::drawMark(const VisualizationSceneMark& mark, QPainter& painter)
{
    ShapedTexts shapedTexts;
    paintMark(mark, painter, shapedTexts);
}

void ProductionVisualizationExportEncoder::applyStyle(const VisualizationSceneStyle& style, QPainter& painter)
{
    painter.setOpacity(style.opacity);
    QPen pen = painter.pen();
    // Outlines end and turn as a chart file describes them: butt ends, which keep dashes at their
    // length, and mitred corners.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    pen.setWidthF(style.strokeWidth);
    if (style.dash.empty()) {
        pen.setStyle(Qt::SolidLine);
    } else {
        // A chart gives dash lengths in canvas units, a pen takes them in multiples of its width (a
        // width of 0 draws one device pixel wide). An odd list is repeated, as SVG does, so that
        // dashes and gaps keep alternating.
        const double unit = style.strokeWidth > 0 ? style.strokeWidth : 1;
        QList<qreal> pattern;
        for (const double length : style.dash)
            pattern.append(length / unit);
        if (pattern.size() % 2 == 1)
            pattern.append(QList<qreal>(pattern));
        pen.setDashPattern(pattern);
        pen.setDashOffset(0);
    }
    if (style.stroke)
        pen.setColor(color(*style.stroke));
    painter.setPen(pen);
    if (style.fill)
        painter.setBrush(color(*style.fill));
}

QColor ProductionVisualizationExportEncoder::color(std::string_view hex)
{
    std::size_t restStart = 0;
    if (!hex.empty())
        icusupport::nextCodePoint(hex, restStart);
    const std::string_view rest = hex.substr(restStart);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, 16);
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size())
        return QColor(0, 0, 0);
    return QColor(static_cast<int>((value >> 16) & 255), static_cast<int>((value >> 8) & 255),
                  static_cast<int>(value & 255));
}

} // namespace quillbrae
