/*
 * Tests the rasterizer against a real two-bar chart. The chart passes through the scene builder,
 * the SVG writer and the safety check, and the result is rasterized. The tests then probe pixels
 * whose positions follow from the bar's known view-box coordinates. The rasterized helper decodes
 * the exported PNG, so most checks see the same bytes an export would write.
 */
#include "Studio/VisualizationSVGRasterizer.h"

#include "Charts/VisualizationExportError.h"
#include "Charts/VisualizationSVGSafetyCheck.h"
#include "Charts/VisualizationSVGWriter.h"
#include "Charts/VisualizationSceneBuilder.h"

#include "ChartPayloads.h"
#include "TabularValueShorthands.h"

#include <QImage>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;
using Background = VisualizationExportBackground;

using testing::chartOf;
using testing::chartTable;
using testing::integer;
using testing::payloadOf;
using testing::text;

// The preview's SVG of two bars, 10 and 20 papers: the first spans x 70 to 420 and y 275 to 490 of
// the 960 by 560 view box.
QByteArray checkedSVG()
{
    // Two rows give two bars, and the 10-paper row is the first bar, whose bounds the probes below
    // rely on.
    const TabularDataset table = chartTable({{"venue", TabularType::string}, {"papers", TabularType::integer}},
                                            {{text("Lancet"), integer(10)}, {text("Nature"), integer(20)}});
    const VisualizationRendererPayload payload =
        payloadOf(chartOf(VisualizationTemplate::bar, {{Channel::x, "venue"}, {Channel::y, "papers"}}, table), table);
    return QByteArray::fromStdString(VisualizationExportService::validatedSVG(
        VisualizationRenderer::svg(VisualizationRenderer::scene(payload, {}))));
}

QImage rasterized(int width, int height, int scale, Background background)
{
    // Decodes the PNG back into an image, so the tests inspect the encoded output rather than the
    // in-memory image.
    return QImage::fromData(VisualizationExportService::rasterizedPNG(checkedSVG(), width, height, scale, background),
                            "PNG");
}

TEST(VisualizationSVGRasterizer, DrawsTheDocumentOverTheWholeImage)
{
    const QImage preview = rasterized(960, 560, 1, Background::white);
    ASSERT_EQ(preview.size(), QSize(960, 560));
    // (245, 400) lies within x 70–420 and y 275–490, so it lands in the first bar. (245, 200) is
    // above its top edge at 275.
    EXPECT_EQ(preview.pixelColor(245, 400), QColor(0x39, 0x76, 0xa8)) << "inside the first bar";
    EXPECT_EQ(preview.pixelColor(245, 200), QColor(Qt::white)) << "above it";

    // 480 by 280 at scale 4 is 1920 by 1120, twice the view box, so view-box point (x, y) is pixel
    // (2x, 2y). x 410 is inside the bar's right edge at 420, x 430 is past it, and y 285 is below
    // its top at 275.
    const QImage doubled = rasterized(480, 280, 4, Background::white);
    ASSERT_EQ(doubled.size(), QSize(1920, 1120));
    EXPECT_EQ(doubled.pixelColor(2 * 410, 2 * 285), QColor(0x39, 0x76, 0xa8));
    EXPECT_EQ(doubled.pixelColor(2 * 430, 2 * 285), QColor(Qt::white));
}

TEST(VisualizationSVGRasterizer, LeavesATransparentImageClearWhereNothingIsDrawn)
{
    const QImage preview = rasterized(960, 560, 1, Background::transparent);
    // With a transparent background, pixels outside the bars keep zero alpha.
    EXPECT_EQ(preview.pixelColor(245, 200).alpha(), 0);
    EXPECT_EQ(preview.pixelColor(245, 400), QColor(0x39, 0x76, 0xa8));
}

// The PNG is the image encoded: the same pixels, whatever the background.
TEST(VisualizationSVGRasterizer, ThePNGHoldsThePixelsOfTheImage)
{
    for (const Background background : {Background::white, Background::transparent}) {
        const QImage image = VisualizationExportService::rasterizedImage(checkedSVG(), 480, 280, 2, background);
        ASSERT_EQ(image.size(), QSize(960, 560));
        // Both sides are converted to ARGB32 because the decoded PNG need not come back in the
        // premultiplied format the image uses.
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32),
                  rasterized(480, 280, 2, background).convertToFormat(QImage::Format_ARGB32))
            << (background == Background::white ? "white" : "transparent");
    }
}

TEST(VisualizationSVGRasterizer, RefusesWhatIsNoSVGDocument)
{
    // Covers empty input, text that is not XML, and an unterminated element.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not svg at all"), QByteArray("<svg><rect")}) {
        try {
            VisualizationExportService::rasterizedPNG(bytes, 960, 560, 1, Background::white);
            // Reached only when no exception was thrown. Each of the two entry points must refuse
            // the bytes on its own.
            ADD_FAILURE() << bytes.toStdString() << ": rasterized";
        } catch (const VisualizationExportError& error) {
            EXPECT_EQ(error.kind(), VisualizationExportError::Kind::renderingFailed) << bytes.toStdString();
        }
        try {
            VisualizationExportService::rasterizedImage(bytes, 960, 560, 1, Background::white);
            ADD_FAILURE() << bytes.toStdString() << ": drawn";
        } catch (const VisualizationExportError& error) {
            EXPECT_EQ(error.kind(), VisualizationExportError::Kind::renderingFailed) << bytes.toStdString();
        }
    }
}

} // namespace
} // namespace quillbrae
