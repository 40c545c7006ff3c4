/*
 * Checks the renderer's progress reports for tables of several lengths, that a stop asked for
 * during the row pass throws at the next check, and that the scene builder's errors reach the
 * caller unchanged. Each test builds a two-column bar chart request and records every progress
 * value in a vector.
 */
#include "Studio/CooperativeVisualizationExportRenderer.h"

#include "Charts/VisualizationRendererError.h"
#include "Charts/VisualizationSVGWriter.h"
#include "Charts/VisualizationSceneBuilder.h"
#include "Platform/Cancellation.h"

#include "ChartPayloads.h"
#include "TabularValueShorthands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;

using testing::chartOf;
using testing::chartTable;
using testing::integer;
using testing::null;
using testing::payloadOf;
using testing::text;

// An SVG export of a bar chart with venue on x and papers on y over the given rows.
VisualizationExportRequest barChartOf(std::vector<TabularRow> rows, VisualizationRenderAppearance appearance = {})
{
    const TabularDataset table =
        chartTable({{"venue", TabularType::string}, {"papers", TabularType::integer}}, std::move(rows));
    return {
        .payload = payloadOf(
            chartOf(VisualizationTemplate::bar, {{Channel::x, "venue"}, {Channel::y, "papers"}}, table), table),
        .format = VisualizationExportFormat::svg,
        .options = {},
        .provenance = "",
        .appearance = appearance,
    };
}

// `count` rows with distinct venue names, the i-th holding i papers, so every row is valid.
std::vector<TabularRow> venues(std::size_t count)
{
    std::vector<TabularRow> rows;
    for (std::size_t i = 0; i < count; ++i)
        rows.push_back({text("Venue " + std::to_string(i)), integer(static_cast<std::int64_t>(i))});
    return rows;
}

TEST(CooperativeVisualizationExportRenderer, RendersTheSceneAsSVGWithProgressEverySixteenRows)
{
    // Worked cases: 0 rows give only 1; 16 rows give 0 and 1, as the loop starts at row 16; 17
    // rows add 16/17.
    const struct {
        std::size_t rows;
        std::vector<double> reports;
    } cases[] = {
        {0, {1.0}}, {1, {0, 1.0}}, {16, {0, 1.0}}, {17, {0, 16.0 / 17, 1.0}}, {40, {0, 16.0 / 40, 32.0 / 40, 1.0}},
    };
    const VisualizationRenderAppearance appearance{.highContrast = true, .differentiateWithoutColor = true};
    for (const auto& c : cases) {
        const VisualizationExportRequest request = barChartOf(venues(c.rows), appearance);
        std::vector<double> reports;
        const VisualizationRenderedExport rendered =
            CooperativeVisualizationExportRenderer().render(request, [&](double r) { reports.push_back(r); }, {});
        // DoubleEq compares each report with its expected fraction within a few ulps rather than
        // exactly.
        EXPECT_THAT(reports, ::testing::Pointwise(::testing::DoubleEq(), c.reports)) << c.rows << " rows";
        // The result must equal a direct render of the same payload and appearance, so the row
        // pass changes nothing in the output.
        EXPECT_EQ(rendered.svg,
                  VisualizationRenderer::svg(VisualizationRenderer::scene(request.payload, request.appearance)))
            << c.rows << " rows";
    }
}

// The callback asks for a stop on its first report, so the loop's first check, at row 16 of 40,
// throws and 0 is the only value recorded.
TEST(CooperativeVisualizationExportRenderer, StopsAtTheNextCheckAfterACancellation)
{
    std::stop_source stop;
    std::vector<double> reports;
    EXPECT_THROW(CooperativeVisualizationExportRenderer().render(
                     barChartOf(venues(40)),
                     [&](double r) {
                         reports.push_back(r);
                         stop.request_stop();
                     },
                     stop.get_token()),
                 CancellationError);
    EXPECT_THAT(reports, ::testing::ElementsAre(0));
}

TEST(CooperativeVisualizationExportRenderer, PassesTheSceneBuildersErrorsOn)
{
    std::vector<double> reports;
    try {
        // A null in the y column, which the scene builder rejects.
        CooperativeVisualizationExportRenderer().render(barChartOf({{text("Lancet"), null}}),
                                                        [&](double r) { reports.push_back(r); }, {});
        ADD_FAILURE() << "rendered";
    } catch (const VisualizationRendererError& error) {
        EXPECT_EQ(error, VisualizationRendererError::invalidNumber("papers", 1));
    }
    // With one row the loop does not run, and the builder throws before 1 can be reported.
    EXPECT_THAT(reports, ::testing::ElementsAre(0)) << "no report of a finished rendering";
}

} // namespace
} // namespace quillbrae
