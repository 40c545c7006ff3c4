/*
 * Pins the writer's exact output and checks that it holds up under hostile text. One test compares
 * a whole empty bar chart. Another checks each mark kind against a table of exact elements. Others
 * check the text-size threshold and the escaping of the title and summary. A sweep renders every
 * template under every appearance with awkward texts. Each result must come back unchanged from
 * the safety check and parse with xmllint.
 */
#include "Charts/VisualizationSVGWriter.h"

#include "Charts/VisualizationSVGSafetyCheck.h"
#include "Charts/VisualizationSceneBuilder.h"

#include "ChartPayloads.h"
#include "ExternalProgram.h"
#include "TabularValueShorthands.h"
#include "TemporaryDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;
using Template = VisualizationTemplate;
using Mark = VisualizationSceneMark;
using ::testing::HasSubstr;

using testing::chartOf;
using testing::chartTable;
using testing::integer;
using testing::null;
using testing::payloadOf;
using testing::real;
using testing::text;

// Fields in order are fill, stroke, stroke width, dash, opacity and cue. kSeries is dashed and
// translucent. kAxis has no fill, which exercises fill="none".
const VisualizationSceneStyle kSeries{"#a36f00", "#111111", 1, {6, 3}, 0.15, "series-2"};
const VisualizationSceneStyle kAxis{std::nullopt, "#555555", 1, {}, 1, "x-axis"};

// With zero rows, the bar loop adds nothing, so the scene holds only the title, the two axis lines
// and the provenance footer.
TEST(SVGWriter, WritesTheStandardFrameOnOneLine)
{
    const TabularDataset empty = chartTable({{"name", TabularType::string}, {"value", TabularType::double_}}, {});
    const VisualizationSpec chart = chartOf(Template::bar, {{Channel::x, "name"}, {Channel::y, "value"}}, empty);
    const std::string svg = VisualizationRenderer::svg(VisualizationRenderer::scene(payloadOf(chart, empty), {}));

    // Text styles have no cue and no stroke, so they get class "label", no data-cue and no stroke
    // attribute.
    const std::string label =
        R"( class="label" fill="#20242a" stroke-width="0.000" stroke-dasharray="none" opacity="1.000")";
    const std::string axis =
        R"( fill="none" stroke="#555555" stroke-width="1.000" stroke-dasharray="none" opacity="1.000")";
    const std::string font =
        R"( font-family="Liberation Sans, Helvetica, Arial, Symbola, sans-serif" font-size="11.000")";
    // The footer is longer than 80 characters.
    const std::string smallFont =
        R"( font-family="Liberation Sans, Helvetica, Arial, Symbola, sans-serif" font-size="7.000")";
    // The whole document is compared at once, so this catches stray whitespace or any added
    // element as well as attribute order.
    EXPECT_EQ(svg,
              R"(<svg xmlns="http://www.w3.org/2000/svg" role="img" aria-label="Paper counts by venue")"
              R"( viewBox="0 0 960.000 560.000"><title>Papers per venue</title>)"
              "<text"
                  + label + R"( x="24.000" y="28.000")" + font
                  + R"(>Papers per venue</text>)"
                    R"(<line class="mark" data-cue="x-axis")"
                  + axis
                  + R"( x1="60.000" y1="490.000" x2="920.000" y2="490.000"/>)"
                    R"(<line class="mark" data-cue="y-axis")"
                  + axis
                  + R"( x1="60.000" y1="50.000" x2="60.000" y2="490.000"/>)"
                    "<text"
                  + label + R"( x="24.000" y="548.000")" + smallFont
                  + R"(>Dataset 00000000-0000-0000-0000-000000000007 )"
                    "\u00b7 hash "
                  + chart.datasetContentHash + "</text></svg>");
}

// name labels a failure, mark is the input, and element is the exact expected output of
// svgElement.
struct ElementCase {
    const char* name;
    Mark mark;
    const char* element;
};

// These cover each shape, a present, empty and absent label, zero height, negative and large
// coordinates, rounding, escaping of every markup character, and characters XML cannot carry. The
// writer writes a zero-height rectangle as given; it applies no minimum of its own.
const ElementCase kElementCases[] = {
    {"a labelled, dashed rectangle",
     {Mark::Rect{70, -12.5, 350, 0, kSeries, "say \"hi\", it's R&D"}},
     R"(<rect class="mark" data-cue="series-2" fill="#a36f00" stroke="#111111" stroke-width="1.000")"
     R"( stroke-dasharray="6.000 3.000" opacity="0.150" x="70.000" y="-12.500" width="350.000" height="0.000")"
     R"( data-label="say &quot;hi&quot;, it&apos;s R&amp;D"/>)"},
    {"an empty label is still written",
     {Mark::Rect{0, 0, 1, 1, kSeries, ""}},
     R"(<rect class="mark" data-cue="series-2" fill="#a36f00" stroke="#111111" stroke-width="1.000")"
     R"( stroke-dasharray="6.000 3.000" opacity="0.150" x="0.000" y="0.000" width="1.000" height="1.000" data-label=""/>)"},
    {"no label, no attribute",
     {Mark::Rect{0, 0, 1, 1, kAxis, std::nullopt}},
     R"(<rect class="mark" data-cue="x-axis" fill="none" stroke="#555555" stroke-width="1.000")"
     R"( stroke-dasharray="none" opacity="1.000" x="0.000" y="0.000" width="1.000" height="1.000"/>)"},
    {"a circle",
     {Mark::Circle{690, 275.0004, 9, kAxis, "a<b"}},
     R"(<circle class="mark" data-cue="x-axis" fill="none" stroke="#555555" stroke-width="1.000")"
     R"( stroke-dasharray="none" opacity="1.000" cx="690.000" cy="275.000" r="9.000" data-label="a&lt;b"/>)"},
    {"a line rounds towards minus zero",
     {Mark::Line{-0.0001, 0.0005, 1e6, -1234.5678, kAxis}},
     R"(<line class="mark" data-cue="x-axis" fill="none" stroke="#555555" stroke-width="1.000")"
     R"( stroke-dasharray="none" opacity="1.000" x1="-0.000" y1="0.001" x2="1000000.000" y2="-1234.568"/>)"},
    {"an empty polyline",
     {Mark::Polyline{{}, kAxis}},
     R"(<polyline class="mark" data-cue="x-axis" fill="none" stroke="#555555" stroke-width="1.000")"
     R"( stroke-dasharray="none" opacity="1.000" points=""/>)"},
    {"a polyline",
     {Mark::Polyline{{{70, 480}, {900, 60.25}},
                     VisualizationSceneStyle{std::nullopt, "#3976a8", 2, {8, 3}, 1, "series-1"}}},
     R"(<polyline class="mark" data-cue="series-1" fill="none" stroke="#3976a8" stroke-width="2.000")"
     R"( stroke-dasharray="8.000 3.000" opacity="1.000" points="70.000,480.000 900.000,60.250"/>)"},
    {"an escaped text",
     {Mark::Text{24, 28, "R&D <2024> \"x\" 'y'", VisualizationSceneStyle::text()}},
     R"(<text class="label" fill="#20242a" stroke-width="0.000" stroke-dasharray="none" opacity="1.000")"
     R"( x="24.000" y="28.000" font-family="Liberation Sans, Helvetica, Arial, Symbola, sans-serif")"
     R"( font-size="11.000">R&amp;D &lt;2024&gt; &quot;x&quot; &apos;y&apos;</text>)"},
    // XML has no form for these, not even a character reference: they are left out. Invalid UTF-8
    // reads as U+FFFD.
    {"characters XML cannot carry",
     {Mark::Text{0, 0, "a\x01z\x1f\tb\xEF\xBF\xBE\xEF\xBF\xBF\xFF\n\r", VisualizationSceneStyle::text()}},
     R"(<text class="label" fill="#20242a" stroke-width="0.000" stroke-dasharray="none" opacity="1.000")"
     R"( x="0.000" y="0.000" font-family="Liberation Sans, Helvetica, Arial, Symbola, sans-serif")"
     " font-size=\"11.000\">az\tb\xEF\xBF\xBD\n\r</text>"},
};

TEST(SVGWriter, WritesEachMarkAsItsElement)
{
    // Each case's name is streamed into the failure message so a mismatch points to its case.
    for (const ElementCase& c : kElementCases)
        EXPECT_EQ(VisualizationRenderer::svgElement(c.mark), c.element) << c.name;
}

// Concatenates text the given number of times; zero or a negative count gives an empty string.
std::string repeated(std::string_view text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Every viewer draws a text at the size the PNG and PDF exports give it: 7 beyond 80 characters,
// counted as a reader sees them, not in bytes.
TEST(SVGWriter, GivesEveryTextTheSizeTheExportsDrawItAt)
{
    // The cases straddle the 80-character threshold, and the multibyte and combining-sequence
    // cases show that the count is not in bytes.
    const struct {
        const char* name;
        std::string text;
        const char* size;
    } cases[] = {
        {"80 letters", repeated("w", 80), R"( font-size="11.000")"},
        {"81 letters", repeated("w", 81), R"( font-size="7.000")"},
        {"80 accented letters in 160 bytes", repeated("\u00e9", 80), R"( font-size="11.000")"},
        {"80 emoji with skin tones in 640 bytes", repeated("\U0001F44D\U0001F3FD", 80), R"( font-size="11.000")"},
        {"81 accented letters", repeated("e\u0301", 81), R"( font-size="7.000")"},
    };
    // Each case also checks that the font family is written, whatever the size.
    for (const auto& c : cases) {
        const std::string element =
            VisualizationRenderer::svgElement({Mark::Text{0, 0, c.text, VisualizationSceneStyle::text()}});
        EXPECT_THAT(element, HasSubstr(c.size)) << c.name;
        EXPECT_THAT(element, HasSubstr(R"( font-family="Liberation Sans, Helvetica, Arial, Symbola, sans-serif")"))
            << c.name;
    }
}

// Both the title element and the aria-label attribute go through escaping, and with no marks, the
// root holds only the title.
TEST(SVGWriter, EscapesTheTitleAndSummary)
{
    // Provenance is set but never written by svg(), which only emits the footer when it appears as
    // a mark.
    const VisualizationScene scene{.width = 960,
                                   .height = 560,
                                   .title = "R&D <2024>",
                                   .accessibilitySummary = "\"A\" & 'B'",
                                   .provenance = "",
                                   .marks = {}};
    EXPECT_EQ(VisualizationRenderer::svg(scene),
              R"(<svg xmlns="http://www.w3.org/2000/svg" role="img" aria-label="&quot;A&quot; &amp; &apos;B&apos;")"
              R"( viewBox="0 0 960.000 560.000"><title>R&amp;D &lt;2024&gt;</title></svg>)");
}

// Texts that XML and the safety check must survive once escaped: markup, entities, quotes,
// comment and section delimiters, control characters, scripts beyond Latin and emoji.
const std::vector<std::string> kAwkwardTexts{
    "R&D <2024>",
    "<script>alert(1)</script>",
    "\"quoted\" 'single'",
    "]]> <!-- --> <![CDATA[",
    "&nbsp; &#0; &xxe;",
    "tab\tline\nbreak",
    "bell\x07 escape\x1b",
    "non-character \xEF\xBF\xBE",
    "",
    "Caf\u00e9 \u6570\u636e \U0001F469\u200D\U0001F469\u200D\U0001F467",
    "100%",
    "-",
};

// One row per awkward text. The name is that text, and "other" is the next text, wrapping at the
// end. The count is the row index, except row 3, which holds -2.5 so the bars include a negative
// value. The share is 0.1 times the index, except row 5, which is null.
TabularDataset awkwardTable()
{
    std::vector<TabularRow> rows;
    for (std::size_t i = 0; i < kAwkwardTexts.size(); ++i) {
        const std::string& name = kAwkwardTexts[i];
        // The modulo makes the last row's other point back to the first text, so source-to-target
        // pairs form one cycle through all names.
        rows.push_back({text(name), text(kAwkwardTexts[(i + 1) % kAwkwardTexts.size()]),
                        i == 3 ? real(-2.5) : integer(static_cast<std::int64_t>(i)), i == 5 ? null : real(0.1 * i)});
    }
    return chartTable({{"name", TabularType::string},
                       {"other", TabularType::string},
                       {"count", TabularType::double_},
                       {"share", TabularType::double_}},
                      std::move(rows));
}

// The writer's output of every template under every appearance, with awkward texts everywhere, is
// accepted unchanged by the safety check and is well-formed XML to an independent reader.
TEST(SVGWriter, OutputAlwaysPassesTheSafetyCheckAndXmllint)
{
    // A missing xmllint fails the test rather than skipping it.
    ASSERT_TRUE(testing::findProgram("xmllint")) << "xmllint is not installed (scripts/install-deps installs it)";
    const TabularDataset dataset = awkwardTable();
    const struct {
        Template chartTemplate;
        std::vector<VisualizationMapping> mappings;
    } charts[] = {
        {Template::bar, {{Channel::x, "name"}, {Channel::y, "count"}}},
        {Template::line, {{Channel::x, "name"}, {Channel::y, "count"}}},
        {Template::line, {{Channel::x, "count"}, {Channel::y, "count"}}},
        {Template::scatter, {{Channel::x, "count"}, {Channel::y, "count"}}},
        {Template::heatmap, {{Channel::x, "name"}, {Channel::y, "other"}, {Channel::color, "count"}}},
        {Template::treemap, {{Channel::label, "name"}, {Channel::size, "count"}}},
        {Template::network, {{Channel::source, "name"}, {Channel::target, "other"}}},
    };
    // All four combinations of the two appearance flags, so high contrast and differentiation are
    // tried alone and together.
    const VisualizationRenderAppearance appearances[] = {{false, false}, {true, false}, {false, true}, {true, true}};

    const testing::TemporaryDirectory folder;
    // Every written file's path is appended, so one xmllint run checks them all; --noout prints
    // only errors.
    std::vector<std::string> command{"xmllint", "--noout"};
    // 12 titles times 7 charts times 4 appearances gives 336 documents.
    for (std::size_t t = 0; t < kAwkwardTexts.size(); ++t) {
        for (const auto& chart : charts) {
            VisualizationSpec spec = chartOf(chart.chartTemplate, chart.mappings, dataset);
            // Three roots give an odd colour count. With differentiation, the builder then cycles
            // 6 styles rather than 3.
            spec.palette = VisualizationPalette::multiCategory(
                {VisualizationPaletteRoot::pink, VisualizationPaletteRoot::olive, VisualizationPaletteRoot::gold});
            spec.title = kAwkwardTexts[t];
            // The summary is offset by two from the title, so each document carries two different
            // awkward texts.
            spec.accessibility.summary = kAwkwardTexts[(t + 2) % kAwkwardTexts.size()];
            for (const VisualizationRenderAppearance& appearance : appearances) {
                const std::string svg =
                    VisualizationRenderer::svg(VisualizationRenderer::scene(payloadOf(spec, dataset), appearance));
                // The command size grows by one per file and starts at 2, so names run "2.svg",
                // "3.svg" and on without repeating.
                const std::string name = std::to_string(command.size()) + ".svg";
                SCOPED_TRACE(name + ": " + std::string(rawValue(chart.chartTemplate)) + ", title " + kAwkwardTexts[t]);
                // The check must return the document unchanged, so it may strip or rewrite nothing
                // the writer produces.
                EXPECT_EQ(VisualizationExportService::validatedSVG(svg), svg);
                testing::writeFile(folder / name, svg);
                command.push_back((folder / name).string());
            }
        }
    }
    // Any exception from running xmllint becomes a test failure carrying its message, rather than
    // ending the test run.
    try {
        testing::programOutput(command);
    } catch (const std::exception& failure) {
        ADD_FAILURE() << failure.what();
    }
}

} // namespace
} // namespace quillbrae
