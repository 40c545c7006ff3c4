/*
 * Tests the HTML page that VisualizationHTMLExport::htmlPage writes from an SVG, a chart payload
 * and a provenance line. The page opens with a fixed head and holds the title, the summary, the
 * SVG as given, a table of the dataset and the provenance. Text is escaped. Progress goes to an
 * optional callback and stops once the stop token is set. The helpers build a payload over any
 * table and call htmlPage with neither callback nor token.
 */
#include "Charts/VisualizationHTMLExport.h"

#include "Platform/Cancellation.h"

#include "ChartPayloads.h"
#include "TabularValueShorthands.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;

using testing::boolean;
using testing::chartOf;
using testing::chartTable;
using testing::integer;
using testing::null;
using testing::payloadOf;
using testing::real;
using testing::text;

// Every page starts with this head. Its content security policy loads nothing except inline styles
// and data: images.
const std::string kHead = "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-"
                          "Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; img-src data:\">";

VisualizationRendererPayload payloadOver(const TabularDataset& dataset, std::string title, std::string summary)
{
    // A network of the first column with itself fits every table.
    const std::string& first = dataset.columns().front().name;
    // Using one column as both source and target means any table with at least one column gives a
    // valid chart, so each test picks only the table it needs.
    VisualizationSpec chart =
        chartOf(VisualizationTemplate::network, {{Channel::source, first}, {Channel::target, first}}, dataset);
    chart.title = std::move(title);
    chart.accessibility.summary = std::move(summary);
    return payloadOf(chart, dataset);
}

std::string pageOf(std::string_view svg, const VisualizationRendererPayload& payload, std::string_view provenance)
{
    // With an empty callback and an empty token, nothing is reported and the export cannot be
    // cancelled.
    return VisualizationHTMLExport::htmlPage(svg, payload, provenance, {}, {});
}

TEST(HTMLExport, WritesTheWholePageWithEscapedTextsAndTheSVGAsItIs)
{
    const TabularDataset dataset = chartTable({{"name", TabularType::string},
                                               {"n", TabularType::integer},
                                               {"x", TabularType::double_},
                                               {"ok \"flag\"", TabularType::boolean}},
                                              {{text("say \"hi\", it's <b>&</b>"), integer(-5), real(1), boolean(true)},
                                               {null, null, real(0.25), boolean(false)},
                                               {text(""), integer(7), real(1e21), null}});
    const std::string svg = R"(<svg role="img"><title>R&amp;D &lt;1&gt;</title></svg>)";
    // The empty summary here shows up in the expected page as the empty paragraph after the
    // heading.
    const std::string page = pageOf(svg, payloadOver(dataset, "A & B <C>", ""), "Dataset v2 <draft> \u00b7 hash 3fa9");

    // A null cell reads Missing and booleans read Yes or No. Real 1 prints as 1.0 and 1e21 as
    // 1e+21. Quotes, angle brackets and ampersands are escaped but apostrophes are not, while the
    // SVG's own entities pass through untouched.
    EXPECT_EQ(page,
              kHead + "<title>A &amp; B &lt;C&gt;</title></head><body><main><h1>A &amp; B &lt;C&gt;</h1><p></p>" + svg
                  + "<h2>Data table</h2><table><thead><tr><th scope=\"col\">name</th><th scope=\"col\">n</th>"
                    "<th scope=\"col\">x</th><th scope=\"col\">ok &quot;flag&quot;</th></tr></thead><tbody>"
                    "<tr><td>say &quot;hi&quot;, it's &lt;b&gt;&amp;&lt;/b&gt;</td><td>-5</td><td>1.0</td>"
                    "<td>Yes</td></tr>"
                    "<tr><td>Missing</td><td>Missing</td><td>0.25</td><td>No</td></tr>"
                    "<tr><td></td><td>7</td><td>1e+21</td><td>Missing</td></tr>"
                    "</tbody></table><h2>Provenance</h2><p>Dataset v2 &lt;draft&gt; \u00b7 hash 3fa9</p>"
                    "</main></body></html>");
}

TEST(HTMLExport, WritesATableWithoutRows)
{
    const TabularDataset noRows = chartTable({{"name", TabularType::string}}, {});
    EXPECT_NE(pageOf("<svg></svg>", payloadOver(noRows, "T", "S"), "P")
                  .find("<table><thead><tr><th scope=\"col\">name</th></tr></thead><tbody></tbody></table>"),
              std::string::npos);
}

TEST(HTMLExport, ReadsTheSVGAsUTF8)
{
    const TabularDataset dataset = chartTable({{"name", TabularType::string}}, {});
    const std::string page = pageOf("<svg>\xFF</svg>", payloadOver(dataset, "T", "S"), "P");
    // The lone byte 0xFF is not valid UTF-8, so it comes out as U+FFFD, encoded as EF BF BD.
    EXPECT_NE(page.find("<svg>\xEF\xBF\xBD</svg>"), std::string::npos);
}

TabularDataset rowsOf(std::size_t count)
{
    // Each row holds the single integer 1, so only the row count varies between cases.
    std::vector<TabularRow> rows(count, TabularRow{integer(1)});
    return chartTable({{"n", TabularType::integer}}, std::move(rows));
}

TEST(HTMLExport, ReportsProgressEvery32Rows)
{
    // The reports are 0.1 once rows are present, then 0.1 + 0.75 * k / rows after each full block
    // of 32 rows with more rows still to come, then 0.9 and 1.0. For 65 rows that gives reports at
    // 32 and 64 rows, about 0.469 and 0.838. Exactly 32 rows adds no middle report.
    const struct {
        std::size_t rows;
        std::vector<double> reports;
    } cases[] = {
        {0, {0.9, 1.0}},
        {1, {0.1, 0.9, 1.0}},
        {32, {0.1, 0.9, 1.0}},
        {40, {0.1, 0.1 + 0.75 * 32 / 40, 0.9, 1.0}},
        {65, {0.1, 0.1 + 0.75 * 32 / 65, 0.1 + 0.75 * 64 / 65, 0.9, 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows");
        std::vector<double> reports;
        VisualizationHTMLExport::htmlPage("<svg></svg>", payloadOver(rowsOf(c.rows), "T", "S"), "P",
                                          [&](double fraction) { reports.push_back(fraction); }, {});
        ASSERT_EQ(reports.size(), c.reports.size());
        for (std::size_t i = 0; i < reports.size(); ++i)
            EXPECT_DOUBLE_EQ(reports[i], c.reports[i]) << i;
    }
}

TEST(HTMLExport, StopsAtTheNextTestOnceCancelled)
{
    const VisualizationRendererPayload payload = payloadOver(rowsOf(40), "T", "S");
    std::stop_source stop;
    std::vector<double> reports;
    // The callback requests a stop at the first report, so the next cancellation check throws and
    // 0.1 is the only value recorded.
    EXPECT_THROW(VisualizationHTMLExport::htmlPage(
                     "<svg></svg>", payload, "P",
                     [&](double fraction) {
                         reports.push_back(fraction);
                         stop.request_stop();
                     },
                     stop.get_token()),
                 CancellationError);
    EXPECT_EQ(reports, std::vector<double>{0.1});

    // If the token is already stopped, the export throws even with no rows and no callback.
    EXPECT_THROW(
        VisualizationHTMLExport::htmlPage("<svg></svg>", payloadOver(rowsOf(0), "T", "S"), "P", {}, stop.get_token()),
        CancellationError);
}

} // namespace
} // namespace quillbrae
