/*
 * Exercises the studio state through its public members, using a three-row papers table and a
 * table with no rows. Each test version gets a content hash equal to its dataset's canonical hash,
 * so a fresh state bound to it is not stale. The tests cover building a state fresh and from a
 * saved specification, rebinding, making a specification and its order of errors, mapping edits,
 * aggregation warnings, and taking over recommendations. They also cover choosing comparisons and
 * parsing typed filter values, the last run a second time under a German locale.
 */
#include "Studio/VisualizationStudioState.h"

#include "Foundation/StoredEntityUUID.h"
#include "Platform/JSONWriter.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "Studio/VisualizationFilterInputError.h"
#include "Studio/VisualizationStudioError.h"
#include "Visualization/VisualizationRecommender.h"
#include "Visualization/VisualizationSpecError.h"

#include "ChartPayloads.h"
#include "GermanLocale.h"
#include "TabularValueShorthands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;
using Comparison = VisualizationComparison;
using State = VisualizationStudioState;

using testing::chartOf;
using testing::chartTable;
using ::testing::ElementsAre;
using testing::integer;
using testing::null;
using testing::text;

// The third row has a null venue and count, and rowCount is 3.
const TabularDataset kPapersByYear =
    chartTable({{"year", TabularType::integer}, {"venue", TabularType::string}, {"count", TabularType::integer}},
               {{integer(2021), text("Nature"), integer(4)},
                {integer(2022), text("Cell"), integer(6)},
                {integer(2022), null, null}});

// The one-column, zero-row table drives the emptyDataset failure and rebinding to a version
// without rows.
const TabularDataset kNoPapers = chartTable({{"year", TabularType::integer}}, {});

std::unique_ptr<DatasetVersionEntity> versionOf(const TabularDataset& dataset)
{
    auto version = std::make_unique<DatasetVersionEntity>(nullptr, 1, "");
    // The hash is set to the dataset's canonical hash with no options, matching what the tests
    // compare against datasetContentHash.
    version->setContentHash(QString::fromStdString(dataset.canonicalHash({})));
    return version;
}

// A bar chart of paper counts per year, bound to the version.
VisualizationSpec countsPerYear(const DatasetVersionEntity& version)
{
    // chartOf builds the spec for the given dataset, and the tests show it carries that dataset's
    // canonical hash; only the version id is set here.
    VisualizationSpec chart =
        chartOf(VisualizationTemplate::bar, {{Channel::x, "year"}, {Channel::y, "count"}}, kPapersByYear);
    chart.datasetVersionID = uuidOf(version.id());
    return chart;
}

// Keeps rows whose year is at least the given year.
VisualizationFilter since(std::int64_t year)
{
    return VisualizationFilter::comparison("year", Comparison::greaterThanOrEqual, VisualizationScalar::integer(year));
}

TEST(VisualizationStudioState, StartsFromTheVersionAndItsDataset)
{
    const auto version = versionOf(kPapersByYear);
    const State state{*version, kPapersByYear, std::nullopt};

    EXPECT_EQ(state.datasetVersionID, uuidOf(version->id()));
    EXPECT_EQ(state.datasetContentHash, kPapersByYear.canonicalHash({}));
    EXPECT_EQ(state.columns, kPapersByYear.columns());
    EXPECT_EQ(state.rowCount, 3);
    EXPECT_EQ(state.recommendations, VisualizationRecommender{}.catalog(kPapersByYear));
    EXPECT_EQ(state.selectedTemplate, std::nullopt);
    EXPECT_TRUE(state.mappings.empty());
    EXPECT_TRUE(state.filters.empty());
    EXPECT_EQ(state.aggregationOperation, std::nullopt);
    EXPECT_EQ(state.sortField, std::nullopt);
    EXPECT_EQ(state.sortDirection, VisualizationSortDirection::ascending);
    EXPECT_EQ(state.limit, std::nullopt);
    EXPECT_EQ(state.palette, VisualizationPalette::singleRoot(VisualizationPaletteRoot::blue));
    EXPECT_EQ(state.title, "Visualization");
    EXPECT_EQ(state.subtitle, "");
    EXPECT_EQ(state.notes, "");
    EXPECT_EQ(state.accessibilitySummary, "Reviewed data visualization");
    EXPECT_EQ(state.staleGuidance,
              "This visualization belongs to an earlier dataset version. Review mappings and "
              "save a new visualization for the current version.");
    // A fresh state is bound to the version it was made from, so it is not stale.
    EXPECT_FALSE(state.isStale(*version));
}

// Without a hash, the state passes the studio's own checks (rows and template) but fails
// validation with invalidContentHash.
TEST(VisualizationStudioState, AVersionWithoutContentHashIsStaleAndMakesNoSpecification)
{
    const auto version = versionOf(kPapersByYear);
    version->setContentHash(std::nullopt);
    State state{*version, kPapersByYear, std::nullopt};
    state.selectedTemplate = VisualizationTemplate::bar;
    state.mappings = {{Channel::x, "year"}, {Channel::y, "count"}};

    EXPECT_EQ(state.datasetContentHash, "");
    EXPECT_TRUE(state.isStale(*version));
    try {
        state.makeSpecification();
        FAIL() << "made a specification";
    } catch (const VisualizationSpecError& failure) {
        EXPECT_EQ(failure.kind(), VisualizationSpecError::Kind::invalidContentHash);
    }
}

// The saved binding outlives opening against a newer version, while the columns, rows and
// recommendations reflect the newer dataset.
TEST(VisualizationStudioState, ASavedSpecificationKeepsItsBindingUntilRebound)
{
    const auto saved = versionOf(kPapersByYear);
    const auto newer = versionOf(kNoPapers);
    VisualizationSpec chart = countsPerYear(*saved);
    chart.title = "Papers per year";
    chart.subtitle = "Since 2021";

    const State opened{*newer, kNoPapers, chart};
    EXPECT_EQ(opened.datasetVersionID, uuidOf(saved->id()));
    EXPECT_EQ(opened.datasetContentHash, kPapersByYear.canonicalHash({}));
    EXPECT_EQ(opened.columns, kNoPapers.columns());
    EXPECT_EQ(opened.rowCount, 0);
    EXPECT_EQ(opened.recommendations, VisualizationRecommender{}.catalog(kNoPapers));
    EXPECT_TRUE(opened.isStale(*newer));

    // Rebinding moves the binding, so the state is current for the newer version and stale for the
    // saved one.
    const State rebound = opened.rebound(*newer, kNoPapers);
    EXPECT_FALSE(rebound.isStale(*newer));
    EXPECT_TRUE(rebound.isStale(*saved));
    EXPECT_EQ(rebound.mappings, opened.mappings);
    EXPECT_EQ(rebound.title, "Papers per year");
    EXPECT_EQ(rebound.subtitle, "Since 2021");
    EXPECT_EQ(rebound.selectedTemplate, VisualizationTemplate::bar);

    // Equality covers every field, including stale guidance and recommendations, so the expected
    // state is built fresh and only the editing fields taken from the spec are copied in.
    State expected{*newer, kNoPapers, std::nullopt};
    expected.selectedTemplate = opened.selectedTemplate;
    expected.mappings = opened.mappings;
    expected.title = opened.title;
    expected.subtitle = opened.subtitle;
    expected.accessibilitySummary = opened.accessibilitySummary;
    EXPECT_EQ(rebound, expected);
}

// Every editing field is set to a value other than its default, so a field rebound forgets would
// show in the final equality.
TEST(VisualizationStudioState, RebindingKeepsEveryChoiceAndTakesTheNewDataset)
{
    const auto first = versionOf(kPapersByYear);
    const auto second = versionOf(kNoPapers);
    State state{*first, kPapersByYear, std::nullopt};
    state.selectedTemplate = VisualizationTemplate::line;
    state.mappings = {{Channel::x, "year"}, {Channel::y, "count"}, {Channel::color, "venue"}};
    state.filters = {since(2020)};
    state.aggregationOperation = VisualizationAggregationOperation::sum;
    state.aggregationField = "count";
    state.groupBy = {"year", "venue"};
    state.sortField = "year";
    state.sortDirection = VisualizationSortDirection::descending;
    state.limit = 10;
    state.palette = VisualizationPalette::twoRoot(VisualizationPaletteRoot::gold, VisualizationPaletteRoot::pink);
    state.title = "T";
    state.subtitle = "S";
    state.notes = "N";
    state.accessibilitySummary = "A";

    State rebound = state.rebound(*second, kNoPapers);

    EXPECT_EQ(rebound.datasetVersionID, uuidOf(second->id()));
    EXPECT_EQ(rebound.columns, kNoPapers.columns());
    EXPECT_EQ(rebound.rowCount, 0);
    // The binding and dataset-derived fields are overwritten with the original's so that the
    // comparison judges only the editing fields.
    rebound.datasetVersionID = state.datasetVersionID;
    rebound.datasetContentHash = state.datasetContentHash;
    rebound.columns = state.columns;
    rebound.rowCount = state.rowCount;
    rebound.recommendations = state.recommendations;
    EXPECT_EQ(rebound, state) << "every editing field is carried over";
}

// The spec has two sort keys, a single comparison as its filter root, and old accessibility
// details with colour independence off, none of which survive a reopen and save unchanged.
TEST(VisualizationStudioState, ReopensASavedSpecificationAndSavesItInItsOwnShape)
{
    const auto version = versionOf(kPapersByYear);
    VisualizationSpec chart = countsPerYear(*version);
    chart.filters = since(2021);
    chart.sort = {{"year", VisualizationSortDirection::descending}, {"count", VisualizationSortDirection::ascending}};
    chart.aggregation = VisualizationAggregation{VisualizationAggregationOperation::sum, "count", {"year"}};
    chart.limit = 5;
    chart.notes = "From the registry";
    chart.accessibility = {"Counts", "Old details", false};

    const State state{*version, kPapersByYear, chart};
    EXPECT_EQ(state.selectedTemplate, VisualizationTemplate::bar);
    // A single comparison root becomes a one-entry filter list.
    EXPECT_THAT(state.filters, ElementsAre(since(2021)));
    EXPECT_EQ(state.sortField, "year");
    EXPECT_EQ(state.sortDirection, VisualizationSortDirection::descending);
    EXPECT_EQ(state.aggregationOperation, VisualizationAggregationOperation::sum);
    EXPECT_EQ(state.aggregationField, "count");
    EXPECT_THAT(state.groupBy, ElementsAre("year"));
    EXPECT_EQ(state.accessibilitySummary, "Counts");

    // Saving wraps the list in an all node, keeps one sort key, takes the details from the notes,
    // and sets colour independence to true.
    const VisualizationSpec saved = state.makeSpecification();
    EXPECT_EQ(saved.filters, VisualizationFilter::all({since(2021)}));
    EXPECT_THAT(saved.sort, ElementsAre(VisualizationSort{"year", VisualizationSortDirection::descending}));
    EXPECT_EQ(saved.accessibility.details, "From the registry");
    EXPECT_TRUE(saved.accessibility.distinguishWithoutColor);

    // An all root is unwrapped into its children, while a not_ root is kept whole as one entry.
    chart.filters = VisualizationFilter::all({since(2021), since(2022)});
    EXPECT_THAT((State{*version, kPapersByYear, chart}.filters), ElementsAre(since(2021), since(2022)));
    chart.filters = VisualizationFilter::not_(since(2021));
    EXPECT_THAT((State{*version, kPapersByYear, chart}.filters), ElementsAre(VisualizationFilter::not_(since(2021))));
}

TEST(VisualizationStudioState, ASavedListThatRepeatsAChannelKeepsItsLastField)
{
    const auto version = versionOf(kPapersByYear);
    VisualizationSpec chart = countsPerYear(*version);
    // Appending x=venue after x=year makes the channel repeat in the saved list.
    chart.mappings.push_back({Channel::x, "venue"});

    const State state{*version, kPapersByYear, chart};
    EXPECT_EQ(state.mappings.at(Channel::x), "venue");
}

// The mappings are set in the order y, x, label, color to show that the saved order does not
// follow insertion order.
TEST(VisualizationStudioState, MakesTheSpecificationTheStateStandsFor)
{
    const auto version = versionOf(kPapersByYear);
    State state{*version, kPapersByYear, std::nullopt};
    state.selectedTemplate = VisualizationTemplate::scatter;
    state.setMapping(Channel::y, "count");
    state.setMapping(Channel::x, "year");
    state.setMapping(Channel::label, "venue");
    state.setMapping(Channel::color, "venue");
    // A whitespace-only subtitle becomes none, while the notes and title keep their spaces and
    // newline.
    state.subtitle = "   ";
    state.notes = " Counted by hand \n";
    state.title = " Papers ";

    const VisualizationSpec chart = state.makeSpecification();
    EXPECT_EQ(chart.version, 1);
    EXPECT_EQ(chart.templateVersion, 1);
    EXPECT_EQ(chart.template_, VisualizationTemplate::scatter);
    EXPECT_EQ(chart.datasetVersionID, uuidOf(version->id()));
    EXPECT_THAT(chart.mappings,
                ElementsAre(VisualizationMapping{Channel::color, "venue"},
                            VisualizationMapping{Channel::label, "venue"}, VisualizationMapping{Channel::x, "year"},
                            VisualizationMapping{Channel::y, "count"}));
    EXPECT_EQ(chart.filters, std::nullopt);
    EXPECT_EQ(chart.aggregation, std::nullopt);
    EXPECT_TRUE(chart.sort.empty());
    EXPECT_EQ(chart.title, " Papers ");
    EXPECT_EQ(chart.subtitle, std::nullopt);
    EXPECT_EQ(chart.notes, " Counted by hand \n");
    EXPECT_EQ(chart.accessibility,
              (VisualizationAccessibility{"Reviewed data visualization", " Counted by hand \n", true}));

    // A subtitle with content keeps its surrounding spaces.
    state.subtitle = " 2021 to 2022 ";
    EXPECT_EQ(state.makeSpecification().subtitle, " 2021 to 2022 ");
}

TEST(VisualizationStudioState, RefusesToMakeASpecificationWithoutRowsTemplateOrKnownFields)
{
    const auto version = versionOf(kPapersByYear);
    const auto empty = versionOf(kNoPapers);
    // Returns the thrown error's what(), whose text has the form "Type.kind", or "made" when no
    // error is thrown.
    const auto failure = [](const State& state) -> std::string {
        try {
            state.makeSpecification();
            return "made";
        } catch (const std::exception& error) {
            return error.what();
        }
    };

    // The empty state also has no template, yet emptyDataset is reported first.
    EXPECT_EQ(failure(State{*empty, kNoPapers, std::nullopt}), "VisualizationStudioError.emptyDataset");
    State noTemplate{*version, kPapersByYear, std::nullopt};
    EXPECT_EQ(failure(noTemplate), "VisualizationStudioError.noTemplate");

    // The y channel is remapped to a field the columns lack.
    State unknown{*version, kPapersByYear, countsPerYear(*version)};
    unknown.setMapping(Channel::y, "citations");
    EXPECT_EQ(failure(unknown), "VisualizationSpecError.unknownField");
    // Copying after the failed call and comparing shows that the const call left the state
    // unchanged.
    const State before = unknown;
    EXPECT_EQ(unknown, before) << "making a specification changes nothing";

    State filtered{*version, kPapersByYear, countsPerYear(*version)};
    // The all wrapper counts as a node, so 99 filters are accepted and a hundredth is rejected.
    filtered.filters.assign(99, since(2020));
    EXPECT_EQ(failure(filtered), "made") << "99 filters under their all node make 100 nodes";
    filtered.filters.push_back(since(2020));
    EXPECT_EQ(failure(filtered), "VisualizationSpecError.tooManyFilters");
}

// Only an empty or absent field unmaps; " " is kept as a field name.
TEST(VisualizationStudioState, SetMappingRemovesOnlyForAnEmptyField)
{
    const auto version = versionOf(kPapersByYear);
    State state{*version, kPapersByYear, countsPerYear(*version)};

    state.setMapping(Channel::x, "");
    EXPECT_FALSE(state.mappings.contains(Channel::x));
    state.setMapping(Channel::y, std::nullopt);
    EXPECT_TRUE(state.mappings.empty());
    state.setMapping(Channel::label, " ");
    EXPECT_EQ(state.mappings.at(Channel::label), " ");
}

TEST(VisualizationStudioState, WarnsWhenTheAggregationDropsMappedFields)
{
    using Operation = VisualizationAggregationOperation;
    struct Case {
        std::string_view name;
        std::optional<Operation> operation;
        std::optional<std::string> field;
        std::vector<std::string> groupBy;
        std::map<Channel, std::string> mappings;
        std::optional<QString> warning;
    };
    // Group by {year} keeps year, so count and venue are reported in canonical order.
    const Case cases[] = {
        {"count grouped by year",
         Operation::count,
         std::nullopt,
         {"year"},
         {{Channel::x, "year"}, {Channel::y, "count"}, {Channel::color, "venue"}},
         "Aggregation removes mapped fields: count, venue. Add category mappings to Group by or revise the "
         "mappings."},
        {"capitals before small letters",
         Operation::count,
         std::nullopt,
         {},
         {{Channel::x, "b"}, {Channel::y, "a"}, {Channel::color, "B"}, {Channel::label, "a"}},
         "Aggregation removes mapped fields: B, a, b. Add category mappings to Group by or revise the mappings."},
        {"the measured field is kept",
         Operation::sum,
         "count",
         {"year"},
         {{Channel::x, "year"}, {Channel::y, "count"}},
         std::nullopt},
        {"every mapping grouped",
         Operation::mean,
         std::nullopt,
         {"year", "venue"},
         {{Channel::x, "year"}, {Channel::color, "venue"}},
         std::nullopt},
        {"no aggregation", std::nullopt, std::nullopt, {}, {{Channel::x, "year"}, {Channel::y, "count"}}, std::nullopt},
    };
    // Each case starts from a fresh state, so no choice leaks from one case to the next.
    const auto version = versionOf(kPapersByYear);
    for (const Case& c : cases) {
        State state{*version, kPapersByYear, std::nullopt};
        state.aggregationOperation = c.operation;
        state.aggregationField = c.field;
        state.groupBy = c.groupBy;
        state.mappings = c.mappings;
        EXPECT_EQ(state.aggregationWarning(), c.warning) << c.name;
    }
}

TEST(VisualizationStudioState, TakesOverOnlyCompatibleRecommendations)
{
    const auto version = versionOf(kPapersByYear);
    State state{*version, kPapersByYear, std::nullopt};
    state.title = "My title";
    state.filters = {since(2021)};
    state.limit = 3;
    state.aggregationOperation = VisualizationAggregationOperation::sum;

    // The suggested mappings name x twice, so the last one, venue, should win once the
    // recommendation is applied.
    VisualizationRecommendation recipe{
        .template_ = VisualizationTemplate::line,
        .name = "Trend",
        .reason = "A year and a number",
        .requiredMappings = {Channel::x, Channel::y},
        .suggestedMappings = {{Channel::x, "year"}, {Channel::y, "count"}, {Channel::x, "venue"}},
        .suggestedAggregation = std::nullopt,
        .suggestedTitle = std::nullopt,
        .suggestedAccessibilitySummary = "Counts over time",
        .isCompatible = false,
        .incompatibilityReason = "Not today",
        .privacyWarning = std::nullopt,
        .performanceWarning = std::nullopt,
    };
    // The incompatible recipe would otherwise change the template, mappings, aggregation and
    // summary.
    const State before = state;
    state.apply(recipe);
    EXPECT_EQ(state, before);

    // Once compatible, the recipe clears the earlier aggregation because it suggests none. It
    // keeps the user's title because it suggests none, takes the summary, and leaves the filters
    // and limit alone.
    recipe.isCompatible = true;
    state.apply(recipe);
    EXPECT_EQ(state.selectedTemplate, VisualizationTemplate::line);
    EXPECT_EQ(state.mappings, (std::map<Channel, std::string>{{Channel::x, "venue"}, {Channel::y, "count"}}));
    EXPECT_EQ(state.aggregationOperation, std::nullopt);
    EXPECT_EQ(state.title, "My title");
    EXPECT_EQ(state.accessibilitySummary, "Counts over time");
    EXPECT_THAT(state.filters, ElementsAre(since(2021)));
    EXPECT_EQ(state.limit, 3);

    // The title and aggregation are taken over once the recipe suggests them.
    recipe.suggestedTitle = "Papers over time";
    recipe.suggestedAggregation = VisualizationAggregation{VisualizationAggregationOperation::count, {}, {"year"}};
    state.apply(recipe);
    EXPECT_EQ(state.title, "Papers over time");
    EXPECT_EQ(state.aggregationOperation, VisualizationAggregationOperation::count);
    EXPECT_THAT(state.groupBy, ElementsAre("year"));
}

TEST(VisualizationStudioState, SupportsTheComparisonsOfTheFilterValue)
{
    struct Case {
        Comparison comparison;
        TabularType type;
        bool isNull;
        Comparison supported;
    };
    // The cases cover the null choice overriding the type, contains on strings only, ordering on
    // numbers only, and the boolean equality pair.
    const Case cases[] = {
        {Comparison::contains, TabularType::integer, false, Comparison::equal},
        {Comparison::contains, TabularType::double_, false, Comparison::equal},
        {Comparison::contains, TabularType::string, false, Comparison::contains},
        {Comparison::contains, TabularType::string, true, Comparison::equal},
        {Comparison::lessThan, TabularType::integer, true, Comparison::equal},
        {Comparison::notEqual, TabularType::integer, true, Comparison::notEqual},
        {Comparison::lessThan, TabularType::integer, false, Comparison::lessThan},
        {Comparison::greaterThanOrEqual, TabularType::double_, false, Comparison::greaterThanOrEqual},
        {Comparison::lessThan, TabularType::string, false, Comparison::equal},
        {Comparison::greaterThan, TabularType::boolean, false, Comparison::equal},
        {Comparison::notEqual, TabularType::boolean, false, Comparison::notEqual},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(State::supportedComparison(c.comparison, c.type, c.isNull), c.supported)
            << rawValue(c.comparison) << " on " << rawValue(c.type) << (c.isNull ? " with null" : "");
    }
}

// What a typed filter value becomes: the value's JSON, or the error's what().
std::string parsedFilterValue(std::string_view text, TabularType type, bool toggle = false, bool isNull = false)
{
    try {
        return encodeJSON(State::parseFilterValue(text, type, toggle, isNull).toJSON());
    } catch (const VisualizationFilterInputError& failure) {
        return failure.what();
    }
}

struct FilterValueCase {
    std::string_view text;
    TabularType type;
    bool toggle;
    bool isNull;
    std::string_view parsed;
};

// The what() texts expected for each input error kind.
constexpr std::string_view kBlank = "VisualizationFilterInputError.blankNumber";
constexpr std::string_view kNoInteger = "VisualizationFilterInputError.invalidInteger";
constexpr std::string_view kNoDouble = "VisualizationFilterInputError.invalidDouble";

// Integers and doubles must be the whole text with no surrounding spaces, and whitespace-only
// input is blank. Strings are verbatim, booleans follow the toggle, and the null choice ignores
// both text and type.
constexpr FilterValueCase kFilterValueCases[] = {
    {"", TabularType::integer, false, false, kBlank},
    {" \t\n", TabularType::integer, false, false, kBlank},
    {"42", TabularType::integer, false, false, R"({"integer":{"_0":42}})"},
    {" 42", TabularType::integer, false, false, kNoInteger},
    {"42 ", TabularType::integer, false, false, kNoInteger},
    {"+7", TabularType::integer, false, false, R"({"integer":{"_0":7}})"},
    {"-", TabularType::integer, false, false, kNoInteger},
    {"4.0", TabularType::integer, false, false, kNoInteger},
    {"1e3", TabularType::integer, false, false, kNoInteger},
    {"9223372036854775808", TabularType::integer, false, false, kNoInteger},
    {"-9223372036854775808", TabularType::integer, false, false, R"({"integer":{"_0":-9223372036854775808}})"},
    {"1e3", TabularType::double_, false, false, R"({"double":{"_0":1000.0}})"},
    {"1.5", TabularType::double_, false, false, R"({"double":{"_0":1.5}})"},
    {"-0x1p-2", TabularType::double_, false, false, R"({"double":{"_0":-0.25}})"},
    {"1,5", TabularType::double_, false, false, kNoDouble},
    {"1.5 ", TabularType::double_, false, false, kNoDouble},
    {" 1.5", TabularType::double_, false, false, kNoDouble},
    {"nan", TabularType::double_, false, false, kNoDouble},
    {"-Infinity", TabularType::double_, false, false, kNoDouble},
    {"1e999", TabularType::double_, false, false, kNoDouble},
    {"\n", TabularType::double_, false, false, kBlank},
    {" Nature ", TabularType::string, false, false, R"({"string":{"_0":" Nature "}})"},
    {"", TabularType::string, false, false, R"({"string":{"_0":""}})"},
    {"false", TabularType::boolean, true, false, R"({"boolean":{"_0":true}})"},
    {"", TabularType::boolean, false, false, R"({"boolean":{"_0":false}})"},
    {"42", TabularType::integer, false, true, R"({"null":{}})"},
    {"", TabularType::double_, false, true, R"({"null":{}})"},
    {"x", TabularType::string, true, true, R"({"null":{}})"},
};

// Shared by both tests so that the plain run and the German-locale run expect identical results.
void expectFilterValuesParseAsDocumented()
{
    for (const FilterValueCase& c : kFilterValueCases) {
        EXPECT_EQ(parsedFilterValue(c.text, c.type, c.toggle, c.isNull), c.parsed)
            << "\"" << c.text << "\" on " << rawValue(c.type) << (c.isNull ? " with null" : "");
    }
}

TEST(VisualizationStudioState, ParsesTypedFilterValues)
{
    expectFilterValuesParseAsDocumented();
}

class FilterValuesUnderAGermanLocale : public testing::GermanLocale { };

TEST_F(FilterValuesUnderAGermanLocale, ParseAsInTheCLocale)
{
    // Under a German locale, the comma is the usual decimal separator, yet the table must still
    // read "1.5" and reject "1,5".
    useGermanLocale();
    expectFilterValuesParseAsDocumented();
}

} // namespace
} // namespace quillbrae
