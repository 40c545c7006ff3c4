#include "Studio/VisualizationStudioPreview.h"

#include "Charts/VisualizationPreviewScene.h"
#include "Charts/VisualizationSceneBuilder.h"
#include "Studio/ProductionVisualizationExportEncoder.h"

#include "ChartPayloads.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <variant>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::chartOf;
using testing::chartTable;

// A table of papers as large tables hold them: 40 venues, 30 years, citation counts that come
// back every 1,500 rows, one paper a row, numbered, with its reads to date, which wander up and
// down from paper to paper and never come back to a place.
TabularDataset papers(int rowCount)
{
    std::vector<TabularRow> rows;
    rows.reserve(static_cast<std::size_t>(rowCount));
    std::uint32_t draw = 12345;
    double reads = 0;
    for (int i = 0; i < rowCount; ++i) {
        draw = draw * 1'664'525U + 1'013'904'223U;
        reads += static_cast<double>(draw >> 8) / static_cast<double>(1U << 24) - 0.5;
        rows.push_back({TabularValue::string("Venue " + std::to_string(i % 40)), TabularValue::integer(1990 + i % 30),
                        TabularValue::integer((i * 7919) % 500), TabularValue::integer(i),
                        TabularValue::double_(reads)});
    }
    return chartTable({{"venue", TabularType::string},
                       {"year", TabularType::integer},
                       {"citations", TabularType::integer},
                       {"paper", TabularType::integer},
                       {"reads", TabularType::double_}},
                      std::move(rows));
}

// Every mark of the scene painted as the PNG export paints it, on white at the preview's size.
QImage everyMarkPainted(const VisualizationRendererPayload& payload,
                        const VisualizationRenderAppearance& appearance = {})
{
    const VisualizationScene scene = VisualizationRenderer::scene(payload, appearance);
    QImage image(static_cast<int>(scene.width), static_cast<int>(scene.height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    ProductionVisualizationExportEncoder::drawScene(scene, painter, scene.width, scene.height, {}, {});
    return image;
}

// How far two pictures of one size are apart as the eye sees them: the mean difference of a colour
// channel, and the share of pixels where a channel differs by more than a quarter of its range.
struct PictureDifference {
    double meanChannelDifference = 0;
    double shareOfPixelsApart = 0;
};

PictureDifference differenceOf(const QImage& first, const QImage& second)
{
    double total = 0;
    std::size_t apart = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            const int channels[] = {std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                    std::abs(qBlue(a[x]) - qBlue(b[x]))};
            total += channels[0] + channels[1] + channels[2];
            apart += std::max({channels[0], channels[1], channels[2]}) > 64 ? 1 : 0;
        }
    }
    const double pixels = static_cast<double>(first.width()) * first.height();
    return {total / (3 * pixels), static_cast<double>(apart) / pixels};
}

// The marks of a scene, a line of many points counted as its segments, each stroked on its own.
std::size_t shapesPainted(const VisualizationScene& scene)
{
    std::size_t count = 0;
    for (const VisualizationSceneMark& mark : scene.marks) {
        const auto* line = std::get_if<VisualizationSceneMark::Polyline>(&mark.shape);
        count += line && line->points.size() > 1 ? line->points.size() - 1 : 1;
    }
    return count;
}

struct DenseChart {
    const char* name;
    VisualizationTemplate chartTemplate;
    const char* x;
    const char* y;
    std::size_t mostMarksPainted;
    VisualizationRenderAppearance appearance = {};

    // Names the case in the test's listing, which would otherwise show the struct's raw bytes.
    friend std::ostream& operator<<(std::ostream& stream, const DenseChart& chart) { return stream << chart.name; }
};

VisualizationRendererPayload chartOfPapers(const DenseChart& chart, int rowCount)
{
    TabularDataset rows = papers(rowCount);
    VisualizationSpec specification =
        chartOf(chart.chartTemplate, {{VisualizationChannel::x, chart.x}, {VisualizationChannel::y, chart.y}}, rows);
    return {std::move(specification), std::move(rows)};
}

class DensePreviewTest : public ::testing::TestWithParam<DenseChart> { };

// 40,000 rows, far more marks than pixels: the preview paints a fraction of them and looks as every
// mark painted, but for a softened edge here and there.
TEST_P(DensePreviewTest, LooksAsEveryMarkPaintedWithAFractionOfThem)
{
    const DenseChart& chart = GetParam();
    const VisualizationRendererPayload payload = chartOfPapers(chart, 40'000);
    EXPECT_LE(shapesPainted(VisualizationRenderer::previewScene(payload, chart.appearance)), chart.mostMarksPainted);
    const PictureDifference difference =
        differenceOf(previewImage(payload, chart.appearance, {}), everyMarkPainted(payload, chart.appearance));
    EXPECT_LT(difference.meanChannelDifference, 3);
    EXPECT_LT(difference.shareOfPixelsApart, 0.03);
}

INSTANTIATE_TEST_SUITE_P(
    VisualizationStudioPreview, DensePreviewTest,
    ::testing::Values(
        // A bar and its label for every row: 80,004 marks.
        DenseChart{"bars", VisualizationTemplate::bar, "venue", "citations", 10'000},
        // A line through every row and a label for every row, their places repeating: 40,005 marks.
        DenseChart{"line", VisualizationTemplate::line, "year", "citations", 25'000},
        // A point for every row, the same 1,500 points over and over: 40,004 marks.
        DenseChart{"points", VisualizationTemplate::scatter, "year", "citations", 10'000},
        // A line through 40,000 points, no two alike, about 48 to a pixel column, and the label of
        // each: 40,005 marks.
        DenseChart{"lineOfDistinctPoints", VisualizationTemplate::line, "paper", "reads", 8'000},
        // The same line dashed, as where meaning must not rest on colour alone.
        DenseChart{"dashedLineOfDistinctPoints",
                   VisualizationTemplate::line,
                   "paper",
                   "reads",
                   10'000,
                   {.highContrast = false, .differentiateWithoutColor = true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VisualizationStudioPreview, PaintsEveryMarkOfAPlainChart)
{
    const VisualizationRendererPayload payload =
        chartOfPapers({"bars", VisualizationTemplate::bar, "venue", "citations", 0}, 400);
    EXPECT_EQ(VisualizationRenderer::previewScene(payload, {}), VisualizationRenderer::scene(payload, {}));
    EXPECT_EQ(previewImage(payload, {}, {}), everyMarkPainted(payload));
}

} // namespace
} // namespace quillbrae
