/*
 * Checks VisualizationRecommender through catalog, recommend, isCitationScope and
 * distinctValueCount, using two table builders. citationTable yields the citation projection,
 * optionally without its citationCount column, and genericTable yields empty or blank-row tables
 * over any columns. Expected entries are built as aggregates, with unavailable filling in the
 * shape an incompatible citation entry has. They are compared through describe, so a failing test
 * prints one labelled field per line. Table-driven tests loop over case arrays and stream each
 * case's name or row count into the failure message, so the failing case can be found.
 */
#include "Visualization/VisualizationRecommender.h"

#include "TabularValueShorthands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;
using Template = VisualizationTemplate;
using Recommendation = VisualizationRecommendation;

using testing::integer;
using testing::null;
using testing::text;

// Wraps a present value in quotes and writes a dash for an absent one, so an absent field and an
// empty string print differently.
std::string optionalText(const std::optional<std::string>& value)
{
    return value ? "\"" + *value + "\"" : "-";
}

// Every field of an entry on its own line, so that a failure shows which one differs.
std::string describe(const Recommendation& entry)
{
    // Starts with the template's raw name, then labels each field in the order the aggregate
    // initialisers below list them, which keeps a textual diff aligned with the fields.
    std::string description = std::string(rawValue(entry.template_)) + "\n  name \"" + entry.name + "\"\n  reason \""
        + entry.reason + "\"\n  required";
    for (const Channel channel : entry.requiredMappings)
        description += " " + std::string(rawValue(channel));
    description += "\n  mappings";
    for (const VisualizationMapping& mapping : entry.suggestedMappings)
        description += " " + std::string(rawValue(mapping.channel)) + ":" + mapping.field;
    description += "\n  aggregation ";
    if (entry.suggestedAggregation) {
        const VisualizationAggregation& aggregation = *entry.suggestedAggregation;
        // An aggregation without a field prints a dash in its place, followed by its group-by
        // fields.
        description += std::string(rawValue(aggregation.operation)) + " of " + aggregation.field.value_or("-") + " by";
        for (const std::string& field : aggregation.groupBy)
            description += " " + field;
    } else {
        description += "-";
    }
    description += "\n  title " + optionalText(entry.suggestedTitle) + "\n  summary "
        + optionalText(entry.suggestedAccessibilitySummary) + "\n  compatible " + (entry.isCompatible ? "yes" : "no")
        + "\n  incompatibility " + optionalText(entry.incompatibilityReason) + "\n  privacy "
        + optionalText(entry.privacyWarning) + "\n  performance " + optionalText(entry.performanceWarning) + "\n";
    return description;
}

// Concatenates the entries' descriptions, so comparing two catalogs this way also exposes a
// missing or extra entry.
std::string describe(const std::vector<Recommendation>& entries)
{
    std::string description;
    for (const Recommendation& entry : entries)
        description += describe(entry);
    return description;
}

// Space-separated raw template names in entry order, with no leading space and an empty string for
// no entries; comparing it with an expected list checks both which templates appear and their
// order.
std::string templates(const std::vector<Recommendation>& entries)
{
    std::string names;
    for (const Recommendation& entry : entries)
        names += (names.empty() ? "" : " ") + std::string(rawValue(entry.template_));
    return names;
}

// Same format, but only compatible entries; the cases below expect it to equal templates of
// recommend, since recommend keeps the compatible entries in catalog order.
std::string compatibleTemplates(const std::vector<Recommendation>& entries)
{
    std::string names;
    for (const Recommendation& entry : entries) {
        if (entry.isCompatible)
            names += (names.empty() ? "" : " ") + std::string(rawValue(entry.template_));
    }
    return names;
}

// One citation row: title, year, venue, category, byte count; the three counts after them are fixed.
struct CitationRow {
    // Each field is a full cell, so a case can pass null to leave a year, venue or category out of
    // the counts.
    TabularValue year;
    TabularValue venue;
    TabularValue category;
    TabularValue byteCount;
};

// Columns and cells are listed in the same order, and every row repeats the same title, a null
// publisher, an authorCount of 1 and an identifierCount of 0, plus a citationCount of 1 when
// present; only the CitationRow fields vary. Passing false drops citationCount and leaves eight
// columns, which the recognition test expects to switch the recommender to its generic recipes.
TabularDataset citationTable(const std::vector<CitationRow>& rows, bool withCitationCount = true)
{
    std::vector<TabularColumn> columns = {
        {"title", TabularType::string},        {"year", TabularType::integer},
        {"venue", TabularType::string},        {"publisher", TabularType::string},
        {"category", TabularType::string},     {"byteCount", TabularType::integer},
        {"authorCount", TabularType::integer}, {"identifierCount", TabularType::integer},
    };
    if (withCitationCount)
        columns.push_back({"citationCount", TabularType::integer});
    std::vector<TabularRow> cells;
    for (const CitationRow& row : rows) {
        TabularRow cellsOfRow = {text("A title"), row.year,      row.venue,  null,
                                 row.category,    row.byteCount, integer(1), integer(0)};
        if (withCitationCount)
            cellsOfRow.push_back(integer(1));
        cells.push_back(std::move(cellsOfRow));
    }
    return TabularDataset{std::move(columns), std::move(cells), {}};
}

// The shape of an incompatible citation entry: the requirement text serves as both reason and
// incompatibilityReason, with no mappings, aggregation, title, summary or warnings. The generic
// test reuses it and then replaces the reason.
Recommendation unavailable(Template chartTemplate, std::vector<Channel> required, std::string name,
                           std::string requirement)
{
    // Positional initialisation, so the order must follow VisualizationRecommendation's field
    // order: template, name, reason, required channels, mappings, aggregation, title, summary,
    // compatibility, incompatibility reason, privacy and performance warnings.
    return {chartTemplate, std::move(name), requirement, std::move(required), {},           std::nullopt,
            std::nullopt,  std::nullopt,    false,       requirement,         std::nullopt, std::nullopt};
}

TEST(VisualizationRecommender, OffersTheCitationRecipesWithTheirExactTexts)
{
    // Two distinct venues and two distinct categories, with venue preferred for the bar; two
    // distinct years for the line; and two rows with both a year and a non-zero size for the
    // scatter, the null-year row not counting.
    const TabularDataset dataset = citationTable({
        {integer(2019), text("Nature"), text("article"), integer(1200)},
        {integer(2021), text("Science"), text("article"), integer(800)},
        {null, text("Nature"), text("book"), integer(0)},
    });
    const std::vector<Recommendation> expected = {
        {Template::bar,
         "Publications by venue or category",
         "Count accepted citations across reviewed venue values.",
         {Channel::x, Channel::y},
         {{Channel::x, "venue"}, {Channel::y, "citationCount"}},
         VisualizationAggregation{VisualizationAggregationOperation::sum, "citationCount", {"venue"}},
         "Publications by venue",
         "Accepted citations grouped and counted by venue.",
         true,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {Template::line,
         "Publications over time",
         "Count accepted citations by publication year.",
         {Channel::x, Channel::y},
         {{Channel::x, "year"}, {Channel::y, "citationCount"}},
         VisualizationAggregation{VisualizationAggregationOperation::sum, "citationCount", {"year"}},
         "Publications over time",
         "Accepted citations grouped and counted by publication year.",
         true,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {Template::scatter,
         "Document size by year",
         "Compare publication year with source document size.",
         {Channel::x, Channel::y},
         {{Channel::x, "year"}, {Channel::y, "byteCount"}, {Channel::label, "title"}},
         std::nullopt,
         "Document size by year",
         "Accepted citation source document sizes plotted by publication year.",
         true,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        unavailable(Template::heatmap, {Channel::x, Channel::y, Channel::color}, "Citation heatmap",
                    "No reviewed citation heatmap recipe is available for this scope."),
        unavailable(Template::treemap, {Channel::label, Channel::size}, "Citation hierarchy",
                    "Citation metadata does not contain a reviewed hierarchy field."),
        unavailable(Template::network, {Channel::source, Channel::target}, "Citation network",
                    "Citation metadata does not claim source-target citation links."),
    };
    const VisualizationRecommender recommender;
    // Comparing the descriptions first turns a mismatch into a per-field diff; the equality check
    // after it also exercises the entry type's own operator==.
    EXPECT_EQ(describe(recommender.catalog(dataset)), describe(expected));
    EXPECT_EQ(recommender.catalog(dataset), expected);
    // recommend drops the three unavailable entries and keeps the rest in catalog order.
    EXPECT_EQ(templates(recommender.recommend(dataset)), "bar line scatter");
}

TEST(VisualizationRecommender, GroupsByCategoryWhenVenuesDoNotSpread)
{
    // All rows share one year; venues give the single distinct value Nature, since the null is not
    // counted, while the three categories spread, so the bar groups by category.
    const TabularDataset dataset = citationTable({
        {integer(2020), text("Nature"), text("article"), integer(1)},
        {integer(2020), text("Nature"), text("book"), integer(1)},
        {integer(2020), null, text("thesis"), integer(1)},
    });
    const Recommendation bar = VisualizationRecommender{}.catalog(dataset).front();
    EXPECT_EQ(describe(bar),
              describe({Template::bar,
                        "Publications by venue or category",
                        "Count accepted citations across reviewed category values.",
                        {Channel::x, Channel::y},
                        {{Channel::x, "category"}, {Channel::y, "citationCount"}},
                        VisualizationAggregation{VisualizationAggregationOperation::sum, "citationCount", {"category"}},
                        "Publications by category",
                        "Accepted citations grouped and counted by category.",
                        true,
                        std::nullopt,
                        std::nullopt,
                        std::nullopt}));
}

// compatible is the expected space-separated list from compatibleTemplates; groupField, when set,
// is the field the bar entry should group by on x.
struct CitationCase {
    std::string_view name;
    std::vector<CitationRow> rows;
    std::string compatible;
    std::optional<std::string> groupField = std::nullopt;
};

TEST(VisualizationRecommender, JudgesCitationRecipesByDistinctValuesAndDatedSizes)
{
    // Traced from these cases: the bar needs at least two distinct venues, else at least two
    // distinct categories, with nulls not counted and the empty string counted; the line needs at
    // least two distinct years; the scatter needs two rows with a year and a non-zero byte count,
    // and the single-year cases show it is not offered when those rows share one year.
    const CitationCase cases[] = {
        {"an empty venue is a value of its own",
         {{integer(2020), text("A"), text("x"), integer(1)},
          {integer(2020), text(""), text("x"), integer(1)},
          {integer(2020), text("A"), text("x"), integer(1)}},
         "bar",
         "venue"},
        {"null venues leave the choice to the category",
         {{integer(2020), null, text("x"), integer(1)}, {integer(2020), null, text("y"), integer(1)}},
         "bar",
         "category"},
        {"neither venues nor categories spread",
         {{integer(2020), text("A"), text("x"), integer(1)}, {integer(2020), text("A"), null, integer(1)}},
         ""},
        {"a single year",
         {{integer(2020), text("A"), text("x"), integer(5)}, {integer(2020), text("B"), text("x"), integer(5)}},
         "bar",
         "venue"},
        {"two years but one measured size",
         {{integer(2020), null, null, integer(5)},
          {integer(2021), null, null, integer(0)},
          {null, null, null, integer(9)}},
         "line"},
        {"two dated sizes",
         {{integer(2020), null, null, integer(5)}, {integer(2021), null, null, integer(1)}},
         "line scatter"},
        {"no rows", {}, ""},
    };
    const VisualizationRecommender recommender;
    for (const CitationCase& c : cases) {
        const TabularDataset dataset = citationTable(c.rows);
        const std::vector<Recommendation> catalog = recommender.catalog(dataset);
        // The catalog always lists all six templates in the same order, however many apply, so
        // indices 0 and 2 below name the bar and the scatter.
        EXPECT_EQ(templates(catalog), "bar line scatter heatmap treemap network") << c.name;
        EXPECT_EQ(compatibleTemplates(catalog), c.compatible) << c.name;
        EXPECT_EQ(templates(recommender.recommend(dataset)), c.compatible) << c.name;
        if (c.groupField) {
            // The bar's first mapping is its x channel, which carries the grouping field.
            EXPECT_EQ(catalog[0].suggestedMappings.front().field, *c.groupField) << c.name;
        }
        for (const Recommendation& entry : catalog) {
            // None of these citation cases produce a privacy or performance warning.
            EXPECT_FALSE(entry.privacyWarning || entry.performanceWarning) << c.name;
            if (!entry.isCompatible) {
                // Citation entries that do not apply repeat their reason as the incompatibility
                // reason and carry no suggestions.
                EXPECT_EQ(std::optional(entry.reason), entry.incompatibilityReason) << c.name;
                EXPECT_TRUE(entry.suggestedMappings.empty() && !entry.suggestedAggregation && !entry.suggestedTitle
                            && !entry.suggestedAccessibilitySummary)
                    << c.name;
            }
        }
    }
    // cases[4] has two years but only one row with both a year and a non-zero size, so the line
    // applies while the scatter, at index 2, reports this reason.
    const auto scatter = recommender.catalog(citationTable(cases[4].rows))[2];
    EXPECT_EQ(scatter.incompatibilityReason, "Requires at least two dated documents with measured file sizes.");
}

TEST(VisualizationRecommender, RecognisesCitationTablesByTheirColumnNames)
{
    const VisualizationRecommender recommender;
    const std::vector<CitationRow> rows = {{integer(2020), text("A"), text("x"), integer(1)},
                                           {integer(2021), text("B"), text("x"), integer(1)}};
    EXPECT_TRUE(recommender.isCitationScope(citationTable(rows).columns()));
    // The same rows without citationCount lack a column the recipes need, so the table is judged
    // generic and its first entry takes the generic bar name.
    EXPECT_FALSE(recommender.isCitationScope(citationTable(rows, false).columns()));
    EXPECT_EQ(recommender.catalog(citationTable(rows, false)).front().name, "Distribution bar");
    // Name matching is exact: a capitalised Title column alone is not a citation table.
    EXPECT_FALSE(recommender.isCitationScope({{"Title", TabularType::string}}));
}

TEST(VisualizationRecommender, CountsDistinctTextsAndIntegers)
{
    // In mixed, the precomposed and the combining-accent spellings of café count as one value,
    // which with 2020 and the empty string gives 3; number counts its integers 2020 and 7 and
    // ignores the doubles, including the one equal to 2020; flag holds only booleans and nulls, so
    // it gives 0.
    const TabularDataset dataset{
        {{"mixed", TabularType::string}, {"number", TabularType::double_}, {"flag", TabularType::boolean}},
        {
            {text("2020"), integer(2020), TabularValue::boolean(true)},
            {text(""), TabularValue::double_(2020), TabularValue::boolean(false)},
            {text("caf\u00e9"), TabularValue::double_(1.5), null},
            {text("cafe\u0301"), null, null},
            {null, integer(7), null},
        },
        {}};
    const VisualizationRecommender recommender;
    EXPECT_EQ(recommender.distinctValueCount("mixed", dataset), 3u);
    EXPECT_EQ(recommender.distinctValueCount("number", dataset), 2u);
    EXPECT_EQ(recommender.distinctValueCount("flag", dataset), 0u);
    // A column the dataset lacks counts as having no values rather than failing.
    EXPECT_EQ(recommender.distinctValueCount("missing", dataset), 0u);
}

// The expected warning texts: the large-table warning, the dense-network warning that replaces it
// on the network entry, and the privacy note the network entry always carries.
const std::string kLargeWarning = "Large datasets may take longer to render; filter or limit rows first.";
const std::string kDenseWarning = "Dense networks can be slow and difficult to read; filter to a focused subset.";
const std::string kPrivacyWarning =
    "Network structure can reveal identities or relationships. Review labels before export.";

// Each row holds one default-constructed cell per column; the tests below vary only the row count,
// which the warnings depend on.
TabularDataset genericTable(std::vector<TabularColumn> columns, std::size_t rowCount = 0)
{
    std::vector<TabularRow> rows(rowCount, TabularRow(columns.size()));
    return TabularDataset{std::move(columns), std::move(rows), {}};
}

TEST(VisualizationRecommender, OffersTheGenericRecipesWithTheirExactTexts)
{
    // With no columns every generic entry is incompatible.
    const TabularDataset nothing = genericTable({});
    const std::vector<Recommendation> expected = {
        unavailable(Template::bar, {Channel::x, Channel::y}, "Distribution bar",
                    "Requires at least one categorical field and one numeric field."),
        unavailable(Template::line, {Channel::x, Channel::y}, "Time trend",
                    "Requires a named time field and a separate numeric measure."),
        unavailable(Template::scatter, {Channel::x, Channel::y}, "Two-measure relationship",
                    "Requires two numeric fields."),
        unavailable(Template::heatmap, {Channel::x, Channel::y, Channel::color}, "Two-category heatmap",
                    "Requires two categorical fields and one numeric field."),
        unavailable(Template::treemap, {Channel::label, Channel::size}, "Hierarchy treemap",
                    "Requires a hierarchy or parent field, a label field, and a numeric size field."),
        unavailable(Template::network, {Channel::source, Channel::target}, "Source-target network",
                    "Requires fields named source and target."),
    };
    // Unlike the citation catalog, a generic entry keeps a descriptive reason apart from its
    // incompatibility reason, so these reasons are swapped into the entries built by unavailable.
    const char* const reasons[] = {
        "Compare a numeric measure across categories.",
        "Show how a numeric measure changes across an ordered time field.",
        "Explore the relationship between two numeric measures.",
        "Compare a numeric intensity across two categorical dimensions.",
        "Show hierarchical groups as proportional areas.",
        "Connect explicit source and target fields.",
    };
    std::vector<Recommendation> withReasons = expected;
    for (std::size_t index = 0; index < withReasons.size(); ++index)
        withReasons[index].reason = reasons[index];
    // The network entry carries the privacy warning even when it cannot be drawn.
    withReasons[5].privacyWarning = kPrivacyWarning;

    const VisualizationRecommender recommender;
    EXPECT_EQ(describe(recommender.catalog(nothing)), describe(withReasons));
    // With every entry incompatible, recommend returns nothing.
    EXPECT_TRUE(recommender.recommend(nothing).empty());

    // Every rule holds here; the entries keep their names and reasons and gain their mappings.
    const TabularDataset everything = genericTable({{"region", TabularType::string},
                                                    {"Parent", TabularType::string},
                                                    {"Week", TabularType::integer},
                                                    {"sales", TabularType::double_},
                                                    {"source", TabularType::string},
                                                    {"target", TabularType::integer}});
    const std::vector<Recommendation> compatible = recommender.catalog(everything);
    // As these mappings show, the bar pairs the first categorical column with the first numeric
    // one, Week rather than sales; the line puts the time-named Week on x and the next numeric
    // column on y; the scatter takes the first two numeric columns; the heatmap uses the first two
    // categorical columns and the first numeric for colour; the treemap colours by its Parent
    // hierarchy and labels by the first other categorical column.
    const std::vector<std::vector<VisualizationMapping>> mappings = {
        {{Channel::x, "region"}, {Channel::y, "Week"}},
        {{Channel::x, "Week"}, {Channel::y, "sales"}},
        {{Channel::x, "Week"}, {Channel::y, "sales"}},
        {{Channel::x, "region"}, {Channel::y, "Parent"}, {Channel::color, "Week"}},
        {{Channel::label, "region"}, {Channel::size, "Week"}, {Channel::color, "Parent"}},
        {{Channel::source, "source"}, {Channel::target, "target"}},
    };
    for (std::size_t index = 0; index < withReasons.size(); ++index) {
        // Each expected entry is the empty-table entry made compatible: mappings filled in and
        // incompatibility reason cleared, while name, reason, the absent aggregation and the
        // network's privacy warning stay as they were.
        Recommendation entry = withReasons[index];
        entry.suggestedMappings = mappings[index];
        entry.isCompatible = true;
        entry.incompatibilityReason.reset();
        EXPECT_EQ(describe(compatible[index]), describe(entry));
    }
}

// mappings lists the suggested mappings of the compatible entries in catalog order; leaving it
// empty skips that check.
struct GenericCase {
    std::string_view name;
    std::vector<TabularColumn> columns;
    std::string compatible;
    std::vector<std::vector<VisualizationMapping>> mappings = {};
};

TEST(VisualizationRecommender, JudgesGenericRecipesByColumnTypesAndNames)
{
    using T = TabularType;
    // The cases pin down the generic rules: booleans count as categorical; time fields are
    // recognised by name in any case and of any type, the first one winning; the line needs a
    // numeric column other than the time field; parent marks a hierarchy only on a categorical
    // column, and the treemap then needs another categorical label; the network needs columns
    // named source and target ignoring case, and targets does not match.
    const GenericCase cases[] = {
        {"a boolean and an integer", {{"flag", T::boolean}, {"n", T::integer}}, "bar"},
        {"Updated is a time field",
         {{"Updated", T::string}, {"n", T::integer}},
         "bar line",
         {{{Channel::x, "Updated"}, {Channel::y, "n"}}, {{Channel::x, "Updated"}, {Channel::y, "n"}}}},
        {"Birthday is a time field",
         {{"Birthday", T::integer}, {"n", T::double_}},
         "line scatter",
         {{{Channel::x, "Birthday"}, {Channel::y, "n"}}, {{Channel::x, "Birthday"}, {Channel::y, "n"}}}},
        {"the time field as the only numeric column", {{"name", T::string}, {"year", T::integer}}, "bar"},
        {"the first time field counts",
         {{"Day", T::string}, {"Year", T::integer}, {"n", T::integer}},
         "bar line scatter",
         {{{Channel::x, "Day"}, {Channel::y, "Year"}},
          {{Channel::x, "Day"}, {Channel::y, "Year"}},
          {{Channel::x, "Year"}, {Channel::y, "n"}}}},
        {"parent without a second category", {{"parent", T::string}, {"n", T::integer}}, "bar"},
        {"parent and name",
         {{"parent", T::string}, {"name", T::string}, {"n", T::integer}},
         "bar heatmap treemap",
         {{{Channel::x, "parent"}, {Channel::y, "n"}},
          {{Channel::x, "parent"}, {Channel::y, "name"}, {Channel::color, "n"}},
          {{Channel::label, "name"}, {Channel::size, "n"}, {Channel::color, "parent"}}}},
        {"a numeric level is no hierarchy",
         {{"a", T::string}, {"b", T::boolean}, {"LEVEL", T::integer}},
         "bar heatmap"},
        {"Source and TARGET",
         {{"Source", T::integer}, {"TARGET", T::double_}},
         "scatter network",
         {{{Channel::x, "Source"}, {Channel::y, "TARGET"}},
          {{Channel::source, "Source"}, {Channel::target, "TARGET"}}}},
        {"names differing only in case",
         {{"Source", T::string}, {"source", T::string}, {"target", T::string}},
         "network"},
        {"a source alone", {{"source", T::string}, {"targets", T::string}}, ""},
    };
    const VisualizationRecommender recommender;
    for (const GenericCase& c : cases) {
        // Running every case with 0 and 3 rows checks that the row count, below the warning
        // thresholds, does not change which generic recipes apply.
        for (const std::size_t rowCount : {std::size_t{0}, std::size_t{3}}) {
            const std::vector<Recommendation> catalog = recommender.catalog(genericTable(c.columns, rowCount));
            EXPECT_EQ(templates(catalog), "bar line scatter heatmap treemap network") << c.name;
            EXPECT_EQ(templates(recommender.recommend(genericTable(c.columns, rowCount))), c.compatible) << c.name;
            std::vector<std::vector<VisualizationMapping>> mappings;
            for (const Recommendation& entry : catalog) {
                if (entry.isCompatible && !c.mappings.empty())
                    mappings.push_back(entry.suggestedMappings);
                // Each entry is compatible exactly when it suggests at least as many mappings as
                // it has required channels; compatible entries may add optional ones, such as the
                // treemap's colour.
                EXPECT_EQ(entry.isCompatible, entry.suggestedMappings.size() >= entry.requiredMappings.size())
                    << c.name;
            }
            if (!c.mappings.empty()) {
                EXPECT_EQ(mappings, c.mappings) << c.name;
            }
        }
    }
}

// Thresholds traced from the cases: every entry gets the large warning above 5000 rows; with
// source and target columns the network entry instead gets the dense warning above 1000 rows, at
// 5001 rows too; without them it is treated like the rest.
TEST(VisualizationRecommender, WarnsAboutLargeTablesAndDenseNetworks)
{
    const std::vector<TabularColumn> network = {{"Source", TabularType::string}, {"TARGET", TabularType::string}};
    // others is the expected performance warning of the first five entries, network that of the
    // last.
    const struct {
        std::vector<TabularColumn> columns;
        std::size_t rows;
        std::optional<std::string> others;
        std::optional<std::string> network;
    } cases[] = {
        {network, 1000, std::nullopt, std::nullopt},
        {network, 1001, std::nullopt, kDenseWarning},
        {network, 5000, std::nullopt, kDenseWarning},
        {network, 5001, kLargeWarning, kDenseWarning},
        {{{"a", TabularType::string}}, 5000, std::nullopt, std::nullopt},
        {{{"a", TabularType::string}}, 5001, kLargeWarning, kLargeWarning},
    };
    const VisualizationRecommender recommender;
    for (const auto& c : cases) {
        const std::vector<Recommendation> catalog = recommender.catalog(genericTable(c.columns, c.rows));
        // The first five entries are the non-network templates.
        for (std::size_t index = 0; index < 5; ++index)
            EXPECT_EQ(catalog[index].performanceWarning, c.others) << c.rows << " rows, entry " << index;
        EXPECT_EQ(catalog[5].performanceWarning, c.network) << c.rows << " rows";
        EXPECT_EQ(catalog[5].privacyWarning, kPrivacyWarning) << c.rows << " rows";
    }
}

} // namespace
} // namespace quillbrae
