/*
 * Tests that the renderer payload joins the dataset's rows and the canonical specification into
 * one JSON document and keeps both parts as given. They also cover empty and large tables, refusal
 * at construction of mappings that do not fit the columns, and a CancellationError when the stop
 * token is already stopped. Each test builds its specification with chartOf against the same table
 * it then binds, so within a test only the mappings vary.
 */
#include "Charts/VisualizationRendererPayload.h"

#include "Platform/Cancellation.h"
#include "Visualization/VisualizationSpecError.h"

#include "ChartPayloads.h"
#include "TabularValueShorthands.h"

#include <gtest/gtest.h>

#include <stop_token>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;

using testing::boolean;
using testing::chartOf;
using testing::chartTable;
using testing::integer;
using testing::null;
using testing::real;
using testing::text;

// Holds a slash in a text, a quote and a non-ASCII letter, a value near the top of the double
// range, an integer in the double column, and nulls in every column. The joined document therefore
// has to carry text that needs escaping and unusual numbers through exactly as the row writer
// wrote them.
const TabularDataset kVenues = chartTable({{"venue", TabularType::string},
                                           {"count", TabularType::double_},
                                           {"open", TabularType::boolean},
                                           {"Year", TabularType::integer}},
                                          {
                                              {text("Nature/Science"), real(0.1), boolean(true), integer(2019)},
                                              {text("Caf\u00e9 \"quoted\""), real(1e300), null, integer(-4)},
                                              {null, integer(3), boolean(false), null},
                                          });

TEST(RendererPayload, JoinsTheRowsAndTheCanonicalSpecificationUnderSortedKeys)
{
    VisualizationSpec chart =
        chartOf(VisualizationTemplate::bar, {{Channel::x, "venue"}, {Channel::y, "count"}}, kVenues);
    chart.title = "Counts/venue";
    // The payload takes its arguments by value, so chart is copied here and can be compared with
    // specification() afterwards.
    const VisualizationRendererPayload payload{chart, kVenues};

    // Both documents keep their numbers and texts as written, slashes included, and "data" sorts
    // before "spec".
    EXPECT_EQ(payload.json({}), "{\"data\":" + kVenues.talvikRowsJSON({}) + ",\"spec\":" + chart.canonicalData() + "}");
    // The slash in the venue name must appear unescaped, as the payload's header promises for its
    // web page.
    EXPECT_NE(payload.json({}).find("\"Nature/Science\""), std::string::npos);
    EXPECT_EQ(payload.specification(), chart);
    EXPECT_EQ(payload.dataset(), kVenues);
}

TEST(RendererPayload, AnEmptyTableGivesAnEmptyDataArray)
{
    // Uses the same columns as kVenues but no rows, so the mappings still validate and only the
    // data array changes.
    const TabularDataset empty = chartTable(kVenues.columns(), {});
    const VisualizationSpec chart =
        chartOf(VisualizationTemplate::bar, {{Channel::x, "venue"}, {Channel::y, "count"}}, empty);
    // An empty table must still give a JSON array for "data", not an omitted key or null.
    EXPECT_EQ(VisualizationRendererPayload(chart, empty).json({}),
              "{\"data\":[],\"spec\":" + chart.canonicalData() + "}");
}

// Many small row objects take far more memory parsed than as text; a chart of the most rows a
// row limit keeps, and more, still has its payload.
TEST(RendererPayload, HoldsEveryRowOfALargeTable)
{
    // Builds 20,000 rows over 40 distinct venue names, with counts in steps of one eighth and
    // booleans that alternate.
    std::vector<TabularRow> rows;
    for (int i = 0; i < 20'000; ++i)
        rows.push_back({text("Venue " + std::to_string(i % 40)), real(i / 8.0), boolean(i % 2 == 0), integer(i)});
    const TabularDataset large = chartTable(kVenues.columns(), std::move(rows));
    const VisualizationSpec chart =
        chartOf(VisualizationTemplate::bar, {{Channel::x, "venue"}, {Channel::y, "count"}}, large);
    const VisualizationRendererPayload payload(chart, large);
    // The expected text comes from the row writer itself. This checks that appending blocks loses
    // or cuts no row, not how the rows are formatted.
    EXPECT_EQ(payload.json({}), "{\"data\":" + large.talvikRowsJSON({}) + ",\"spec\":" + chart.canonicalData() + "}");
}

TEST(RendererPayload, RefusesMappingsThatDoNotFitTheRows)
{
    // Each case yields a different VisualizationSpecError kind. For a bar chart they show that y
    // is required and must be numeric, and that every mapped column must exist in the rows.
    const struct {
        const char* name;
        std::vector<VisualizationMapping> mappings;
        VisualizationSpecError expected;
    } cases[] = {
        {"a column the rows lack",
         {{Channel::x, "region"}, {Channel::y, "count"}},
         VisualizationSpecError::unknownField("region")},
        {"a required channel unbound", {{Channel::x, "venue"}}, VisualizationSpecError::missingChannel(Channel::y)},
        {"a text column on a numeric channel",
         {{Channel::x, "count"}, {Channel::y, "venue"}},
         VisualizationSpecError::nonNumericField("venue", Channel::y)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VisualizationSpec chart = chartOf(VisualizationTemplate::bar, c.mappings, kVenues);
        try {
            // The temporary is built only so that the constructor runs its check. Reaching the
            // next line means the check let the mappings through.
            VisualizationRendererPayload{chart, kVenues};
            ADD_FAILURE() << "made a payload";
        } catch (const VisualizationSpecError& error) {
            EXPECT_EQ(error, c.expected);
        }
    }
}

TEST(RendererPayload, ACancelledCallWritesNoJSON)
{
    std::stop_source stop;
    // The stop is requested before json is called, so the call must throw rather than return a
    // partial or complete document.
    stop.request_stop();
    const VisualizationSpec chart =
        chartOf(VisualizationTemplate::bar, {{Channel::x, "venue"}, {Channel::y, "count"}}, kVenues);
    const VisualizationRendererPayload payload{chart, kVenues};
    EXPECT_THROW(payload.json(stop.get_token()), CancellationError);
}

} // namespace
} // namespace quillbrae
