/*
 * Tests the scene builder by laying out small tables and checking the resulting marks by position,
 * label, style and order. Each test builds a dataset with chartTable or namedValues and wraps it
 * in a specification with chartOf. sceneOf then turns it into a payload and calls
 * VisualizationRenderer::scene. Helpers pick out marks of one shape or catch the renderer's error.
 * Expected coordinates are written as plain numbers on the 960 by 560 canvas, so a change to a
 * plot margin or scale moves many cases at once. Table-driven cases run under SCOPED_TRACE so that
 * a failure names its case.
 */
#include "Charts/VisualizationSceneBuilder.h"

#include "Charts/VisualizationRendererError.h"
#include "Visualization/VisualizationSpecError.h"

#include "ChartPayloads.h"
#include "TabularValueShorthands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;
using Template = VisualizationTemplate;
using Mark = VisualizationSceneMark;
using Root = VisualizationPaletteRoot;

using testing::boolean;
using testing::chartOf;
using testing::chartTable;
using testing::integer;
using testing::null;
using testing::payloadOf;
using testing::real;
using testing::text;

// The default appearance, with neither high contrast nor differentiation without colour set; the
// style tests compare both flags against it.
const VisualizationRenderAppearance kPlain{};

} // namespace

// googletest finds PrintTo by argument-dependent lookup and uses it to print a
// VisualizationRendererError when an EXPECT_EQ on errors fails. It shows the message, the
// channel's raw value and the quoted field.
void PrintTo(const VisualizationRendererError& error, std::ostream* out)
{
    *out << error.what() << ' ' << rawValue(error.channel()) << " \"" << error.field() << '"';
}

namespace {

// Builds a payload from the specification and the dataset and lays it out with the overload that
// keeps every mark in scene.marks. The appearance is taken by value and defaults to kPlain.
VisualizationScene sceneOf(const VisualizationSpec& chart, const TabularDataset& dataset,
                           VisualizationRenderAppearance appearance = kPlain)
{
    return VisualizationRenderer::scene(payloadOf(chart, dataset), appearance);
}

// Collects, in scene order, every mark whose variant holds Shape and skips the rest. Indices into
// the result count only that shape: among texts, index 0 is the title and index 1 the first row's
// label.
template <typename Shape>
std::vector<Shape> shapes(const VisualizationScene& scene)
{
    std::vector<Shape> found;
    for (const Mark& mark : scene.marks) {
        if (const auto* shape = std::get_if<Shape>(&mark.shape))
            found.push_back(*shape);
    }
    return found;
}

// Returns the style of whichever alternative the mark holds; the generic lambda only compiles if
// every alternative has a style member.
const VisualizationSceneStyle& styleOf(const Mark& mark)
{
    return std::visit([](const auto& shape) -> const VisualizationSceneStyle& { return shape.style; }, mark.shape);
}

// Runs build and returns the VisualizationRendererError it throws, or nullopt if it returns
// normally. Any other exception, such as VisualizationSpecError, passes through and fails the test
// on its own.
std::optional<VisualizationRendererError> rendererError(const std::function<void()>& build)
{
    try {
        build();
    } catch (const VisualizationRendererError& error) {
        return error;
    }
    return std::nullopt;
}

// One numeric column "value" beside a text column "name" with a row per value, named a, b, c, ...
// (after z: a26, b27, ...).
TabularDataset namedValues(const std::vector<TabularValue>& values)
{
    std::vector<TabularRow> rows;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Only the letter wraps after z. i = 1 gives "b", while i = 28 gives 'a' + 2, that is "c",
        // followed by "28".
        const std::string name = std::string(1, static_cast<char>('a' + i % 26)) + (i < 26 ? "" : std::to_string(i));
        rows.push_back({text(name), values[i]});
    }
    return chartTable({{"name", TabularType::string}, {"value", TabularType::double_}}, std::move(rows));
}

// An expected rectangle in canvas points. x and y are its top-left corner and y grows downwards,
// so a taller bar has a smaller y above the same bottom.
struct Box {
    double x, y, width, height;
};

// The 1e-9 tolerance lets values reached by division, such as 700/3 or 382.5, still match.
void expectBox(const Mark::Rect& rect, const Box& expected)
{
    EXPECT_NEAR(rect.x, expected.x, 1e-9);
    EXPECT_NEAR(rect.y, expected.y, 1e-9);
    EXPECT_NEAR(rect.width, expected.width, 1e-9);
    EXPECT_NEAR(rect.height, expected.height, 1e-9);
}

// One bar chart: the y values of rows a, b, c, ... and the rectangle expected for each, in row
// order.
struct BarCase {
    const char* name;
    std::vector<double> values;
    std::vector<Box> bars;
};

// Each of n rows gets a slot 840/n wide from x 70, with a bar 700/n wide at its left: two rows
// give bars at 70 and 490, 350 wide. The y scale spreads the domain over 430 points, from 490 up
// to 60. For 0 to 4 a unit is 107.5 points, so the value 2 is 215 high with its top at 490 - 215 =
// 275.
const BarCase kBarCases[] = {
    // Domain 0 to 4: the zero line is the axis at 490.
    {"two positive values", {2, 4}, {{70, 275, 350, 215}, {490, 60, 350, 430}}},
    // Domain -1 to 1: the zero line at 275, every bar one point high.
    {"all zero", {0, 0}, {{70, 275, 350, 1}, {490, 275, 350, 1}}},
    // Domain -2 to 2: the negative bar hangs from the zero line at 275.
    {"a negative value", {-2, 2}, {{70, 275, 350, 215}, {490, 60, 350, 215}}},
    // Domain -1 to 3: the zero line a quarter up, at 382.5.
    {"mixed signs", {-1, 3}, {{70, 382.5, 350, 107.5}, {490, 60, 350, 322.5}}},
    {"one row", {5}, {{70, 60, 700, 430}}},
    // 0.001 of 4 is 0.1075 points: still drawn one point high.
    {"a tiny value", {0.001, 4}, {{70, 489.8925, 350, 1}, {490, 60, 350, 430}}},
    {"three rows", {1, 2, 4}, {{70, 382.5, 700.0 / 3, 107.5}, {350, 275, 700.0 / 3, 215}, {630, 60, 700.0 / 3, 430}}},
};

TEST(SceneBuilder, PlacesBarsOnAScaleThatHoldsZero)
{
    for (const BarCase& c : kBarCases) {
        SCOPED_TRACE(c.name);
        std::vector<TabularValue> cells;
        for (const double value : c.values)
            cells.push_back(real(value));
        const TabularDataset dataset = namedValues(cells);
        const VisualizationScene scene =
            sceneOf(chartOf(Template::bar, {{Channel::x, "name"}, {Channel::y, "value"}}, dataset), dataset);

        const std::vector<Mark::Rect> rects = shapes<Mark::Rect>(scene);
        ASSERT_EQ(rects.size(), c.bars.size());
        // Title, two axes, a bar and a name per row, and the footer, so two rows give 2 * 2 + 4 =
        // 8 marks.
        ASSERT_EQ(scene.marks.size(), 2 * c.values.size() + 4);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            SCOPED_TRACE("bar " + std::to_string(i));
            expectBox(rects[i], c.bars[i]);
            // Rows are named by namedValues, and every case has fewer than 26 rows, so no index is
            // appended to a name.
            const std::string name(1, static_cast<char>('a' + i));
            EXPECT_EQ(rects[i].label, name);
            // Each bar is followed by its name under it.
            EXPECT_EQ(scene.marks[3 + 2 * i + 1],
                      (Mark{Mark::Text{c.bars[i].x, 515, name, VisualizationSceneStyle::text()}}));
        }
    }
}

// One line chart: x cells of mixed kinds, their y values, the expected polyline vertices and the
// label printed under each vertex.
struct LineCase {
    const char* name;
    std::vector<TabularValue> xs;
    std::vector<double> ys;
    std::vector<VisualizationScenePoint> points;
    std::vector<std::string> labels;
};

// Vertices run from x 70 to 900 and from y 480, where zero sits, up to 60 at the top of the y
// domain. In "years" the y domain is 0 to 4, 105 points a unit, so 2 lands at 480 - 210 = 270. x
// 2020 lies 1/5 of the 2019 to 2024 span past 70, at 70 + 830 / 5 = 236. A double x is labelled
// with three decimals and an integer as written.
const LineCase kLineCases[] = {
    // A numeric x is a position, such as a year, whose scale spans the values alone: zero would
    // squeeze them into the far end of the plot.
    {"years",
     {integer(2019), integer(2020), integer(2024)},
     {1, 2, 4},
     {{70, 375}, {236, 270}, {900, 60}},
     {"2019", "2020", "2024"}},
    // One value sits in the middle of its scale.
    {"numeric x, all 5", {integer(5), integer(5)}, {1, 2}, {{485, 270}, {485, 60}}, {"5", "5"}},
    {"numeric x", {real(0), real(10)}, {0, 4}, {{70, 480}, {900, 60}}, {"0.000", "10.000"}},
    {"numeric x with a negative value", {real(-10), real(10)}, {4, 4}, {{70, 60}, {900, 60}}, {"-10.000", "10.000"}},
    // One cell that is no number makes the whole x scale categorical, spread from 70 to 900.
    {"a null x cell", {real(1), null, real(3)}, {1, 2, 4}, {{70, 375}, {485, 270}, {900, 60}}, {"1.000", "", "3.000"}},
    {"a single numeric row", {real(3)}, {2}, {{485, 60}}, {"3.000"}},
};

TEST(SceneBuilder, DrawsALineOverANumericOrACategoricalScale)
{
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.name);
        std::vector<TabularRow> rows;
        for (std::size_t i = 0; i < c.xs.size(); ++i)
            rows.push_back({c.xs[i], real(c.ys[i])});
        // The x column takes the first cell's kind, so the null case is built as a double column
        // holding a null.
        const TabularType xType =
            c.xs.front().kind() == TabularValue::Kind::integer ? TabularType::integer : TabularType::double_;
        const TabularDataset dataset = chartTable({{"x", xType}, {"y", TabularType::double_}}, rows);
        const VisualizationScene scene =
            sceneOf(chartOf(Template::line, {{Channel::x, "x"}, {Channel::y, "y"}}, dataset), dataset);

        // Title, two axes, the polyline, one label per row and the footer make xs.size() + 5
        // marks. The polyline is always at index 3, before the labels.
        ASSERT_EQ(scene.marks.size(), c.xs.size() + 5);
        const auto polyline = std::get<Mark::Polyline>(scene.marks[3].shape);
        ASSERT_EQ(polyline.points.size(), c.points.size());
        const std::vector<Mark::Text> texts = shapes<Mark::Text>(scene);
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_NEAR(polyline.points[i].x, c.points[i].x, 1e-9) << i;
            EXPECT_NEAR(polyline.points[i].y, c.points[i].y, 1e-9) << i;
            // Texts: the title, then one per row under its point, then the footer.
            EXPECT_EQ(texts[1 + i].value, c.labels[i]);
            EXPECT_EQ(texts[1 + i].x, polyline.points[i].x);
            EXPECT_EQ(texts[1 + i].y, 515);
        }
    }
}

// A string x is categorical even when its text looks like a year: three rows spread to 70, 485 and
// 900. A single categorical row sits at 70, while a single numeric x lands mid-scale at 485. Its
// lone y of 1 reaches the top, 60.
TEST(SceneBuilder, ACategoricalLineSpreadsItsRowsAndASingleRowSitsAtTheStart)
{
    const TabularDataset three =
        chartTable({{"x", TabularType::string}, {"y", TabularType::integer}},
                   {{text("2019"), integer(1)}, {text("2020"), integer(2)}, {text("2021"), integer(3)}});
    const auto spread = std::get<Mark::Polyline>(
        sceneOf(chartOf(Template::line, {{Channel::x, "x"}, {Channel::y, "y"}}, three), three).marks[3].shape);
    ASSERT_EQ(spread.points.size(), 3U);
    EXPECT_EQ(spread.points[0].x, 70);
    EXPECT_EQ(spread.points[1].x, 485);
    EXPECT_EQ(spread.points[2].x, 900);

    const TabularDataset one =
        chartTable({{"x", TabularType::string}, {"y", TabularType::integer}}, {{text("2019"), integer(1)}});
    const auto single = std::get<Mark::Polyline>(
        sceneOf(chartOf(Template::line, {{Channel::x, "x"}, {Channel::y, "y"}}, one), one).marks[3].shape);
    ASSERT_EQ(single.points.size(), 1U);
    EXPECT_EQ(single.points[0].x, 70);
    EXPECT_EQ(single.points[0].y, 60);
}

// The integer 3 in a double column is placed and labelled like 3.0. The y of 1e20 stretches its
// domain so far that the other rows sit barely above 480.
TEST(SceneBuilder, PlacesScatterPointsAndLabelsThemWithBothValues)
{
    const TabularDataset dataset =
        chartTable({{"x", TabularType::double_}, {"y", TabularType::double_}},
                   {{real(0), real(0)}, {real(10), real(20)}, {integer(3), real(12.5)}, {real(-5), real(1e20)}});
    const VisualizationScene scene =
        sceneOf(chartOf(Template::scatter, {{Channel::x, "x"}, {Channel::y, "y"}}, dataset), dataset);

    // No text is made per point: title, two axes, four circles and the footer.
    ASSERT_EQ(scene.marks.size(), 4U + 4U);
    const std::vector<Mark::Circle> circles = shapes<Mark::Circle>(scene);
    ASSERT_EQ(circles.size(), 4U);
    // Domains -5 to 10 and 0 to 1e20.
    const struct {
        double x, y;
        const char* label;
    } expected[] = {
        {70 + 5.0 / 15 * 830, 480, "0.0, 0.0"},
        {900, 480 - 20 / 1e20 * 420, "10.0, 20.0"},
        {70 + 8.0 / 15 * 830, 480 - 12.5 / 1e20 * 420, "3.0, 12.5"},
        {70, 60, "-5.0, 1e+20"},
    };
    for (std::size_t i = 0; i < circles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(circles[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(circles[i].y, expected[i].y, 1e-9);
        EXPECT_EQ(circles[i].radius, 5);
        EXPECT_EQ(circles[i].label, expected[i].label);
    }
}

// Columns are the distinct venues and rows the distinct years, both in order of first appearance.
// Each cell's opacity is 0.15 plus 0.85 times the value's share of the colour domain.
TEST(SceneBuilder, LaysHeatmapCellsOnTheirCategoriesWithOpacityForTheValue)
{
    const TabularDataset dataset =
        chartTable({{"venue", TabularType::string}, {"year", TabularType::integer}, {"count", TabularType::integer}},
                   {{text("A"), integer(2020), integer(1)},
                    {text("B"), integer(2020), integer(3)},
                    {text("A"), integer(2021), integer(0)},
                    // A canonically equivalent spelling is the same category: "e" and a combining accent.
                    {text("Caf\u00e9"), integer(2021), integer(2)},
                    {text("Cafe\u0301"), integer(2021), integer(2)}});
    const VisualizationScene scene = sceneOf(
        chartOf(Template::heatmap, {{Channel::x, "venue"}, {Channel::y, "year"}, {Channel::color, "count"}}, dataset),
        dataset);

    // Five cells plus the four frame marks, with no separate texts. The two Café rows give two
    // cells at the same place, each labelled with its own spelling.
    ASSERT_EQ(scene.marks.size(), 5U + 4U);
    const std::vector<Mark::Rect> cells = shapes<Mark::Rect>(scene);
    ASSERT_EQ(cells.size(), 5U);
    // Three column categories (A, B, Café), two row categories (2020, 2021); domain 0 to 3.
    const double width = 820.0 / 3;
    const struct {
        Box box;
        double opacity;
        std::string label;
    } expected[] = {
        {{70, 55, width, 210}, 0.15 + 0.85 / 3, "A / 2020: 1.0"},
        {{70 + width, 55, width, 210}, 1, "B / 2020: 3.0"},
        {{70, 265, width, 210}, 0.15, "A / 2021: 0.0"},
        {{70 + 2 * width, 265, width, 210}, 0.15 + 0.85 * 2 / 3, "Caf\u00e9 / 2021: 2.0"},
        {{70 + 2 * width, 265, width, 210}, 0.15 + 0.85 * 2 / 3, "Cafe\u0301 / 2021: 2.0"},
    };
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        expectBox(cells[i], expected[i].box);
        // Count 1 in the domain 0 to 3 gives 0.15 + 0.85 / 3, about 0.433; the zero cell gets
        // exactly 0.15.
        EXPECT_NEAR(cells[i].style->opacity, expected[i].opacity, 1e-12);
        EXPECT_EQ(cells[i].label, expected[i].label);
    }
}

// A treemap of rows a, b, ... with the expected left edge and width of each rectangle in the
// strip.
struct TreemapCase {
    const char* name;
    std::vector<double> sizes;
    std::vector<double> lefts;
    std::vector<double> widths;
};

// The strip starts at 60 and is 850 wide. Each width is size / max(total, 1) * 850, and each left
// edge is 60 plus the widths before it. Sizes 1 and 3 give 212.5 at 60 and 637.5 at 272.5. With -4
// and 2 the total is 2, so the widths are 0 and 850.
const TreemapCase kTreemapCases[] = {
    {"proportional widths", {1, 3}, {60, 272.5}, {212.5, 637.5}},
    // The total counts as 1 at least, so zero sizes stack at the start with no width.
    {"all zero", {0, 0}, {60, 60}, {0, 0}},
    {"a negative size counts as zero", {-4, 2}, {60, 60}, {0, 850}},
    // Sizes that add up to less than 1 leave the strip narrower than 850.
    {"a small sum", {0.25, 0.25}, {60, 272.5}, {212.5, 212.5}},
};

TEST(SceneBuilder, SharesTheTreemapStripBySize)
{
    for (const TreemapCase& c : kTreemapCases) {
        SCOPED_TRACE(c.name);
        std::vector<TabularValue> cells;
        for (const double size : c.sizes)
            cells.push_back(real(size));
        const TabularDataset dataset = namedValues(cells);
        const VisualizationScene scene =
            sceneOf(chartOf(Template::treemap, {{Channel::label, "name"}, {Channel::size, "value"}}, dataset), dataset);

        ASSERT_EQ(scene.marks.size(), 2 * c.sizes.size() + 4);
        const std::vector<Mark::Rect> rects = shapes<Mark::Rect>(scene);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            SCOPED_TRACE(i);
            // Every rectangle is 400 high from y 75. Its name follows it as a text 6 points in
            // from its left edge, at y 98.
            expectBox(rects[i], {c.lefts[i], 75, c.widths[i], 400});
            const auto& name = std::get<Mark::Text>(scene.marks[3 + 2 * i + 1].shape);
            EXPECT_EQ(name.value, *rects[i].label);
            EXPECT_NEAR(name.x, c.lefts[i] + 6, 1e-9);
            EXPECT_EQ(name.y, 98);
        }
    }
}

// Nodes appear once each, in order of first appearance, on a circle of radius 210 about (480,
// 275). Node j sits at angle 2πj/3, starting from the right.
TEST(SceneBuilder, PutsNetworkNodesOnACircleOverTheirEdges)
{
    const TabularDataset dataset = chartTable({{"from", TabularType::string}, {"to", TabularType::string}},
                                              {{text("a"), text("b")}, {text("b"), text("c")}});
    const VisualizationScene scene =
        sceneOf(chartOf(Template::network, {{Channel::source, "from"}, {Channel::target, "to"}}, dataset), dataset);

    // Title, two axes, two edges, three nodes with their names, footer.
    ASSERT_EQ(scene.marks.size(), 2U + 2 * 3U + 4U);
    // Angle 0 puts a at (480 + 210, 275). b at 120 degrees lands at x 480 - 105 = 375 and y 275 +
    // 105√3, below the centre, since y grows downwards.
    const VisualizationScenePoint a{690, 275};
    const VisualizationScenePoint b{480 + 210 * std::cos(2 * std::numbers::pi / 3),
                                    275 + 210 * std::sin(2 * std::numbers::pi / 3)};
    const VisualizationScenePoint c{480 + 210 * std::cos(4 * std::numbers::pi / 3),
                                    275 + 210 * std::sin(4 * std::numbers::pi / 3)};
    EXPECT_NEAR(b.x, 375, 1e-9);
    EXPECT_NEAR(b.y, 275 + 105 * std::sqrt(3.0), 1e-9);

    // The fields are fill, stroke, stroke width, dash, opacity and cue, as the palette tests bear
    // out. Edges have no fill, take the axis grey at width 1 and have the cue "edge".
    const VisualizationSceneStyle edge{std::nullopt, "#555555", 1, {}, 1, "edge"};
    // Edges follow the axes at indices 3 and 4, before any node, so they are painted under the
    // nodes.
    EXPECT_EQ(scene.marks[3], (Mark{Mark::Line{a.x, a.y, b.x, b.y, edge}}));
    EXPECT_EQ(scene.marks[4], (Mark{Mark::Line{b.x, b.y, c.x, c.y, edge}}));
    const VisualizationScenePoint nodes[] = {a, b, c};
    const char* names[] = {"a", "b", "c"};
    for (std::size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(names[j]);
        // Each node is a radius-9 circle followed by its name, offset 12 right and 4 down from the
        // centre.
        const auto& circle = std::get<Mark::Circle>(scene.marks[5 + 2 * j].shape);
        EXPECT_NEAR(circle.x, nodes[j].x, 1e-9);
        EXPECT_NEAR(circle.y, nodes[j].y, 1e-9);
        EXPECT_EQ(circle.radius, 9);
        EXPECT_EQ(circle.label, names[j]);
        const auto& name = std::get<Mark::Text>(scene.marks[5 + 2 * j + 1].shape);
        EXPECT_EQ(name.value, names[j]);
        EXPECT_NEAR(name.x, nodes[j].x + 12, 1e-9);
        EXPECT_NEAR(name.y, nodes[j].y + 4, 1e-9);
    }
}

// With no rows, every template still gives title, axes and footer: four marks, or five for line,
// which keeps an empty polyline.
TEST(SceneBuilder, FramesEveryTemplateWithTitleAxesAndProvenance)
{
    const TabularDataset empty = chartTable(
        {{"name", TabularType::string}, {"value", TabularType::double_}, {"other", TabularType::string}}, {});
    const struct {
        Template chartTemplate;
        std::vector<VisualizationMapping> mappings;
        std::size_t marks;
    } cases[] = {
        {Template::bar, {{Channel::x, "name"}, {Channel::y, "value"}}, 4},
        // The line chart keeps its polyline, empty.
        {Template::line, {{Channel::x, "name"}, {Channel::y, "value"}}, 5},
        {Template::scatter, {{Channel::x, "value"}, {Channel::y, "value"}}, 4},
        {Template::heatmap, {{Channel::x, "name"}, {Channel::y, "other"}, {Channel::color, "value"}}, 4},
        {Template::treemap, {{Channel::label, "name"}, {Channel::size, "value"}}, 4},
        {Template::network, {{Channel::source, "name"}, {Channel::target, "other"}}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.chartTemplate));
        VisualizationSpec chart = chartOf(c.chartTemplate, c.mappings, empty);
        // The provenance prints the version ID in lower case but the hash exactly as stored, so
        // its upper-case letters stay upper-case.
        chart.datasetVersionID = *UUID::parse("7A0B2B1E-5C7D-4E55-9B8F-2C3D4E5F6071");
        chart.datasetContentHash = std::string(60, 'A') + "beef"; // kept exactly as stored
        const VisualizationScene scene = sceneOf(chart, empty);

        EXPECT_EQ(scene.width, 960);
        EXPECT_EQ(scene.height, 560);
        EXPECT_EQ(scene.title, "Papers per venue");
        EXPECT_EQ(scene.accessibilitySummary, "Paper counts by venue");
        const std::string footer =
            "Dataset 7a0b2b1e-5c7d-4e55-9b8f-2c3d4e5f6071 \u00b7 hash " + std::string(60, 'A') + "beef";
        EXPECT_EQ(scene.provenance, footer);
        ASSERT_EQ(scene.marks.size(), c.marks);
        // The first three marks and the last are fixed: the title at (24, 28), the x axis along y
        // 490 from 60 to 920, the y axis along x 60 from 50 to 490, and the footer at (24, 548).
        EXPECT_EQ(scene.marks[0], (Mark{Mark::Text{24, 28, "Papers per venue", VisualizationSceneStyle::text()}}));
        EXPECT_EQ(scene.marks[1],
                  (Mark{Mark::Line{60, 490, 920, 490,
                                   VisualizationSceneStyle{std::nullopt, "#555555", 1, {}, 1, "x-axis"}}}));
        EXPECT_EQ(
            scene.marks[2],
            (Mark{Mark::Line{60, 50, 60, 490, VisualizationSceneStyle{std::nullopt, "#555555", 1, {}, 1, "y-axis"}}}));
        EXPECT_EQ(scene.marks.back(), (Mark{Mark::Text{24, 548, footer, VisualizationSceneStyle::text()}}));
    }
}

// The x cell's text becomes both the bar's label and the name under it. Doubles get three
// decimals, so -0.0004 becomes "-0.000"; integers and booleans appear as written, and null becomes
// empty.
TEST(SceneBuilder, LabelsCellsByTheirKind)
{
    const struct {
        TabularType type;
        TabularValue cell;
        const char* label;
    } cases[] = {
        {TabularType::string, text("Nature"), "Nature"},
        {TabularType::integer, integer(-3), "-3"},
        {TabularType::double_, real(2.5), "2.500"},
        {TabularType::double_, real(-0.0004), "-0.000"},
        {TabularType::boolean, boolean(true), "true"},
        {TabularType::boolean, boolean(false), "false"},
        {TabularType::string, null, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TabularDataset dataset = chartTable({{"x", c.type}, {"y", TabularType::integer}}, {{c.cell, integer(1)}});
        const VisualizationScene scene =
            sceneOf(chartOf(Template::bar, {{Channel::x, "x"}, {Channel::y, "y"}}, dataset), dataset);
        EXPECT_EQ(shapes<Mark::Rect>(scene).at(0).label, c.label);
        // Text 0 is the title, so text 1 is the name under the only bar.
        EXPECT_EQ(shapes<Mark::Text>(scene).at(1).value, c.label);
    }
}

// Bar i takes palette slot i % colours, so seven bars over two roots go 1, 2, 1, 2, ... Fills are
// the roots' colours; strokes are #111111 at width 1.
TEST(SceneBuilder, ColoursDataMarksByPaletteSlot)
{
    const TabularDataset dataset = namedValues({real(1), real(2), real(3), real(4), real(5), real(6), real(7)});
    const std::vector<VisualizationMapping> bars{{Channel::x, "name"}, {Channel::y, "value"}};
    const struct {
        const char* name;
        VisualizationPalette palette;
        std::vector<std::string> fills;
    } cases[] = {
        {"single root", VisualizationPalette::singleRoot(Root::olive), {"#65752a"}},
        {"two roots", VisualizationPalette::twoRoot(Root::pink, Root::gold), {"#ad4773", "#a36f00"}},
        {"five roots",
         VisualizationPalette::multiCategory({Root::blue, Root::gold, Root::orange, Root::olive, Root::pink}),
         {"#3976a8", "#a36f00", "#c25117", "#65752a", "#ad4773"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VisualizationSpec chart = chartOf(Template::bar, bars, dataset);
        chart.palette = c.palette;
        const std::vector<Mark::Rect> rects = shapes<Mark::Rect>(sceneOf(chart, dataset));
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const std::size_t slot = i % c.fills.size();
            EXPECT_EQ(
                rects[i].style,
                (VisualizationSceneStyle{c.fills[slot], "#111111", 1, {}, 1, "series-" + std::to_string(slot + 1)}))
                << i;
            // One style per slot, whatever the number of bars.
            EXPECT_EQ(&*rects[i].style, &*rects[slot].style) << i;
        }
    }
}

// High contrast ignores the five roots and alternates two fixed colours with stroke width 3.
// Comparing with the plain scene shows that only the rectangles' styles differ.
TEST(SceneBuilder, HighContrastAlternatesTwoColoursWithThickerOutlines)
{
    const TabularDataset dataset = namedValues({real(1), real(2), real(3), real(4), real(5)});
    VisualizationSpec chart = chartOf(Template::treemap, {{Channel::label, "name"}, {Channel::size, "value"}}, dataset);
    chart.palette =
        VisualizationPalette::multiCategory({Root::blue, Root::gold, Root::orange, Root::olive, Root::pink});
    const VisualizationScene plain = sceneOf(chart, dataset);
    const VisualizationScene contrast = sceneOf(chart, dataset, {.highContrast = true});

    const std::vector<Mark::Rect> rects = shapes<Mark::Rect>(contrast);
    ASSERT_EQ(rects.size(), 5U);
    // Slots follow index parity, so five rectangles are cued series-1, 2, 1, 2, 1.
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const bool even = i % 2 == 0;
        EXPECT_EQ(rects[i].style,
                  (VisualizationSceneStyle{
                      even ? "#005fcc" : "#f3a712", "#111111", 3, {}, 1, even ? "series-1" : "series-2"}))
            << i;
    }
    // Axes, texts and every position stay as they are.
    ASSERT_EQ(plain.marks.size(), contrast.marks.size());
    for (std::size_t i = 0; i < plain.marks.size(); ++i) {
        if (!std::holds_alternative<Mark::Rect>(plain.marks[i].shape)) {
            EXPECT_EQ(plain.marks[i], contrast.marks[i]) << i;
            continue;
        }
        // Copying the contrast style into the plain rectangle must give the contrast rectangle, so
        // position, size and label are unchanged.
        auto recoloured = std::get<Mark::Rect>(plain.marks[i].shape);
        recoloured.style = std::get<Mark::Rect>(contrast.marks[i].shape).style;
        EXPECT_EQ(recoloured, std::get<Mark::Rect>(contrast.marks[i].shape)) << i;
    }
}

// The node circles are the data marks here. The four nodes a, b, c and d alternate slots, and
// every second one is dashed 6 on 3 with the cue series-2.
TEST(SceneBuilder, DifferentiatingWithoutColourDashesEveryOtherDataMark)
{
    const TabularDataset dataset = chartTable({{"from", TabularType::string}, {"to", TabularType::string}},
                                              {{text("a"), text("b")}, {text("c"), text("d")}});
    VisualizationSpec chart = chartOf(Template::network, {{Channel::source, "from"}, {Channel::target, "to"}}, dataset);
    chart.palette = VisualizationPalette::twoRoot(Root::blue, Root::gold);
    const VisualizationScene scene = sceneOf(chart, dataset, {.differentiateWithoutColor = true});

    const std::vector<Mark::Circle> nodes = shapes<Mark::Circle>(scene);
    ASSERT_EQ(nodes.size(), 4U);
    for (std::size_t j = 0; j < nodes.size(); ++j) {
        EXPECT_EQ(nodes[j].style->dash, (j % 2 == 1 ? std::vector<double>{6, 3} : std::vector<double>{})) << j;
        EXPECT_EQ(nodes[j].style->cue, j % 2 == 0 ? "series-1" : "series-2");
    }
    // Edges, axes and texts are never dashed.
    for (const Mark& mark : scene.marks) {
        // Any mark that is not a circle, whatever its shape, must have an empty dash.
        if (!std::holds_alternative<Mark::Circle>(mark.shape)) {
            EXPECT_TRUE(styleOf(mark).dash.empty());
        }
    }
}

// The line uses its slot's colour as the stroke, with no fill. High contrast replaces it with the
// fixed first colour at width 3. Differentiation dashes it 8 on 3, unlike the 6 on 3 of node
// circles.
TEST(SceneBuilder, StylesTheLineByAppearance)
{
    const TabularDataset dataset = namedValues({real(1), real(2)});
    VisualizationSpec chart = chartOf(Template::line, {{Channel::x, "name"}, {Channel::y, "value"}}, dataset);
    chart.palette = VisualizationPalette::twoRoot(Root::orange, Root::blue);
    const struct {
        VisualizationRenderAppearance appearance;
        VisualizationSceneStyle style;
    } cases[] = {
        {{}, {std::nullopt, "#c25117", 2, {}, 1, "series-1"}},
        {{.highContrast = true}, {std::nullopt, "#005fcc", 3, {}, 1, "series-1"}},
        {{.differentiateWithoutColor = true}, {std::nullopt, "#c25117", 2, {8, 3}, 1, "series-1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::get<Mark::Polyline>(sceneOf(chart, dataset, c.appearance).marks[3].shape).style, c.style);
}

// A chart that must throw: its template and mappings, the value cells beside names a, b, ..., and
// the exact error expected.
struct FailureCase {
    const char* name;
    Template chartTemplate;
    std::vector<VisualizationMapping> mappings;
    std::vector<TabularValue> values; // the "value" column, beside names a, b, c, ...
    VisualizationRendererError expected;
};

// invalidNumber carries the field and a count: the number of blank cells in it, such as three
// nulls among five points. The count is 0 when the values are all numbers but their span or sum
// overflows. -1e308 to 1e308 spans 2e308, above the largest double, about 1.8e308.
const FailureCase kFailureCases[] = {
    {"a null bar value",
     Template::bar,
     {{Channel::x, "name"}, {Channel::y, "value"}},
     {real(1), null},
     VisualizationRendererError::invalidNumber("value", 1)},
    {"a null treemap size",
     Template::treemap,
     {{Channel::label, "name"}, {Channel::size, "value"}},
     {null},
     VisualizationRendererError::invalidNumber("value", 1)},
    // The error counts the field's blank cells, which the user can filter out.
    {"blank points among values",
     Template::scatter,
     {{Channel::x, "value"}, {Channel::y, "value"}},
     {real(1), null, real(2), null, null},
     VisualizationRendererError::invalidNumber("value", 3)},
    {"a null heatmap colour",
     Template::heatmap,
     {{Channel::x, "name"}, {Channel::y, "name"}, {Channel::color, "value"}},
     {real(2), null},
     VisualizationRendererError::invalidNumber("value", 1)},
    // Values whose span exceeds the range of doubles cannot be placed: the chart is refused
    // rather than drawn at "nan".
    {"bars spanning beyond doubles",
     Template::bar,
     {{Channel::x, "name"}, {Channel::y, "value"}},
     {real(-1e308), real(1e308)},
     VisualizationRendererError::invalidNumber("value", 0)},
    {"a line spanning beyond doubles",
     Template::line,
     {{Channel::x, "name"}, {Channel::y, "value"}},
     {real(-1e308), real(1e308)},
     VisualizationRendererError::invalidNumber("value", 0)},
    {"points spanning beyond doubles",
     Template::scatter,
     {{Channel::x, "value"}, {Channel::y, "value"}},
     {real(-1.5e308), real(1.5e308)},
     VisualizationRendererError::invalidNumber("value", 0)},
    {"heatmap colours spanning beyond doubles",
     Template::heatmap,
     {{Channel::x, "name"}, {Channel::y, "name"}, {Channel::color, "value"}},
     {real(-1e308), real(1e308)},
     VisualizationRendererError::invalidNumber("value", 0)},
    {"treemap sizes beyond doubles",
     Template::treemap,
     {{Channel::label, "name"}, {Channel::size, "value"}},
     {real(1.5e308), real(1.5e308)},
     VisualizationRendererError::invalidNumber("value", 0)},
};

TEST(SceneBuilder, RefusesNumbersItCannotPlace)
{
    for (const FailureCase& c : kFailureCases) {
        SCOPED_TRACE(c.name);
        const TabularDataset dataset = namedValues(c.values);
        const VisualizationSpec chart = chartOf(c.chartTemplate, c.mappings, dataset);
        // The whole error is compared, field and count included. A build that returns gives
        // nullopt, and one that throws another type escapes the helper.
        EXPECT_EQ(rendererError([&] { sceneOf(chart, dataset); }), c.expected);
    }
}

TEST(SceneBuilder, RefusesATreemapWhoseTotalLeavesTheRangeOfDoubles)
{
    // Every size alone scales to a finite width, but their sum does not exist as a double: every
    // share would come out as zero.
    const TabularDataset dataset = namedValues(std::vector<TabularValue>(1000, real(2e305)));
    const VisualizationSpec chart =
        chartOf(Template::treemap, {{Channel::label, "name"}, {Channel::size, "value"}}, dataset);
    // The count is 0 because no cell is blank.
    EXPECT_EQ(rendererError([&] { sceneOf(chart, dataset); }), VisualizationRendererError::invalidNumber("value", 0));
}

TEST(SceneBuilder, RefusesAPaletteWithoutColours)
{
    // The payload checks only the mappings; without a colour no data mark has a slot.
    const TabularDataset dataset = namedValues({real(1)});
    VisualizationSpec chart = chartOf(Template::bar, {{Channel::x, "name"}, {Channel::y, "value"}}, dataset);
    // An empty category list makes a palette without throwing here. The failure comes only when
    // the scene is built, as VisualizationSpecError::invalidPalette rather than a renderer error.
    chart.palette = VisualizationPalette::multiCategory({});
    try {
        sceneOf(chart, dataset);
        // Reached only if the build threw nothing.
        ADD_FAILURE() << "built a scene without colours";
    } catch (const VisualizationSpecError& error) {
        EXPECT_EQ(error, VisualizationSpecError::invalidPalette());
    }
}

// Scenes compare by value over every mark in order. A changed or removed label, swapped marks or a
// different opacity each make them unequal, while an unshared copy of a style still compares
// equal.
TEST(SceneBuilder, ScenesDifferInOneLabelOrInMarkOrder)
{
    const TabularDataset dataset = namedValues({real(1), real(2)});
    const VisualizationScene scene =
        sceneOf(chartOf(Template::bar, {{Channel::x, "name"}, {Channel::y, "value"}}, dataset), dataset);
    EXPECT_EQ(scene, sceneOf(chartOf(Template::bar, {{Channel::x, "name"}, {Channel::y, "value"}}, dataset), dataset));

    VisualizationScene relabelled = scene;
    // Mark 3 is the first bar and mark 5 the second; mark 4 is the first bar's name.
    std::get<Mark::Rect>(relabelled.marks[3].shape).label = "z";
    EXPECT_NE(relabelled, scene);
    VisualizationScene reordered = scene;
    std::swap(reordered.marks[3], reordered.marks[5]);
    EXPECT_NE(reordered, scene);
    VisualizationScene unlabelled = scene;
    std::get<Mark::Rect>(unlabelled.marks[3].shape).label = std::nullopt;
    EXPECT_NE(unlabelled, scene);
    // Styles compare by value, whether shared or made apart.
    VisualizationScene restyled = scene;
    auto& rect = std::get<Mark::Rect>(restyled.marks[3].shape);
    // Builds a separate style from the shared one, so this rectangle no longer shares its style
    // object though the value is the same.
    rect.style = VisualizationSceneStyle(rect.style);
    EXPECT_EQ(restyled, scene);
    VisualizationSceneStyle fainter = rect.style;
    fainter.opacity = 0.5;
    rect.style = fainter;
    EXPECT_NE(restyled, scene);

    // Renderer errors compare by kind and by every argument: field, count and channel.
    EXPECT_NE(VisualizationRendererError::invalidNumber("count", 1),
              VisualizationRendererError::invalidNumber("size", 1));
    EXPECT_NE(VisualizationRendererError::invalidNumber("count", 1),
              VisualizationRendererError::invalidNumber("count", 2));
    EXPECT_NE(VisualizationRendererError::missingChannel(Channel::x),
              VisualizationRendererError::missingChannel(Channel::y));
    EXPECT_EQ(VisualizationRendererError::malformedPayload(), VisualizationRendererError::malformedPayload());
}

} // namespace
} // namespace quillbrae
