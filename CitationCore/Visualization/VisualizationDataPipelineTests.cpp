/*
 * Tests the chart projection by building small tables, deriving from each a chart specification
 * bound to that table's content hash, applying one edit per case and flattening the projected
 * table, or the error it throws, into one line of text compared against the expected line. The
 * cases cover filter trees and their null rules, grouping and its key order, aggregation measures,
 * overflow and column clashes, fields checked after aggregation, sorting and limits, the order of
 * validation against the hash check, staleness, and cancellation.
 */
#include "Visualization/VisualizationDataPipeline.h"

#include "Platform/Cancellation.h"
#include "Platform/JSONTextWriter.h"
#include "Platform/Text.h"
#include "Tabular/TabularDatasetError.h"
#include "Visualization/VisualizationPipelineError.h"
#include "Visualization/VisualizationSpecError.h"

#include "TabularValueShorthands.h"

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
using Aggregate = VisualizationAggregationOperation;
using Direction = VisualizationSortDirection;
using Filter = VisualizationFilter;
using Scalar = VisualizationScalar;

using testing::integer;
using testing::null;
using testing::real;
using testing::text;

// The third constructor argument is left empty; every table in these tests is built through here.
TabularDataset table(std::vector<TabularColumn> columns, std::vector<TabularRow> rows)
{
    return TabularDataset{std::move(columns), std::move(rows), {}};
}

// Papers with a venue, a year, a count and a score; one of each column's cells is null somewhere.
const TabularDataset kPapers = table({{"venue", TabularType::string},
                                      {"year", TabularType::integer},
                                      {"count", TabularType::integer},
                                      {"score", TabularType::double_}},
                                     {
                                         {text("B"), integer(2001), integer(4), real(3.0)},
                                         {text("A"), integer(1999), integer(2), integer(3)},
                                         {text("B"), null, integer(1), real(0.5)},
                                         {null, integer(2001), null, real(2.5)},
                                         {text("Caf\u00e9 art"), integer(2010), integer(7), null},
                                     });

// A chart bound to the dataset's content hash. A network of the first column with itself needs no
// numeric channel, so the cases change only what they are about.
VisualizationSpec chartOf(const TabularDataset& dataset)
{
    // Needs at least one column, since front() on an empty column list is undefined; every table
    // used here has one or more.
    const std::string& first = dataset.columns().front().name;
    // The hash comes from the same canonicalHash({}) call the pipeline's hash check is tested
    // against below, so an unedited chart always matches its own table. The identifier is
    // dereferenced, so it must parse.
    return {
        .version = 1,
        .template_ = VisualizationTemplate::network,
        .templateVersion = 1,
        .datasetVersionID = *UUID::parse("7A0B2B1E-5C7D-4E55-9B8F-2C3D4E5F6071"),
        .datasetContentHash = dataset.canonicalHash({}),
        .mappings = {{Channel::source, first}, {Channel::target, first}},
        .filters = std::nullopt,
        .aggregation = std::nullopt,
        .sort = {},
        .limit = std::nullopt,
        .palette = VisualizationPalette::singleRoot(VisualizationPaletteRoot::blue),
        .title = "Chart",
        .subtitle = std::nullopt,
        .notes = std::nullopt,
        .accessibility = {"Chart", std::nullopt, true},
    };
}

std::string cellText(const TabularValue& value)
{
    // Strings are quoted so a null cell reads null and text reads 'null'. Integers print bare and
    // doubles go through the JSON writer, so real(5) prints 5.0 and integer(5) prints 5, which
    // lets an expectation show whether a cell kept its integer kind.
    switch (value.kind()) {
    case TabularValue::Kind::string:
        return "'" + value.stringValue() + "'";
    case TabularValue::Kind::integer:
        return std::to_string(value.integerValue());
    case TabularValue::Kind::double_:
        return JSONTextWriter::numberText(value.doubleValue());
    case TabularValue::Kind::boolean:
        return value.booleanValue() ? "true" : "false";
    case TabularValue::Kind::null:
        break;
    }
    // Null, and any kind the switch does not list, prints as null.
    return "null";
}

// "venue:string count:double | 'A' 1.0 | 'B' 2.0", or the error with its payload.
std::string outcome(const std::function<TabularDataset()>& run)
{
    // CancellationError is not caught here and passes to the caller, which is why the cancellation
    // test uses EXPECT_THROW instead.
    try {
        const TabularDataset result = run();
        std::string description;
        // Only the first column goes without a leading space. A result with no rows yields just
        // this header, as in kCountColumns alone.
        for (const TabularColumn& column : result.columns())
            description += (description.empty() ? "" : " ") + column.name + ":" + std::string(rawValue(column.type));
        for (const TabularRow& row : result.rows()) {
            description += " |";
            for (const TabularValue& cell : row)
                description += " " + cellText(cell);
        }
        return description;
    } catch (const VisualizationPipelineError& error) {
        return std::string(error.what()) + "(" + error.field() + ")";
    } catch (const VisualizationSpecError& error) {
        return std::string(error.what()) + "(" + error.field() + ")";
    } catch (const TabularDatasetError& error) {
        return std::string(error.what()) + "(" + error.column() + ")";
    }
}

// Each call starts from a fresh chart, so one case's edit never reaches the next. The default stop
// token never requests a stop.
std::string project(const TabularDataset& dataset, const std::function<void(VisualizationSpec&)>& change)
{
    VisualizationSpec chart = chartOf(dataset);
    change(chart);
    return outcome([&] { return VisualizationDataPipeline{}.project(dataset, chart, {}); });
}

Filter compare(std::string field, Operation operation, Scalar value)
{
    return Filter::comparison(std::move(field), operation, std::move(value));
}

struct ProjectionCase {
    std::string_view name;
    std::function<void(VisualizationSpec&)> change;
    std::string expected;
};

// Counts the kept rows by venue and year, so that filter results read at a glance.
std::function<void(VisualizationSpec&)> filtered(Filter filter)
{
    // The filter is copied into the lambda. Grouping by venue and year leaves the input count
    // column out of the output, so the counted column can take the name count without the
    // duplicateColumn clash seen further down.
    return [filter](VisualizationSpec& chart) {
        chart.filters = filter;
        chart.aggregation = VisualizationAggregation{Aggregate::count, std::nullopt, {"venue", "year"}};
    };
}

// Counting produces a double column even though the values are whole numbers.
const std::string kCountColumns = "venue:string year:integer count:double";

TEST(VisualizationDataPipeline, FiltersRowsByTheTree)
{
    // Worked case for all: year greaterThan 2000 drops the null year of the second B row, and
    // notEqual B keeps the null venue, so only the null-venue row and the Café row survive. In
    // these cases lessThan and greaterThanOrEqual drop null cells while equal and notEqual can
    // keep them.
    const ProjectionCase cases[] = {
        {"all without children keeps every row", filtered(Filter::all({})),
         kCountColumns + " | null 2001 1.0 | 'A' 1999 1.0 | 'B' 2001 1.0 | 'B' null 1.0 | 'Caf\u00e9 art' 2010 1.0"},
        {"any without children keeps none", filtered(Filter::any({})), kCountColumns},
        {"not over an empty any keeps every row", filtered(Filter::not_(Filter::any({}))),
         kCountColumns + " | null 2001 1.0 | 'A' 1999 1.0 | 'B' 2001 1.0 | 'B' null 1.0 | 'Caf\u00e9 art' 2010 1.0"},
        {"equal null keeps null cells", filtered(compare("venue", Operation::equal, Scalar::null())),
         kCountColumns + " | null 2001 1.0"},
        {"notEqual null keeps the others", filtered(compare("year", Operation::notEqual, Scalar::null())),
         kCountColumns + " | null 2001 1.0 | 'A' 1999 1.0 | 'B' 2001 1.0 | 'Caf\u00e9 art' 2010 1.0"},
        {"lessThan drops null cells", filtered(compare("count", Operation::lessThan, Scalar::integer(5))),
         kCountColumns + " | 'A' 1999 1.0 | 'B' 2001 1.0 | 'B' null 1.0"},
        {"notEqual keeps null cells", filtered(compare("count", Operation::notEqual, Scalar::integer(4))),
         kCountColumns + " | null 2001 1.0 | 'A' 1999 1.0 | 'B' null 1.0 | 'Caf\u00e9 art' 2010 1.0"},
        {"contains ignores case", filtered(compare("venue", Operation::contains, Scalar::string("ART"))),
         kCountColumns + " | 'Caf\u00e9 art' 2010 1.0"},
        {"contains ignores diacritics", filtered(compare("venue", Operation::contains, Scalar::string("cafe"))),
         kCountColumns + " | 'Caf\u00e9 art' 2010 1.0"},
        {"contains the empty text matches nothing", filtered(compare("venue", Operation::contains, Scalar::string(""))),
         kCountColumns},
        {"equal text", filtered(compare("venue", Operation::equal, Scalar::string("B"))),
         kCountColumns + " | 'B' 2001 1.0 | 'B' null 1.0"},
        {"equal 3 matches 3.0 and the integer 3", filtered(compare("score", Operation::equal, Scalar::integer(3))),
         kCountColumns + " | 'A' 1999 1.0 | 'B' 2001 1.0"},
        {"greaterThanOrEqual a double", filtered(compare("score", Operation::greaterThanOrEqual, Scalar::double_(2.5))),
         kCountColumns + " | null 2001 1.0 | 'A' 1999 1.0 | 'B' 2001 1.0"},
        {"all stops at the first false",
         filtered(Filter::all({compare("year", Operation::greaterThan, Scalar::integer(2000)),
                               compare("venue", Operation::notEqual, Scalar::string("B"))})),
         kCountColumns + " | null 2001 1.0 | 'Caf\u00e9 art' 2010 1.0"},
    };
    // The case name is streamed only when the comparison fails.
    for (const ProjectionCase& c : cases)
        EXPECT_EQ(project(kPapers, c.change), c.expected) << c.name;
}

// Venue B appears twice, once with a null n, and one row has a null venue, so groups of two and
// null keys both occur.
const TabularDataset kVenues =
    table({{"venue", TabularType::string}, {"n", TabularType::integer}},
          {{text("B"), integer(1)}, {text("A"), integer(2)}, {text("B"), null}, {null, integer(5)}});

TEST(VisualizationDataPipeline, AggregatesGroupsInTheOrderOfTheirKeys)
{
    // Builds the edit for one aggregation; groupBy and field are captured by copy because the
    // lambda outlives this call.
    const auto aggregated = [](Aggregate operation, std::optional<std::string> field,
                               std::vector<std::string> groupBy) {
        return [=](VisualizationSpec& chart) {
            chart.aggregation = VisualizationAggregation{operation, field, groupBy};
            // Without groups only the measure column survives aggregation, and a mapping to a
            // column absent afterwards is refused, so the mappings move to the measure.
            if (groupBy.empty() && field)
                chart.mappings = {{Channel::source, *field}, {Channel::target, *field}};
        };
    };
    // Venue B holds only null values of n, so a measure over that group has no value to work with.
    const TabularDataset nullGroup = table({{"venue", TabularType::string}, {"n", TabularType::integer}},
                                           {{text("A"), integer(1)}, {text("B"), null}, {text("B"), null}});
    // Worked sums: group 9 gives 1 + 0.5 = 1.5 and a mean of 0.75; group -3 gives 7.0 for both sum
    // and mean, so the null is skipped rather than counted. The integer 4 in this double column
    // comes out as 4.0.
    const TabularDataset groups = table({{"group", TabularType::integer}, {"value", TabularType::double_}},
                                        {{integer(9), real(1)},
                                         {integer(2000), real(-2.5)},
                                         {integer(10), integer(4)},
                                         {integer(9), real(0.5)},
                                         {integer(-3), null},
                                         {integer(-10), real(1)},
                                         {integer(-3), real(7)}});
    // Counting the rows of kVenues with field n gives 4.0 even though one n is null, so count
    // counts rows and takes the field only as the output name. An unknown group field fails
    // validation as a specification error, while measure problems are pipeline errors.
    const struct {
        std::string_view name;
        const TabularDataset& dataset;
        std::function<void(VisualizationSpec&)> change;
        std::string expected;
    } cases[] = {
        {"count by venue, null first", kVenues, aggregated(Aggregate::count, std::nullopt, {"venue"}),
         "venue:string count:double | null 1.0 | 'A' 1.0 | 'B' 2.0"},
        {"count with a field names the column after it", kVenues, aggregated(Aggregate::count, "n", {"venue"}),
         "venue:string n:double | null 1.0 | 'A' 1.0 | 'B' 2.0"},
        {"count without groups", kVenues, aggregated(Aggregate::count, "n", {}), "n:double | 4.0"},
        {"sum by integer groups in text order", groups, aggregated(Aggregate::sum, "value", {"group"}),
         "group:integer value:double | -10 1.0 | -3 7.0 | 10 4.0 | 2000 -2.5 | 9 1.5"},
        {"mean", groups, aggregated(Aggregate::mean, "value", {"group"}),
         "group:integer value:double | -10 1.0 | -3 7.0 | 10 4.0 | 2000 -2.5 | 9 0.75"},
        {"minimum", groups, aggregated(Aggregate::minimum, "value", {"group"}),
         "group:integer value:double | -10 1.0 | -3 7.0 | 10 4.0 | 2000 -2.5 | 9 0.5"},
        {"maximum of everything", groups, aggregated(Aggregate::maximum, "value", {}), "value:double | 7.0"},
        {"sum of a group of nulls", nullGroup, aggregated(Aggregate::sum, "n", {"venue"}),
         "VisualizationPipelineError.emptyAggregation()"},
        {"count of a group of nulls", nullGroup, aggregated(Aggregate::count, std::nullopt, {"venue"}),
         "venue:string count:double | 'A' 1.0 | 'B' 2.0"},
        {"mean without a field", kVenues, aggregated(Aggregate::mean, std::nullopt, {"venue"}),
         "VisualizationPipelineError.missingAggregationMeasure()"},
        {"mean of a text column", kVenues, aggregated(Aggregate::mean, "venue", {}),
         "VisualizationPipelineError.nonNumericAggregationMeasure(venue)"},
        {"group by an unknown field", kVenues, aggregated(Aggregate::count, std::nullopt, {"region"}),
         "VisualizationSpecError.unknownField(region)"},
        {"count grouped by count", table({{"count", TabularType::integer}}, {{integer(1)}}),
         aggregated(Aggregate::count, std::nullopt, {"count"}), "TabularDatasetError.duplicateColumn(count)"},
        {"grouped twice", kVenues, aggregated(Aggregate::count, std::nullopt, {"venue", "venue"}),
         "TabularDatasetError.duplicateColumn(venue)"},
        {"no rows after filtering", kVenues,
         [](VisualizationSpec& chart) {
             // An empty any keeps no rows, so sum returns only the header here. An empty input is
             // not an error, unlike a group whose values are all null.
             chart.filters = Filter::any({});
             chart.aggregation = VisualizationAggregation{Aggregate::sum, "n", {"venue"}};
         },
         "venue:string n:double"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(project(c.dataset, c.change), c.expected) << c.name;
}

// The precomposed and decomposed spellings fall into one group counted 2.0. Plain cafe stays
// separate and comes first, so grouping does not fold diacritics the way the contains filter does.
TEST(VisualizationDataPipeline, GroupsCanonicallyEquivalentTexts)
{
    const TabularDataset dataset =
        table({{"venue", TabularType::string}}, {{text("caf\u00e9")}, {text("cafe\u0301")}, {text("cafe")}});
    EXPECT_EQ(project(dataset,
                      [](VisualizationSpec& chart) {
                          chart.aggregation = VisualizationAggregation{Aggregate::count, std::nullopt, {"venue"}};
                      }),
              "venue:string count:double | 'cafe' 1.0 | 'caf\u00e9' 2.0");
}

TEST(VisualizationDataPipeline, ReportsASumBeyondTheDoubleRange)
{
    // The largest finite double: adding it to itself cannot be represented.
    const double large = std::numeric_limits<double>::max();
    const TabularDataset dataset = table({{"group", TabularType::string}, {"value", TabularType::double_}},
                                         {{text("a"), real(1)}, {text("b"), real(large)}, {text("b"), real(large)}});
    const auto aggregated = [](Aggregate operation) {
        return [operation](VisualizationSpec& chart) {
            chart.aggregation = VisualizationAggregation{operation, "value", {"group"}};
        };
    };
    // Only group b overflows, yet the whole projection fails rather than returning group a alone.
    EXPECT_EQ(project(dataset, aggregated(Aggregate::sum)), "VisualizationPipelineError.aggregationOverflow(value)");
    // The mean of two copies of the largest double is itself finite, yet it is still reported as
    // overflow.
    EXPECT_EQ(project(dataset, aggregated(Aggregate::mean)), "VisualizationPipelineError.aggregationOverflow(value)");
    // The maximum only picks a value, so the same data projects without error.
    EXPECT_EQ(project(dataset, aggregated(Aggregate::maximum)),
              "group:string value:double | 'a' 1.0 | 'b' " + JSONTextWriter::numberText(large));
}

TEST(VisualizationDataPipeline, ChecksMappedAndSortedFieldsAfterAggregation)
{
    const auto countByVenue = [](VisualizationSpec& chart) {
        chart.aggregation = VisualizationAggregation{Aggregate::count, "n", {"venue"}};
    };
    const ProjectionCase cases[] = {
        {"mapping on a column that was not grouped",
         [&](VisualizationSpec& chart) {
             countByVenue(chart);
             // Without a field the counted column is named count, so n no longer exists after
             // aggregation.
             chart.aggregation->field = std::nullopt;
             // The network template maps source and target; bar takes the x and y channels
             // instead.
             chart.template_ = VisualizationTemplate::bar;
             chart.mappings = {{Channel::x, "venue"}, {Channel::y, "n"}};
         },
         "VisualizationPipelineError.postTransformFieldMissing(n)"},
        {"sort on a column that was not grouped",
         [&](VisualizationSpec& chart) {
             countByVenue(chart);
             chart.aggregation->field = std::nullopt;
             chart.sort = {{"n", Direction::ascending}};
         },
         "VisualizationPipelineError.postTransformFieldMissing(n)"},
        {"mapping and sort on the measure",
         [&](VisualizationSpec& chart) {
             countByVenue(chart);
             chart.template_ = VisualizationTemplate::bar;
             chart.mappings = {{Channel::x, "venue"}, {Channel::y, "n"}};
             // Ties keep the order aggregation produced: the null group before A, both at 1.0.
             chart.sort = {{"n", Direction::descending}};
         },
         "venue:string n:double | 'B' 2.0 | null 1.0 | 'A' 1.0"},
        {"without aggregation every input column stays",
         [](VisualizationSpec& chart) {
             // Without aggregation the columns keep their types, n stays integer, and rows keep
             // input order.
             chart.template_ = VisualizationTemplate::bar;
             chart.mappings = {{Channel::x, "venue"}, {Channel::y, "n"}};
         },
         "venue:string n:integer | 'B' 1 | 'A' 2 | 'B' null | null 5"},
    };
    for (const ProjectionCase& c : cases)
        EXPECT_EQ(project(kVenues, c.change), c.expected) << c.name;
}

TEST(VisualizationDataPipeline, SortsStablyWithNullsFirstThenLimits)
{
    const TabularDataset dataset = table(
        {{"name", TabularType::string}, {"score", TabularType::double_}},
        {{text("d"), real(2)}, {text("b"), integer(5)}, {text("a"), real(2)}, {text("e"), null}, {text("c"), real(5)}});
    const auto sortedBy = [](std::vector<VisualizationSort> keys, std::optional<std::int64_t> limit = std::nullopt) {
        return [=](VisualizationSpec& chart) {
            chart.sort = keys;
            chart.limit = limit;
        };
    };
    // Nulls come first even when descending. The tied rows d and a come out as a then d in both
    // directions, although d comes first in the input; b and c stay in input order. With name
    // descending as the second key the ties reverse to d, a and c, b.
    const ProjectionCase cases[] = {
        {"descending, ties by row text", sortedBy({{"score", Direction::descending}}),
         "name:string score:double | 'e' null | 'b' 5 | 'c' 5.0 | 'a' 2.0 | 'd' 2.0"},
        {"ascending", sortedBy({{"score", Direction::ascending}}),
         "name:string score:double | 'e' null | 'a' 2.0 | 'd' 2.0 | 'b' 5 | 'c' 5.0"},
        {"second key breaks ties", sortedBy({{"score", Direction::ascending}, {"name", Direction::descending}}),
         "name:string score:double | 'e' null | 'd' 2.0 | 'a' 2.0 | 'c' 5.0 | 'b' 5"},
        {"limit 2 after sorting", sortedBy({{"name", Direction::ascending}}, 2),
         "name:string score:double | 'a' 2.0 | 'b' 5"},
        {"limit 10 on fewer rows", sortedBy({}, 10),
         "name:string score:double | 'd' 2.0 | 'b' 5 | 'a' 2.0 | 'e' null | 'c' 5.0"},
        {"limit 2 without a sort keeps the first rows", sortedBy({}, 2), "name:string score:double | 'd' 2.0 | 'b' 5"},
        {"limit 2 counts the rows the filter keeps",
         [](VisualizationSpec& chart) {
             // The limit counts only rows the filter kept: with d removed, the first two left are
             // b and a.
             chart.filters = compare("name", Operation::notEqual, Scalar::string("d"));
             chart.limit = 2;
         },
         "name:string score:double | 'b' 5 | 'a' 2.0"},
    };
    for (const ProjectionCase& c : cases)
        EXPECT_EQ(project(dataset, c.change), c.expected) << c.name;
}

TEST(VisualizationDataPipeline, OrdersTextsByScalarValues)
{
    const TabularDataset dataset = table({{"name", TabularType::string}},
                                         {{text("b")}, {text("\u00e9")}, {text("B")}, {text("e\u0301a")}, {text("a")}});
    EXPECT_EQ(project(dataset,
                      [](VisualizationSpec& chart) {
                          chart.sort = {{"name", Direction::ascending}};
                      }),
              "name:string | 'B' | 'a' | 'b' | '\u00e9' | 'e\u0301a'");
}

TEST(VisualizationDataPipeline, RefusesAnotherDatasetVersion)
{
    VisualizationSpec chart = chartOf(kVenues);
    // The same hash in other letter case is refused, so the comparison is exact.
    chart.datasetContentHash = uppercased(chart.datasetContentHash);
    EXPECT_EQ(outcome([&] { return VisualizationDataPipeline{}.project(kVenues, chart, {}); }),
              "VisualizationPipelineError.invalidDatasetHash()");
    // A chart made for kVenues does not fit the rows of kPapers.
    EXPECT_EQ(outcome([&] { return VisualizationDataPipeline{}.project(kPapers, chartOf(kVenues), {}); }),
              "VisualizationPipelineError.invalidDatasetHash()");

    // Validation comes first: a specification that does not suit the columns is refused as such.
    chart.limit = 0;
    // The chart still carries the altered hash, yet the invalid limit is reported, so validation
    // runs before the hash check.
    EXPECT_EQ(outcome([&] { return VisualizationDataPipeline{}.project(kVenues, chart, {}); }),
              "VisualizationSpecError.invalidLimit()");
}

// The hash a caller proved when it loaded the rows stands for the rows: it is compared, never
// recomputed, and the projection is the same as with the rows hashed anew.
TEST(VisualizationDataPipeline, ComparesAHashTheCallerHolds)
{
    const VisualizationDataPipeline pipeline;
    VisualizationSpec chart = chartOf(kVenues);
    chart.sort = {{"venue", Direction::descending}};
    const std::string proven = kVenues.canonicalHash({});
    // A correct held hash gives exactly the output of hashing the rows anew.
    EXPECT_EQ(outcome([&] { return pipeline.project(kVenues, proven, chart, {}); }),
              outcome([&] { return pipeline.project(kVenues, chart, {}); }));

    // The other version's hash, although these rows are the ones the chart was made for.
    EXPECT_EQ(outcome([&] { return pipeline.project(kVenues, kPapers.canonicalHash({}), chart, {}); }),
              "VisualizationPipelineError.invalidDatasetHash()");
    // The held hash is compared exactly too, so letter case matters.
    EXPECT_EQ(outcome([&] { return pipeline.project(kVenues, uppercased(proven), chart, {}); }),
              "VisualizationPipelineError.invalidDatasetHash()");

    chart.limit = 0;
    // Even a hash that cannot match loses to validation: the invalid limit is reported first.
    EXPECT_EQ(outcome([&] { return pipeline.project(kVenues, "another", chart, {}); }),
              "VisualizationSpecError.invalidLimit()");
}

TEST(VisualizationDataPipeline, TellsWhetherASpecificationIsStale)
{
    const VisualizationDataPipeline pipeline;
    const VisualizationSpec chart = chartOf(kVenues);
    EXPECT_FALSE(pipeline.isStale(chart, kVenues, {}));
    std::vector<TabularRow> rows = kVenues.rows();
    // Changing one cell, A's n from 2 to 3, changes the content hash, so the chart becomes stale.
    rows[1][1] = integer(3);
    EXPECT_TRUE(pipeline.isStale(chart, table(kVenues.columns(), rows), {}));

    std::stop_source stop;
    // The stop is requested before either call, and both still throw CancellationError rather than
    // returning a result.
    stop.request_stop();
    EXPECT_THROW(pipeline.isStale(chart, kVenues, stop.get_token()), CancellationError);
    EXPECT_THROW(pipeline.project(kVenues, chart, stop.get_token()), CancellationError);
}

} // namespace
} // namespace quillbrae
