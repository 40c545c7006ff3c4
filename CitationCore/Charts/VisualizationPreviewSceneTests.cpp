#include "Charts/VisualizationPreviewScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

namespace quillbrae {
namespace {

using Mark = VisualizationSceneMark;
using VisualizationRenderer::kRepeatsOfALineOrTextSeenApart;
using VisualizationRenderer::kRepeatsOfAShapeSeenApart;
using VisualizationRenderer::VisualizationPreviewMarks;

const SharedSceneStyle kOutlinedBar(VisualizationSceneStyle{
    .fill = "#3976a8", .stroke = "#111111", .strokeWidth = 1, .dash = {}, .opacity = 1, .cue = "series-1"});
const SharedSceneStyle kText(VisualizationSceneStyle::text());

std::vector<Mark> kept(const std::vector<Mark>& marks)
{
    VisualizationPreviewMarks preview;
    preview.expect(marks.size());
    for (const Mark& mark : marks)
        preview.add(mark);
    return std::move(preview).take();
}

Mark circle(double x, double y)
{
    return {Mark::Circle{x, y, 5, kOutlinedBar, "a point"}};
}

Mark text(double x, std::string value)
{
    return {Mark::Text{x, 515, std::move(value), kText}};
}

template <typename Shape>
std::size_t countOf(const std::vector<Mark>& marks)
{
    return static_cast<std::size_t>(
        std::ranges::count_if(marks, [](const Mark& mark) { return std::holds_alternative<Shape>(mark.shape); }));
}

TEST(VisualizationPreviewMarks, KeepsTheMarksOfAPlainChartAsTheyAre)
{
    // Repeats and thin bars included: a chart of a thousand marks is painted whole.
    std::vector<Mark> marks(500, circle(100, 100));
    for (int bar = 0; bar < 500; ++bar)
        marks.push_back({Mark::Rect{100 + bar * 0.1, 50, 0.05, 400, kOutlinedBar, std::nullopt}});
    EXPECT_EQ(kept(marks), marks);
}

TEST(VisualizationPreviewMarks, PaintsARepeatedMarkAtItsLastPlaceAsOftenAsItsEdgesDarken)
{
    // Two points painted in turn over each other, many times: the one painted last stays on top.
    std::vector<Mark> marks;
    for (int round = 0; round < 1000; ++round) {
        marks.push_back(circle(100, 100));
        marks.push_back(circle(103, 100));
    }
    marks.push_back(circle(300, 300)); // once
    std::vector<Mark> expected(kRepeatsOfAShapeSeenApart, circle(100, 100));
    expected.insert(expected.end(), kRepeatsOfAShapeSeenApart, circle(103, 100));
    expected.push_back(circle(300, 300));
    EXPECT_EQ(kept(marks), expected);
}

TEST(VisualizationPreviewMarks, TellsMarksApartByWhatIsPaintedAloneNotByTheirLabels)
{
    std::vector<Mark> marks;
    for (int index = 0; index < 1001; ++index)
        marks.push_back({Mark::Circle{100, 100, 5, kOutlinedBar, "row " + std::to_string(index)}});
    const std::vector<Mark> painted = kept(marks);
    ASSERT_EQ(painted.size(), kRepeatsOfAShapeSeenApart);
    EXPECT_EQ(std::get<Mark::Circle>(painted.back().shape).label, "row 1000");
}

TEST(VisualizationPreviewMarks, PaintsTheRepeatedSegmentsOfALongLineOnceEachAsLines)
{
    // Round three points, 1,000 times: three distinct segments, among a thousand points.
    std::vector<Mark> points;
    for (int point = 0; point < 1000; ++point)
        points.push_back(circle(point, 50));
    Mark::Polyline zigzag{.points = {}, .style = VisualizationSceneStyle{.stroke = "#3976a8", .strokeWidth = 2}};
    for (int point = 0; point < 3000; ++point)
        zigzag.points.push_back({point % 3 == 1 ? 200.0 : 100.0, point % 3 == 2 ? 300.0 : 100.0});
    std::vector<Mark> marks = points;
    marks.push_back({zigzag});
    const std::vector<Mark> painted = kept(marks);
    ASSERT_EQ(painted.size(), points.size() + 3 * kRepeatsOfALineOrTextSeenApart);
    EXPECT_EQ(countOf<Mark::Line>(painted), 3 * kRepeatsOfALineOrTextSeenApart);
    // In the order of their last places: the line ends on (100, 300) to (100, 100) to (200, 100) to (100, 300).
    EXPECT_EQ(std::get<Mark::Line>(painted[points.size()].shape), (Mark::Line{100, 300, 100, 100, zigzag.style}));

    // A long line of distinct segments, a point to a pixel column, stays one line.
    Mark::Polyline rising = zigzag;
    for (std::size_t point = 0; point < rising.points.size(); ++point)
        rising.points[point] = {static_cast<double>(point), static_cast<double>(point) * 0.1};
    marks.back() = {rising};
    EXPECT_EQ(kept(marks), marks);
}

Mark::Line segment(VisualizationScenePoint from, VisualizationScenePoint to, const SharedSceneStyle& style)
{
    return Mark::Line{from.x, from.y, to.x, to.y, style};
}

TEST(VisualizationPreviewMarks, PaintsALongLineThroughWhatEachPixelColumnShowsOfIt)
{
    // 3,000 distinct points, ten to a pixel column: in each column the line starts at its middle,
    // dips to its lowest, climbs to its highest and ends a little lower, every point apart.
    const SharedSceneStyle solid(VisualizationSceneStyle{.stroke = "#3976a8", .strokeWidth = 2});
    const auto place = [](int point) -> VisualizationScenePoint {
        const int column = point / 10;
        const double heights[] = {0, 1, 2, 9, 3, -4, -9, -5, -3, -1}; // lowest 9, highest -9
        return {100 + column + (point % 10) * 0.1, 250 + column * 0.01 + heights[point % 10]};
    };
    Mark::Polyline wave{.points = {}, .style = solid};
    for (int point = 0; point < 3000; ++point)
        wave.points.push_back(place(point));
    std::vector<Mark> marks(1000, circle(50, 50));
    marks.push_back({wave});
    const std::vector<Mark> painted = kept(marks);

    // Four points a column, three segments within it and one to the next: 300 * 4 - 1 segments.
    std::vector<Mark> expected(kRepeatsOfAShapeSeenApart, circle(50, 50));
    for (int column = 0; column < 300; ++column) {
        const int first = column * 10;
        expected.push_back({segment(place(first), place(first + 3), solid)});
        expected.push_back({segment(place(first + 3), place(first + 6), solid)});
        expected.push_back({segment(place(first + 6), place(first + 9), solid)});
        if (column + 1 < 300)
            expected.push_back({segment(place(first + 9), place(first + 10), solid)});
    }
    EXPECT_EQ(painted, expected);

    // A translucent line darkens where its segments cross: it is painted through every point.
    wave.style = SharedSceneStyle(VisualizationSceneStyle{.stroke = "#3976a8", .strokeWidth = 2, .opacity = 0.5});
    marks.back() = {wave};
    std::vector<Mark> whole = kept(marks);
    ASSERT_EQ(whole.size(), kRepeatsOfAShapeSeenApart + 1);
    EXPECT_EQ(whole.back(), marks.back());

    // A dashed line starts its dashes again on each segment, so its segments no longer than the
    // first dash, as all of the wave's are, are painted whole: it is painted through what the
    // columns show, joined by segments as short.
    const SharedSceneStyle dashed(VisualizationSceneStyle{.stroke = "#3976a8", .strokeWidth = 2, .dash = {8, 3}});
    wave.style = dashed;
    marks.back() = {wave};
    whole = kept(marks);
    // In each column 9 down to the lowest, 18 up to the highest, 8 down to the last, each a little
    // longer for the column's slant: 2, 3 and 2 segments.
    ASSERT_EQ(whole.size(), kRepeatsOfAShapeSeenApart + 300 * 7 + 299);
    for (std::size_t index = kRepeatsOfAShapeSeenApart; index < whole.size(); ++index) {
        const auto& piece = std::get<Mark::Line>(whole[index].shape);
        if (std::floor(piece.x1) == std::floor(piece.x2)) {
            EXPECT_LE(std::hypot(piece.x2 - piece.x1, piece.y2 - piece.y1), 8) << index;
        }
    }
    EXPECT_EQ(std::get<Mark::Line>(whole[kRepeatsOfAShapeSeenApart].shape),
              segment(place(0),
                      {place(0).x + (place(3).x - place(0).x) / 2, place(0).y + (place(3).y - place(0).y) / 2},
                      dashed));

    // Where a segment within a column is longer than the first dash, its gaps show: the line is
    // painted through every point.
    wave.style = SharedSceneStyle(VisualizationSceneStyle{.stroke = "#3976a8", .strokeWidth = 2, .dash = {6, 3}});
    marks.back() = {wave};
    whole = kept(marks);
    ASSERT_EQ(whole.size(), kRepeatsOfAShapeSeenApart + 1);
    EXPECT_EQ(whole.back(), marks.back());
}

TEST(VisualizationPreviewMarks, PaintsThinBarsOfAPixelColumnAsTheSolidSpanTheirOutlinesCover)
{
    // Ten bars to a pixel column over 200 columns: three reach from 100 down to 490, seven from 300.
    // Each column is painted in the outline's colour from 299.5 to 490.5, where more than three
    // outlines lie over each other, and the three tall bars as they are.
    std::vector<Mark> marks;
    for (int column = 0; column < 200; ++column) {
        for (int bar = 0; bar < 10; ++bar) {
            const double top = bar % 4 == 0 ? 100 : 300;
            marks.push_back({Mark::Rect{70 + column + bar * 0.1, top, 0.07, 490 - top, kOutlinedBar, "bar"}});
        }
    }
    const std::vector<Mark> painted = kept(marks);
    ASSERT_EQ(painted.size(), 200u * 4);
    const auto& span = std::get<Mark::Rect>(painted[0].shape);
    EXPECT_EQ(span.x, 70);
    EXPECT_EQ(span.width, 1);
    EXPECT_EQ(span.y, 299.5);
    EXPECT_EQ(span.height, 191);
    EXPECT_EQ(*span.style, (VisualizationSceneStyle{.fill = "#111111", .opacity = 1, .cue = "series-1"}));
    for (int bar = 1; bar < 4; ++bar)
        EXPECT_EQ(std::get<Mark::Rect>(painted[static_cast<std::size_t>(bar)].shape).y, 100) << bar;
}

TEST(VisualizationPreviewMarks, PaintsOnlyTheLastTextsLaidOverEachOtherInAPixelColumn)
{
    // Labels a tenth of a pixel apart, ten different ones in each of 200 columns: the last four of
    // each column, at their places.
    std::vector<Mark> marks;
    for (int column = 0; column < 200; ++column)
        for (int label = 0; label < 10; ++label)
            marks.push_back(text(70 + column + label * 0.1, "Venue " + std::to_string(label)));
    const std::vector<Mark> painted = kept(marks);
    ASSERT_EQ(painted.size(), 200u * 4);
    EXPECT_EQ(painted[0], text(70.6, "Venue 6"));
    EXPECT_EQ(painted[3], text(70.9, "Venue 9"));
}

TEST(VisualizationPreviewMarks, KeepsTheOrderOfBarsAndTextsThatTouch)
{
    // Each label lies over its own bar: the bar and the label keep painting in turn.
    std::vector<Mark> marks;
    for (int bar = 0; bar < 2000; ++bar) {
        marks.push_back({Mark::Rect{70 + bar * 0.4, 400, 0.3, 90, kOutlinedBar, std::nullopt}});
        marks.push_back({Mark::Text{70 + bar * 0.4, 480, "label", kText}});
    }
    const std::vector<Mark> painted = kept(marks);
    ASSERT_EQ(painted.size(), marks.size());
    for (std::size_t index = 0; index < painted.size(); index += 2) {
        ASSERT_TRUE(std::holds_alternative<Mark::Rect>(painted[index].shape)) << index;
        ASSERT_TRUE(std::holds_alternative<Mark::Text>(painted[index + 1].shape)) << index;
    }
}

} // namespace
} // namespace quillbrae
