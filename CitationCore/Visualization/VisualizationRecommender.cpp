/*
 * Builds chart recommendations for a dataset. catalog chooses one of two paths. When all eight
 * citation columns exist, citationRecipes builds six fixed entries whose availability rests on
 * distinct-value counts. Otherwise genericRecipes sorts the columns into ColumnRoles by type and
 * name and tries one mapping rule per template in allCases order. Both paths return incompatible
 * entries with their reasons, and recommend drops those.
 */
#include "Visualization/VisualizationRecommender.h"

#include "Platform/Text.h"
#include "Visualization/VisualizationChannelRules.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_set>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;
using Template = VisualizationTemplate;

// The citation path needs all eight names as columns; any further columns are allowed.
constexpr std::array<std::string_view, 8> kCitationColumns{
    "title", "year", "venue", "category", "byteCount", "authorCount", "identifierCount", "citationCount"};

// Matched as substrings of the lowercased column name, so "Updated" counts as a time column
// through "date".
constexpr std::array<std::string_view, 7> kTimeWords{"year", "date", "time", "month", "day", "quarter", "week"};
// Matched whole against the lowercased name, so "Parent" or "LEVEL" match but "parent_id" does
// not.
constexpr std::array<std::string_view, 4> kHierarchyNames{"parent", "hierarchy", "path", "level"};

// The comparisons are strict: 5001 rows triggers the large-dataset warning, 5000 does not.
constexpr std::size_t kLargeDatasetRows = 5000;
// Used only for a network entry whose mapping holds, in place of the large-dataset warning; 1001
// rows gives the dense-network warning.
constexpr std::size_t kDenseNetworkRows = 1000;
constexpr std::string_view kLargeDatasetWarning =
    "Large datasets may take longer to render; filter or limit rows first.";
constexpr std::string_view kDenseNetworkWarning =
    "Dense networks can be slow and difficult to read; filter to a focused subset.";
constexpr std::string_view kNetworkPrivacyWarning =
    "Network structure can reveal identities or relationships. Review labels before export.";

// Copies the template's required channels from channelRules into a vector.
std::vector<Channel> requiredChannels(Template chartTemplate)
{
    const auto required = channelRules(chartTemplate).required;
    return {required.begin(), required.end()};
}

// An entry that cannot be drawn: the requirement is both its reason and why it is unavailable.
VisualizationRecommendation unavailableCitationRecipe(Template chartTemplate, std::string name, std::string requirement)
{
    // requirement is copied into reason and later moved into incompatibilityReason. Designated
    // initialisers run in member declaration order and reason comes first, so the copy still reads
    // the intact string.
    return {
        .template_ = chartTemplate,
        .name = std::move(name),
        .reason = requirement,
        .requiredMappings = requiredChannels(chartTemplate),
        .suggestedMappings = {},
        .suggestedAggregation = std::nullopt,
        .suggestedTitle = std::nullopt,
        .suggestedAccessibilitySummary = std::nullopt,
        .isCompatible = false,
        .incompatibilityReason = std::move(requirement),
        .privacyWarning = std::nullopt,
        .performanceWarning = std::nullopt,
    };
}

// The texts and suggestions of one drawable citation recipe, filled in by citationRecipes.
struct CitationRecipe {
    Template chartTemplate;
    std::string name;
    std::string reason;
    std::vector<VisualizationMapping> mappings;
    std::optional<VisualizationAggregation> aggregation;
    std::string title;
    std::string summary;
};

// title and summary always become present optionals, unlike the generic entries, which leave them
// absent.
VisualizationRecommendation availableCitationRecipe(CitationRecipe recipe)
{
    return {
        .template_ = recipe.chartTemplate,
        .name = std::move(recipe.name),
        .reason = std::move(recipe.reason),
        .requiredMappings = requiredChannels(recipe.chartTemplate),
        .suggestedMappings = std::move(recipe.mappings),
        .suggestedAggregation = std::move(recipe.aggregation),
        .suggestedTitle = std::move(recipe.title),
        .suggestedAccessibilitySummary = std::move(recipe.summary),
        .isCompatible = true,
        .incompatibilityReason = std::nullopt,
        .privacyWarning = std::nullopt,
        .performanceWarning = std::nullopt,
    };
}

// A sum of citationCount grouped by the one given field.
VisualizationAggregation citationCountSum(const std::string& groupField)
{
    return {VisualizationAggregationOperation::sum, "citationCount", {groupField}};
}

// The rows with a year of any kind and a measured file size: the points of the size-by-year chart.
std::size_t datedSizeCount(const TabularDataset& dataset)
{
    const auto year = columnIndex(dataset.columns(), "year");
    const auto byteCount = columnIndex(dataset.columns(), "byteCount");
    // If either column is missing, the count is zero and the scatter recipe is unavailable.
    if (!year || !byteCount)
        return 0;
    const TabularColumnCells& years = dataset.cells(*year);
    const TabularColumnCells& sizes = dataset.cells(*byteCount);
    std::size_t count = 0;
    for (std::size_t row = 0; row < dataset.rowCount(); ++row) {
        // A year of any non-null kind counts, but the size must be an integer of at least 1, so a
        // double size or a size of 0 is not counted.
        if (!years.isNull(row) && sizes.kind(row) == TabularValue::Kind::integer && sizes.integerValue(row) >= 1)
            ++count;
    }
    return count;
}

// The texts of one generic recipe.
struct GenericTexts {
    std::string_view name;
    std::string_view reason;
    std::string_view requirement;
};

GenericTexts genericTexts(Template chartTemplate)
{
    switch (chartTemplate) {
    case Template::bar:
        return {"Distribution bar", "Compare a numeric measure across categories.",
                "Requires at least one categorical field and one numeric field."};
    case Template::line:
        return {"Time trend", "Show how a numeric measure changes across an ordered time field.",
                "Requires a named time field and a separate numeric measure."};
    case Template::scatter:
        return {"Two-measure relationship", "Explore the relationship between two numeric measures.",
                "Requires two numeric fields."};
    case Template::heatmap:
        return {"Two-category heatmap", "Compare a numeric intensity across two categorical dimensions.",
                "Requires two categorical fields and one numeric field."};
    case Template::treemap:
        return {"Hierarchy treemap", "Show hierarchical groups as proportional areas.",
                "Requires a hierarchy or parent field, a label field, and a numeric size field."};
    case Template::network:
        return {"Source-target network", "Connect explicit source and target fields.",
                "Requires fields named source and target."};
    }
    // Reached only for a template outside the switch; the texts are then empty views.
    return {};
}

// What the generic rules read of the columns.
struct ColumnRoles {
    std::vector<const TabularColumn*> numeric;
    std::vector<const TabularColumn*> categorical;
    const TabularColumn* time = nullptr;
    const TabularColumn* hierarchy = nullptr;
    const TabularColumn* source = nullptr;
    const TabularColumn* target = nullptr;

    // Each column goes to exactly one of numeric and categorical, so string and boolean columns
    // are categorical. The time, hierarchy, source and target roles each keep the first matching
    // column in column order. Time may be numeric, but hierarchy must not be.
    explicit ColumnRoles(const std::vector<TabularColumn>& columns)
    {
        for (const TabularColumn& column : columns) {
            const bool isNumeric = column.type == TabularType::integer || column.type == TabularType::double_;
            (isNumeric ? numeric : categorical).push_back(&column);
            // Lowercased once per column, so every word test is case-insensitive.
            const std::string name = lowercased(column.name);
            const auto has = [&name](std::string_view word) { return name.find(word) != std::string::npos; };
            if (!time && std::any_of(kTimeWords.begin(), kTimeWords.end(), has))
                time = &column;
            const auto is = [&name](std::string_view word) { return name == word; };
            if (!isNumeric && !hierarchy && std::any_of(kHierarchyNames.begin(), kHierarchyNames.end(), is))
                hierarchy = &column;
            if (!source && name == "source")
                source = &column;
            if (!target && name == "target")
                target = &column;
        }
    }
};

VisualizationMapping mapping(Channel channel, const TabularColumn* column)
{
    // column must be non-null; callers pass only roles they have checked, or entries of lists
    // whose size they have checked.
    return {channel, column->name};
}

// The suggested mappings of each generic rule that holds; absent for a rule that does not.
std::optional<std::vector<VisualizationMapping>> genericMappings(Template chartTemplate, const ColumnRoles& roles)
{
    const auto& numeric = roles.numeric;
    const auto& categorical = roles.categorical;
    // The rule shared by heatmap and treemap: at least two categorical columns and one numeric
    // column.
    const bool heatmapHolds = categorical.size() >= 2 && !numeric.empty();
    switch (chartTemplate) {
    case Template::bar:
        if (categorical.empty() || numeric.empty())
            return std::nullopt;
        return std::vector{mapping(Channel::x, categorical[0]), mapping(Channel::y, numeric[0])};
    case Template::line: {
        if (!roles.time)
            return std::nullopt;
        // The time column may itself be numeric, e.g. an integer year, so the measure is the first
        // numeric column with a different name. A table whose only numeric column is "year" gets
        // no line chart.
        const auto measure = std::find_if(numeric.begin(), numeric.end(), [&roles](const TabularColumn* column) {
            return column->name != roles.time->name;
        });
        if (measure == numeric.end())
            return std::nullopt;
        return std::vector{mapping(Channel::x, roles.time), mapping(Channel::y, *measure)};
    }
    case Template::scatter:
        if (numeric.size() < 2)
            return std::nullopt;
        return std::vector{mapping(Channel::x, numeric[0]), mapping(Channel::y, numeric[1])};
    case Template::heatmap:
        if (!heatmapHolds)
            return std::nullopt;
        return std::vector{mapping(Channel::x, categorical[0]), mapping(Channel::y, categorical[1]),
                           mapping(Channel::color, numeric[0])};
    case Template::treemap: {
        if (!heatmapHolds || !roles.hierarchy)
            return std::nullopt;
        // The label is the first categorical column other than the hierarchy, and the hierarchy
        // goes to colour. For columns parent, name and value, the result is label name, size
        // value, color parent.
        const auto label = std::find_if(categorical.begin(), categorical.end(), [&roles](const TabularColumn* column) {
            return column->name != roles.hierarchy->name;
        });
        return std::vector{mapping(Channel::label, *label), mapping(Channel::size, numeric[0]),
                           mapping(Channel::color, roles.hierarchy)};
    }
    case Template::network:
        if (!roles.source || !roles.target)
            return std::nullopt;
        return std::vector{mapping(Channel::source, roles.source), mapping(Channel::target, roles.target)};
    }
    return std::nullopt;
}

} // namespace

std::vector<VisualizationRecommendation> VisualizationRecommender::catalog(const TabularDataset& dataset) const
{
    // Both paths return entries in a fixed order, including incompatible ones.
    return isCitationScope(dataset.columns()) ? citationRecipes(dataset) : genericRecipes(dataset);
}

std::vector<VisualizationRecommendation> VisualizationRecommender::recommend(const TabularDataset& dataset) const
{
    std::vector<VisualizationRecommendation> entries = catalog(dataset);
    // Drops the entries that cannot be drawn and keeps the rest in order.
    std::erase_if(entries, [](const VisualizationRecommendation& entry) { return !entry.isCompatible; });
    return entries;
}

bool VisualizationRecommender::isCitationScope(const std::vector<TabularColumn>& columns) const
{
    return std::all_of(kCitationColumns.begin(), kCitationColumns.end(),
                       [&columns](std::string_view name) { return columnIndex(columns, name).has_value(); });
}

std::size_t VisualizationRecommender::distinctValueCount(std::string_view column, const TabularDataset& dataset) const
{
    // A missing column counts zero distinct values.
    const auto index = columnIndex(dataset.columns(), column);
    if (!index)
        return 0;
    std::unordered_set<std::string> values;
    const TabularColumnCells& cells = dataset.cells(*index);
    for (std::size_t row = 0; row < dataset.rowCount(); ++row) {
        // Only string and integer cells count, so nulls, doubles and booleans are skipped. Strings
        // pass through normalizedNFC first. Integers become decimal text, so the integer 2020 and
        // the string "2020" count once.
        if (cells.kind(row) == TabularValue::Kind::string)
            values.insert(normalizedNFC(cells.stringValue(row)));
        else if (cells.kind(row) == TabularValue::Kind::integer)
            values.insert(std::to_string(cells.integerValue(row)));
    }
    return values.size();
}

std::vector<VisualizationRecommendation> VisualizationRecommender::citationRecipes(const TabularDataset& dataset) const
{
    std::optional<std::string> groupField;
    // Venue wins when it has two or more distinct values; category is only the fallback.
    if (distinctValueCount("venue", dataset) >= 2)
        groupField = "venue";
    else if (distinctValueCount("category", dataset) >= 2)
        groupField = "category";
    // Reused for the line recipe and as the first condition of the scatter recipe.
    const std::size_t yearSpread = distinctValueCount("year", dataset);
    // Only read when the years spread, as the scatter recipe needs both.
    const bool datedSizes = yearSpread >= 2 && datedSizeCount(dataset) >= 2;

    std::vector<VisualizationRecommendation> entries;
    if (groupField) {
        const std::string& field = *groupField;
        // The texts name the chosen field, e.g. "Publications by venue" and a sum of citationCount
        // grouped by venue.
        entries.push_back(availableCitationRecipe({
            Template::bar,
            "Publications by venue or category",
            "Count accepted citations across reviewed " + field + " values.",
            {{Channel::x, field}, {Channel::y, "citationCount"}},
            citationCountSum(field),
            "Publications by " + field,
            "Accepted citations grouped and counted by " + field + ".",
        }));
    } else {
        entries.push_back(unavailableCitationRecipe(Template::bar, "Publications by venue or category",
                                                    "Requires at least two populated venues or categories."));
    }
    if (yearSpread >= 2) {
        entries.push_back(availableCitationRecipe({
            Template::line,
            "Publications over time",
            "Count accepted citations by publication year.",
            {{Channel::x, "year"}, {Channel::y, "citationCount"}},
            citationCountSum("year"),
            "Publications over time",
            "Accepted citations grouped and counted by publication year.",
        }));
    } else {
        entries.push_back(unavailableCitationRecipe(Template::line, "Publications over time",
                                                    "Requires publications from at least two distinct years."));
    }
    if (datedSizes) {
        entries.push_back(availableCitationRecipe({
            Template::scatter,
            "Document size by year",
            "Compare publication year with source document size.",
            {{Channel::x, "year"}, {Channel::y, "byteCount"}, {Channel::label, "title"}},
            std::nullopt,
            "Document size by year",
            "Accepted citation source document sizes plotted by publication year.",
        }));
    } else {
        entries.push_back(unavailableCitationRecipe(Template::scatter, "Document size by year",
                                                    "Requires at least two dated documents with measured file sizes."));
    }
    // heatmap, treemap and network are always unavailable in the citation scope, whatever the data
    // holds.
    entries.push_back(unavailableCitationRecipe(Template::heatmap, "Citation heatmap",
                                                "No reviewed citation heatmap recipe is available for this scope."));
    entries.push_back(unavailableCitationRecipe(Template::treemap, "Citation hierarchy",
                                                "Citation metadata does not contain a reviewed hierarchy field."));
    entries.push_back(unavailableCitationRecipe(Template::network, "Citation network",
                                                "Citation metadata does not claim source-target citation links."));
    return entries;
}

std::vector<VisualizationRecommendation> VisualizationRecommender::genericRecipes(const TabularDataset& dataset) const
{
    const ColumnRoles roles(dataset.columns());
    const std::size_t rowCount = dataset.rowCount();
    // Computed once and copied into each entry's performance warning.
    const std::optional<std::string> largeDataset =
        rowCount > kLargeDatasetRows ? std::optional<std::string>(kLargeDatasetWarning) : std::nullopt;

    std::vector<VisualizationRecommendation> entries;
    for (const Template chartTemplate : allCases<Template>()) {
        const GenericTexts texts = genericTexts(chartTemplate);
        std::optional<std::vector<VisualizationMapping>> mappings = genericMappings(chartTemplate, roles);
        const bool isNetwork = chartTemplate == Template::network;
        std::optional<std::string> performanceWarning = largeDataset;
        // A matched network replaces that warning with the dense-network check. At 3000 rows, the
        // matched network gets the dense warning while every other template gets none; an
        // unmatched network keeps the large-dataset warning.
        if (isNetwork && mappings) {
            performanceWarning =
                rowCount > kDenseNetworkRows ? std::optional<std::string>(kDenseNetworkWarning) : std::nullopt;
        }
        // An entry is compatible exactly when its rule gave mappings. Otherwise it carries the
        // requirement text and empty suggested mappings, and every network entry carries the
        // privacy warning either way.
        entries.push_back({
            .template_ = chartTemplate,
            .name = std::string(texts.name),
            .reason = std::string(texts.reason),
            .requiredMappings = requiredChannels(chartTemplate),
            .suggestedMappings = mappings.value_or(std::vector<VisualizationMapping>{}),
            .suggestedAggregation = std::nullopt,
            .suggestedTitle = std::nullopt,
            .suggestedAccessibilitySummary = std::nullopt,
            .isCompatible = mappings.has_value(),
            .incompatibilityReason = mappings ? std::nullopt : std::optional<std::string>(texts.requirement),
            .privacyWarning = isNetwork ? std::optional<std::string>(kNetworkPrivacyWarning) : std::nullopt,
            .performanceWarning = std::move(performanceWarning),
        });
    }
    return entries;
}

} // namespace quillbrae
