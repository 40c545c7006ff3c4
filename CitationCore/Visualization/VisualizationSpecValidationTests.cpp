/*
 * Table-driven tests of VisualizationSpec validation. Each case starts from a valid bar chart,
 * applies one change, and compares the VisualizationSpecError that is thrown (or none) with the
 * expected one. Errors are compared through describe, which renders the message, version, field,
 * channel and template, so two errors match only when all of these agree. Several cases break two
 * rules at once to pin which check fires first. Further tests cover the accepted-names overload,
 * the projected-column check, and how VisualizationFilter counts nodes and collects fields.
 */
#include "Visualization/VisualizationSpec.h"

#include "Visualization/VisualizationSpecError.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;
using Operation = VisualizationComparison;
using Root = VisualizationPaletteRoot;
using Error = VisualizationSpecError;
using Filter = VisualizationFilter;
using Scalar = VisualizationScalar;

// Holds 64 lower-case hexadecimal characters; the hash cases build their inputs by trimming,
// extending or editing it.
const std::string kHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// The columns give each numeric rule a passing and a failing column: two integer, one double_, one
// boolean and two string columns, one of them with a non-ASCII name for the canonical-equivalence
// case.
const std::vector<TabularColumn> kColumns = {
    {"venue", TabularType::string},  {"citationCount", TabularType::integer}, {"year", TabularType::integer},
    {"score", TabularType::double_}, {"open", TabularType::boolean},          {"caf\u00e9", TabularType::string},
};

// This is the baseline every case edits; the first case expects it to pass unchanged.
VisualizationSpec barChart()
{
    return {
        .version = 1,
        .template_ = VisualizationTemplate::bar,
        .templateVersion = 1,
        .datasetVersionID = *UUID::parse("7A0B2B1E-5C7D-4E55-9B8F-2C3D4E5F6071"),
        .datasetContentHash = kHash,
        .mappings = {{Channel::x, "venue"}, {Channel::y, "citationCount"}},
        .filters = std::nullopt,
        .aggregation = std::nullopt,
        .sort = {},
        .limit = std::nullopt,
        .palette = VisualizationPalette::singleRoot(Root::blue),
        .title = "",
        .subtitle = std::nullopt,
        .notes = std::nullopt,
        .accessibility = {"", std::nullopt, false},
    };
}

// Flattens an error into one string, so that EXPECT_EQ compares every accessor at once and prints
// them all on a mismatch; no error becomes "passes".
std::string describe(const std::optional<Error>& error)
{
    if (!error)
        return "passes";
    return std::string(error->what()) + " version " + std::to_string(error->version()) + " field '" + error->field()
        + "' channel " + std::string(rawValue(error->channel())) + " template "
        + std::string(rawValue(error->template_()));
}

// Returns the VisualizationSpecError that check throws, or nullopt if it returns normally; any
// other exception escapes and fails the test.
template <typename Check>
std::optional<Error> failure(Check check)
{
    try {
        check();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

Filter comparison(std::string field, Operation operation, Scalar value)
{
    return Filter::comparison(std::move(field), operation, std::move(value));
}

// A chain of `not` nodes over one comparison: `count` nodes in all.
Filter chainOf(std::size_t count, Scalar value = Scalar::integer(1))
{
    // Starts from a single comparison and wraps it count-1 times, so chainOf(3) is
    // not(not(comparison)), three nodes; a count of 0 or 1 still yields one node.
    Filter filter = comparison("year", Operation::equal, std::move(value));
    for (std::size_t node = 1; node < count; ++node)
        filter = Filter::not_(std::move(filter));
    return filter;
}

// change edits a fresh bar chart, and expected is the error validate(kColumns) must throw, or
// nullopt when the chart must pass.
struct ValidationCase {
    std::string_view name;
    std::function<void(VisualizationSpec&)> change;
    std::optional<Error> expected;
};

// The case "template version 2" expects unsupportedVersion(1), because validate reports `version`,
// which is still 1.
const std::vector<ValidationCase> kColumnCases = {
    {"the bar chart as made", [](VisualizationSpec&) {}, std::nullopt},
    {"version 2", [](VisualizationSpec& s) { s.version = 2; }, Error::unsupportedVersion(2)},
    {"template version 2", [](VisualizationSpec& s) { s.templateVersion = 2; }, Error::unsupportedVersion(1)},
    {"version wins over everything",
     [](VisualizationSpec& s) {
         // Version 0 and an empty hash both fail here, and the version check runs first.
         s.version = 0;
         s.datasetContentHash = "";
     },
     Error::unsupportedVersion(0)},
    {"63 hash characters", [](VisualizationSpec& s) { s.datasetContentHash.pop_back(); }, Error::invalidContentHash()},
    {"65 hash characters", [](VisualizationSpec& s) { s.datasetContentHash += "0"; }, Error::invalidContentHash()},
    {"a g in the hash", [](VisualizationSpec& s) { s.datasetContentHash[10] = 'g'; }, Error::invalidContentHash()},
    {"empty hash", [](VisualizationSpec& s) { s.datasetContentHash.clear(); }, Error::invalidContentHash()},
    {"upper-case hash",
     [](VisualizationSpec& s) {
         // Upper-case hexadecimal is expected to pass, as are the fullwidth characters in the next
         // case, while a trailing combining mark is expected to fail.
         for (char& c : s.datasetContentHash)
             c = static_cast<char>(std::toupper(c));
     },
     std::nullopt},
    {"fullwidth hash digits",
     [](VisualizationSpec& s) { s.datasetContentHash = kHash.substr(0, 61) + "\uFF10\uFF21\uFF46"; }, std::nullopt},
    {"hash digit with a combining mark",
     [](VisualizationSpec& s) { s.datasetContentHash = kHash.substr(0, 63) + "a\u0301"; }, Error::invalidContentHash()},
    {"unknown mapped field", [](VisualizationSpec& s) { s.mappings[0].field = "Venue"; }, Error::unknownField("Venue")},
    {"sort key reported before filter",
     [](VisualizationSpec& s) {
         // year is known, but month and the filter's day are not; sort keys are collected before
         // filter fields, so month is reported.
         s.sort = {{"year", VisualizationSortDirection::ascending}, {"month", VisualizationSortDirection::ascending}};
         s.filters = comparison("day", Operation::equal, Scalar::integer(1));
     },
     Error::unknownField("month")},
    {"group-by before measured field",
     [](VisualizationSpec& s) {
         // Both the group-by field region and the measured field total are unknown; group-by
         // fields come first.
         s.aggregation = VisualizationAggregation{VisualizationAggregationOperation::sum, "total", {"region"}};
     },
     Error::unknownField("region")},
    {"measured field before filter",
     [](VisualizationSpec& s) {
         // The measured field total is collected before the filter's day.
         s.aggregation = VisualizationAggregation{VisualizationAggregationOperation::sum, "total", {}};
         s.filters = comparison("day", Operation::equal, Scalar::integer(1));
     },
     Error::unknownField("total")},
    {"unknown field wins over a missing channel",
     [](VisualizationSpec& s) {
         // Only x is mapped, so y is also missing, but field resolution runs before the channel
         // rules.
         s.mappings = {{Channel::x, "region"}};
     },
     Error::unknownField("region")},
    {"canonically equivalent field name", [](VisualizationSpec& s) { s.mappings[0].field = "cafe\u0301"; },
     std::nullopt},
    {"limit 10000", [](VisualizationSpec& s) { s.limit = 10000; }, std::nullopt},
    {"limit 1", [](VisualizationSpec& s) { s.limit = 1; }, std::nullopt},
    {"limit 10001", [](VisualizationSpec& s) { s.limit = 10001; }, Error::invalidLimit()},
    {"limit 0", [](VisualizationSpec& s) { s.limit = 0; }, Error::invalidLimit()},
    {"limit -1", [](VisualizationSpec& s) { s.limit = -1; }, Error::invalidLimit()},
    {"100 filter nodes", [](VisualizationSpec& s) { s.filters = chainOf(100); }, std::nullopt},
    {"101 filter nodes", [](VisualizationSpec& s) { s.filters = chainOf(101); }, Error::tooManyFilters()},
    {"too many nodes and a NaN",
     [](VisualizationSpec& s) {
         // The all node plus chainOf(100) plus one comparison makes 102 nodes, over the bound of
         // 100 that the 100/101 cases pin. The size check runs before the NaN scan.
         s.filters = Filter::all(
             {chainOf(100),
              comparison("score", Operation::lessThan, Scalar::double_(std::numeric_limits<double>::quiet_NaN()))});
     },
     Error::tooManyFilters()},
    {"NaN under not inside any",
     [](VisualizationSpec& s) {
         // The NaN sits under any and then not, so the non-finite scan must walk the whole tree.
         s.filters = Filter::any({comparison("year", Operation::equal, Scalar::integer(1)),
                                  Filter::not_(comparison("score", Operation::equal,
                                                          Scalar::double_(std::numeric_limits<double>::quiet_NaN())))});
     },
     Error::nonFiniteParameter()},
    {"negative infinity",
     [](VisualizationSpec& s) {
         // Infinities are rejected as well as NaN.
         s.filters =
             comparison("score", Operation::greaterThan, Scalar::double_(-std::numeric_limits<double>::infinity()));
     },
     Error::nonFiniteParameter()},
    {"two equal roots", [](VisualizationSpec& s) { s.palette = VisualizationPalette::twoRoot(Root::blue, Root::blue); },
     Error::invalidPalette()},
    {"two roots", [](VisualizationSpec& s) { s.palette = VisualizationPalette::twoRoot(Root::blue, Root::gold); },
     std::nullopt},
    {"no category roots", [](VisualizationSpec& s) { s.palette = VisualizationPalette::multiCategory({}); },
     Error::invalidPalette()},
    {"six category roots",
     [](VisualizationSpec& s) {
         // The list has six roots, with blue repeated; a repeat alone fails, as the next case
         // shows.
         s.palette = VisualizationPalette::multiCategory(
             {Root::blue, Root::gold, Root::orange, Root::olive, Root::pink, Root::blue});
     },
     Error::invalidPalette()},
    {"a repeated category root",
     [](VisualizationSpec& s) {
         // A repeated root fails even when fewer than five roots are given.
         s.palette = VisualizationPalette::multiCategory({Root::blue, Root::gold, Root::blue});
     },
     Error::invalidPalette()},
    {"all five category roots",
     [](VisualizationSpec& s) {
         // All five roots in a different order pass, so the order of roots does not matter.
         s.palette =
             VisualizationPalette::multiCategory({Root::pink, Root::olive, Root::orange, Root::gold, Root::blue});
     },
     std::nullopt},
    {"bar with color and label",
     [](VisualizationSpec& s) {
         // Bar allows color and label, and one field may feed several channels.
         s.mappings.push_back({Channel::color, "venue"});
         s.mappings.push_back({Channel::label, "venue"});
     },
     std::nullopt},
    {"bar with size",
     [](VisualizationSpec& s) {
         // size is outside bar's allowed channels.
         s.mappings.push_back({Channel::size, "citationCount"});
     },
     Error::unsupportedChannel(Channel::size, VisualizationTemplate::bar)},
    {"bar with row",
     [](VisualizationSpec& s) {
         // row is also outside bar's allowed channels.
         s.mappings.push_back({Channel::row, "venue"});
     },
     Error::unsupportedChannel(Channel::row, VisualizationTemplate::bar)},
    {"two mappings on y",
     [](VisualizationSpec& s) {
         s.mappings.push_back({Channel::y, "year"});
     },
     Error::duplicateChannel(Channel::y)},
    {"duplicate before unsupported",
     [](VisualizationSpec& s) {
         // size is unsupported and x is repeated; the duplicate pass scans every mapping first, so
         // x is reported even though size comes earlier.
         s.mappings = {{Channel::size, "year"}, {Channel::x, "venue"}, {Channel::x, "venue"}};
     },
     Error::duplicateChannel(Channel::x)},
    {"no y", [](VisualizationSpec& s) { s.mappings.pop_back(); }, Error::missingChannel(Channel::y)},
    {"heatmap without color",
     [](VisualizationSpec& s) {
         // The heatmap requires color. missingChannel fires inside validate(names), before any
         // numeric type is checked.
         s.template_ = VisualizationTemplate::heatmap;
         s.mappings = {{Channel::x, "venue"}, {Channel::y, "open"}};
     },
     Error::missingChannel(Channel::color)},
    {"scatter with a text x",
     [](VisualizationSpec& s) {
         // Scatter's x must be numeric, and venue is a string column.
         s.template_ = VisualizationTemplate::scatter;
         s.mappings = {{Channel::x, "venue"}, {Channel::y, "score"}};
     },
     Error::nonNumericField("venue", Channel::x)},
    {"network with a text size",
     [](VisualizationSpec& s) {
         // The network's size must be numeric; open is boolean, which isNumeric does not accept.
         s.template_ = VisualizationTemplate::network;
         s.mappings = {{Channel::source, "venue"}, {Channel::target, "venue"}, {Channel::size, "open"}};
     },
     Error::nonNumericField("open", Channel::size)},
    {"x and y on one numeric column",
     [](VisualizationSpec& s) {
         // One numeric column may feed both x and y.
         s.template_ = VisualizationTemplate::scatter;
         s.mappings = {{Channel::x, "score"}, {Channel::y, "score"}};
     },
     std::nullopt},
    {"aggregation without field or groups",
     [](VisualizationSpec& s) {
         // A count with no field and no groups adds no field references, so the chart passes.
         s.aggregation = VisualizationAggregation{VisualizationAggregationOperation::count, std::nullopt, {}};
     },
     std::nullopt},
    {"contains on an integer column",
     [](VisualizationSpec& s) { s.filters = comparison("year", Operation::contains, Scalar::integer(2)); },
     Error::invalidFilter("year")},
    {"double against an integer column",
     [](VisualizationSpec& s) { s.filters = comparison("year", Operation::equal, Scalar::double_(2000)); },
     Error::invalidFilter("year")},
    {"lessThan with null",
     [](VisualizationSpec& s) { s.filters = comparison("year", Operation::lessThan, Scalar::null()); },
     Error::invalidFilter("year")},
    {"contains with null",
     [](VisualizationSpec& s) { s.filters = comparison("venue", Operation::contains, Scalar::null()); },
     Error::invalidFilter("venue")},
    {"greaterThan on a boolean column",
     [](VisualizationSpec& s) { s.filters = comparison("open", Operation::greaterThan, Scalar::boolean(true)); },
     Error::invalidFilter("open")},
    {"lessThan on a string column",
     [](VisualizationSpec& s) { s.filters = comparison("venue", Operation::lessThan, Scalar::string("M")); },
     Error::invalidFilter("venue")},
    {"integer against a string column",
     [](VisualizationSpec& s) { s.filters = comparison("venue", Operation::equal, Scalar::integer(1)); },
     Error::invalidFilter("venue")},
    {"first offending comparison in pre-order",
     [](VisualizationSpec& s) {
         // The first offending comparison in pre-order wins: the open comparison under not is
         // reached before the year contains.
         s.filters = Filter::all({Filter::not_(comparison("open", Operation::lessThan, Scalar::boolean(true))),
                                  comparison("year", Operation::contains, Scalar::integer(1))});
     },
     Error::invalidFilter("open")},
    {"every accepted operand",
     [](VisualizationSpec& s) {
         // An integer scalar is accepted against the double_ column score, whereas a double scalar
         // against the integer column year was rejected above. A null scalar is accepted with
         // equal and notEqual on any column.
         s.filters = Filter::all({
             comparison("venue", Operation::contains, Scalar::string("art")),
             comparison("venue", Operation::notEqual, Scalar::string("")),
             comparison("year", Operation::greaterThanOrEqual, Scalar::integer(2000)),
             comparison("score", Operation::lessThan, Scalar::integer(3)),
             comparison("score", Operation::lessThanOrEqual, Scalar::double_(2.5)),
             comparison("open", Operation::equal, Scalar::boolean(false)),
             comparison("open", Operation::notEqual, Scalar::null()),
             comparison("venue", Operation::equal, Scalar::null()),
         });
     },
     std::nullopt},
};

// Each case gets a fresh chart, so edits never leak between cases; the case name tags any failing
// expectation.
TEST(VisualizationSpecValidation, ChecksAgainstColumnsInOrder)
{
    for (const ValidationCase& c : kColumnCases) {
        VisualizationSpec chart = barChart();
        c.change(chart);
        EXPECT_EQ(describe(failure([&] { chart.validate(kColumns); })), describe(c.expected)) << c.name;
    }
}

// With names only, scatter's text x and a greaterThan between a string column and an integer both
// pass, because type checks live only in the columns overload.
TEST(VisualizationSpecValidation, AcceptedFieldsAloneSkipTypeChecks)
{
    VisualizationSpec chart = barChart();
    chart.template_ = VisualizationTemplate::scatter;
    chart.filters = comparison("venue", Operation::greaterThan, Scalar::integer(1));
    EXPECT_EQ(describe(failure([&] { chart.validate(std::set<std::string>{"venue", "citationCount"}); })), "passes");
    // Dropping citationCount from the accepted names makes the y mapping's field unknown.
    EXPECT_EQ(describe(failure([&] { chart.validate(std::set<std::string>{"venue"}); })),
              describe(Error::unknownField("citationCount")));
}

TEST(VisualizationSpecValidation, OutputMappingsAreCheckedAgainstTheProjectedColumns)
{
    VisualizationSpec chart = barChart();
    // validateOutputMappings never reads limit or the hash, so these invalid values cannot fail
    // it.
    chart.limit = 0; // not looked at
    chart.datasetContentHash = "not a hash";
    const std::vector<TabularColumn> projected = {{"venue", TabularType::string}, {"count", TabularType::double_}};
    // y still names citationCount, which the projection renamed, so the call fails with
    // unknownField.
    EXPECT_EQ(describe(failure([&] { chart.validateOutputMappings(projected); })),
              describe(Error::unknownField("citationCount")));

    chart.mappings[1].field = "count";
    EXPECT_EQ(describe(failure([&] { chart.validateOutputMappings(projected); })), "passes");

    // A second x mapping trips the duplicate pass.
    chart.mappings.push_back({Channel::x, "venue"});
    EXPECT_EQ(describe(failure([&] { chart.validateOutputMappings(projected); })),
              describe(Error::duplicateChannel(Channel::x)));

    // With count on x and venue on y, the failure comes from the numeric-channel check, because
    // bar's y must be numeric.
    chart.mappings = {{Channel::x, "count"}, {Channel::y, "venue"}};
    EXPECT_EQ(describe(failure([&] { chart.validateOutputMappings(projected); })),
              describe(Error::nonNumericField("venue", Channel::y)));
}

TEST(VisualizationFilter, CountsNodesAndCollectsFieldsInPreOrder)
{
    // An empty all still counts as one node. The tree below counts 7: any, comparison a, not, all,
    // comparisons b and a, and comparison c.
    EXPECT_EQ(chainOf(3).nodeCount(), 3u);
    EXPECT_EQ(Filter::all({}).nodeCount(), 1u);
    const Filter tree = Filter::any({comparison("a", Operation::equal, Scalar::null()),
                                     Filter::not_(Filter::all({comparison("b", Operation::equal, Scalar::null()),
                                                               comparison("a", Operation::equal, Scalar::null())})),
                                     comparison("c", Operation::equal, Scalar::null())});
    EXPECT_EQ(tree.nodeCount(), 7u);
    // Fields are listed in pre-order, with the repeated a kept.
    EXPECT_EQ(tree.referencedFields(), (std::vector<std::string>{"a", "b", "a", "c"}));
    EXPECT_FALSE(tree.containsNonFiniteValue());
    // Wrapping a chain in not does not hide an infinity, while the largest finite double counts as
    // finite.
    EXPECT_TRUE(
        Filter::not_(chainOf(2, Scalar::double_(std::numeric_limits<double>::infinity()))).containsNonFiniteValue());
    EXPECT_FALSE(chainOf(2, Scalar::double_(std::numeric_limits<double>::max())).containsNonFiniteValue());
}

} // namespace
} // namespace quillbrae
