/*
 * Holds the studio's editing choices for one dataset version and converts them to and from a saved
 * specification. The constructor starts either from defaults or from a saved specification, while
 * columns, row count and recommendations always come from the dataset passed in. apply and
 * setMapping edit the fields in place, rebound carries every editing field over to another
 * version, and makeSpecification checks the state, builds a specification and validates it.
 * Mappings are kept per channel, and filters are kept as a flat list that is wrapped in one all
 * node on save. Static helpers choose the comparisons a filter may use and read typed filter
 * values.
 */
#include "Studio/VisualizationStudioState.h"

#include "Foundation/StoredEntityUUID.h"
#include "Platform/NumberText.h"
#include "Platform/Text.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "Studio/VisualizationFilterInputError.h"
#include "Studio/VisualizationStudioError.h"
#include "Tabular/TabularDataset.h"
#include "Visualization/VisualizationRecommender.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <set>

namespace quillbrae {

namespace {

using Comparison = VisualizationComparison;

// Later entries of a channel replace earlier ones, so a list that repeats a channel (from a damaged
// store or a recipe) keeps its last field instead of failing.
std::map<VisualizationChannel, std::string> mappingTable(const std::vector<VisualizationMapping>& mappings)
{
    // std::map keeps one entry per channel, so assigning a channel a second time overwrites the
    // field the first entry stored.
    std::map<VisualizationChannel, std::string> table;
    for (const VisualizationMapping& mapping : mappings)
        table[mapping.channel] = mapping.field;
    return table;
}

// Only the blank test trims; a text with content is returned untrimmed, so " 2021 to 2022 " keeps
// its spaces while "   " gives none.
std::optional<std::string> unlessBlank(const std::string& text)
{
    if (trimmedWhitespaceAndNewlines(text).empty())
        return std::nullopt;
    return text;
}

} // namespace

// The binding (version id and content hash) comes from the saved specification when there is one,
// otherwise from the version. Columns, row count and recommendations always come from the dataset
// passed in. A specification saved for another version therefore opens bound to that version and
// reads as stale against the one shown.
VisualizationStudioState::VisualizationStudioState(const DatasetVersionEntity& version, const TabularDataset& dataset,
                                                   const std::optional<VisualizationSpec>& existing)
    : datasetVersionID(existing ? existing->datasetVersionID : uuidOf(version.id())),
      datasetContentHash(existing ? existing->datasetContentHash
                                  : version.contentHash().value_or(QString()).toStdString()),
      columns(dataset.columns()), rowCount(static_cast<std::int64_t>(dataset.rowCount())),
      recommendations(VisualizationRecommender{}.catalog(dataset))
{
    // Without a saved specification, every choice keeps its default member initializer.
    if (!existing)
        return;
    selectedTemplate = existing->template_;
    // mappingTable collapses a saved list that names a channel twice, so the last field for that
    // channel wins.
    mappings = mappingTable(existing->mappings);
    if (existing->filters) {
        // Only a top-level all node is unwrapped into its children. Any other root, such as a
        // single comparison or a not_ node, becomes a one-entry list, and on save
        // makeSpecification wraps it in an all node.
        if (existing->filters->kind() == VisualizationFilter::Kind::all)
            filters = existing->filters->children();
        else
            filters = {*existing->filters};
    }
    if (existing->aggregation) {
        aggregationOperation = existing->aggregation->operation;
        aggregationField = existing->aggregation->field;
        groupBy = existing->aggregation->groupBy;
    }
    // Only the first sort key is kept, so saving again drops any further keys.
    if (!existing->sort.empty()) {
        sortField = existing->sort.front().field;
        sortDirection = existing->sort.front().direction;
    }
    limit = existing->limit;
    palette = existing->palette;
    title = existing->title;
    // An absent subtitle or note becomes an empty string; makeSpecification turns a blank text
    // back into none.
    subtitle = existing->subtitle.value_or(std::string());
    notes = existing->notes.value_or(std::string());
    accessibilitySummary = existing->accessibility.summary;
}

// The text is looked up under the "VisualizationStudioState" translation context, and Qt returns
// the English source text when no translation is installed.
QString VisualizationStudioState::defaultStaleGuidance()
{
    return QCoreApplication::translate("VisualizationStudioState",
                                       "This visualization belongs to an earlier dataset version. Review mappings and "
                                       "save a new visualization for the current version.");
}

void VisualizationStudioState::apply(const VisualizationRecommendation& recommendation)
{
    // An incompatible recommendation leaves every field as it was.
    if (!recommendation.isCompatible)
        return;
    selectedTemplate = recommendation.template_;
    // The whole mapping table is replaced, not merged, so channels the recommendation does not
    // suggest lose their fields.
    mappings = mappingTable(recommendation.suggestedMappings);
    if (recommendation.suggestedAggregation) {
        aggregationOperation = recommendation.suggestedAggregation->operation;
        aggregationField = recommendation.suggestedAggregation->field;
        groupBy = recommendation.suggestedAggregation->groupBy;
    } else {
        aggregationOperation.reset();
        aggregationField.reset();
        groupBy.clear();
    }
    // The title and the summary change only when the recommendation suggests them; otherwise the
    // user's texts stay.
    if (recommendation.suggestedTitle)
        title = *recommendation.suggestedTitle;
    if (recommendation.suggestedAccessibilitySummary)
        accessibilitySummary = *recommendation.suggestedAccessibilitySummary;
}

void VisualizationStudioState::setMapping(VisualizationChannel channel, const std::optional<std::string>& field)
{
    // Only an absent or empty field unmaps the channel. A whitespace-only name such as " " is
    // stored as given and left for validation to judge.
    if (field && !field->empty())
        mappings[channel] = *field;
    else
        mappings.erase(channel);
}

bool VisualizationStudioState::isStale(const DatasetVersionEntity& version) const
{
    // There are three cases of staleness: the id differs, the version has no content hash, or the
    // hash differs. A version without a hash is therefore stale even against the state built from
    // it, because that state's hash is the empty string.
    return uuidOf(version.id()) != datasetVersionID || !version.contentHash()
        || version.contentHash()->toStdString() != datasetContentHash;
}

std::optional<QString> VisualizationStudioState::aggregationWarning() const
{
    // Without an aggregation operation nothing is dropped, so there is no warning.
    if (!aggregationOperation)
        return std::nullopt;
    // The fields that survive aggregation are the group-by fields plus the aggregated field; every
    // other mapped field is reported. For example, with groupBy {year} and mappings x=year,
    // y=count, color=venue, both count and venue are reported.
    std::set<std::string> kept(groupBy.begin(), groupBy.end());
    if (aggregationField)
        kept.insert(*aggregationField);
    std::vector<std::string> dropped;
    for (const auto& [channel, field] : mappings) {
        // One field can be mapped to several channels, so each name is added only once.
        if (!kept.contains(field) && std::ranges::find(dropped, field) == dropped.end())
            dropped.push_back(field);
    }
    if (dropped.empty())
        return std::nullopt;
    // Names are ordered by compareCanonicalOrder; the tests expect capitals first, as in "B, a,
    // b".
    std::ranges::sort(
        dropped, [](const std::string& lhs, const std::string& rhs) { return compareCanonicalOrder(lhs, rhs) < 0; });
    QStringList names;
    for (const std::string& name : dropped)
        names << QString::fromStdString(name);
    return QCoreApplication::translate("VisualizationStudioState",
                                       "Aggregation removes mapped fields: %1. Add category mappings to Group by or "
                                       "revise the mappings.")
        .arg(names.join(QStringLiteral(", ")));
}

// The fresh state takes the new version's binding, columns, row count and recommendations, and it
// gets the default stale guidance. Every editing field is then copied, including field names the
// new columns may lack. A new editing field added to the struct must also be copied here, or
// rebinding silently resets it.
VisualizationStudioState VisualizationStudioState::rebound(const DatasetVersionEntity& version,
                                                           const TabularDataset& dataset) const
{
    VisualizationStudioState state{version, dataset, std::nullopt};
    state.selectedTemplate = selectedTemplate;
    state.mappings = mappings;
    state.filters = filters;
    state.aggregationOperation = aggregationOperation;
    state.aggregationField = aggregationField;
    state.groupBy = groupBy;
    state.sortField = sortField;
    state.sortDirection = sortDirection;
    state.limit = limit;
    state.palette = palette;
    state.title = title;
    state.subtitle = subtitle;
    state.notes = notes;
    state.accessibilitySummary = accessibilitySummary;
    return state;
}

VisualizationSpec VisualizationStudioState::makeSpecification() const
{
    // An empty dataset is reported before a missing template, so a state with neither gives
    // emptyDataset.
    if (rowCount < 1)
        throw VisualizationStudioError(VisualizationStudioError::Kind::emptyDataset);
    if (!selectedTemplate)
        throw VisualizationStudioError(VisualizationStudioError::Kind::noTemplate);

    // The spec's mapping list is ordered by each channel's rawValue rather than by the map's key
    // order; the tests expect color, label, x, y.
    std::vector<VisualizationMapping> orderedMappings;
    for (const auto& [channel, field] : mappings)
        orderedMappings.push_back({channel, field});
    std::ranges::sort(orderedMappings, {},
                      [](const VisualizationMapping& mapping) { return rawValue(mapping.channel); });

    std::optional<VisualizationAggregation> aggregation;
    // aggregationField and groupBy are ignored unless an operation is chosen.
    if (aggregationOperation)
        aggregation = VisualizationAggregation{*aggregationOperation, aggregationField, groupBy};
    std::vector<VisualizationSort> sort;
    // A specification can carry at most one sort key from the studio, and only when a sort field
    // is set.
    if (sortField)
        sort.push_back({*sortField, sortDirection});

    // The format and template versions are fixed at 1. The title is kept untrimmed, and the notes
    // serve both as notes and as the accessibility details. Colour independence is always claimed,
    // whatever the saved specification said.
    VisualizationSpec specification{
        .version = 1,
        .template_ = *selectedTemplate,
        .templateVersion = 1,
        .datasetVersionID = datasetVersionID,
        .datasetContentHash = datasetContentHash,
        .mappings = std::move(orderedMappings),
        .filters = filters.empty() ? std::nullopt : std::optional(VisualizationFilter::all(filters)),
        .aggregation = std::move(aggregation),
        .sort = std::move(sort),
        .limit = limit,
        .palette = palette,
        .title = title,
        .subtitle = unlessBlank(subtitle),
        .notes = unlessBlank(notes),
        .accessibility = {.summary = accessibilitySummary,
                          .details = unlessBlank(notes),
                          .distinguishWithoutColor = true},
    };
    // Validation runs against the state's columns and may throw, for example for an unknown field,
    // an empty content hash, or more than 100 filter nodes counting the all wrapper. The method is
    // const, so a failure leaves the state unchanged.
    specification.validate(columns);
    return specification;
}

VisualizationComparison VisualizationStudioState::supportedComparison(VisualizationComparison comparison,
                                                                      TabularType type, bool isNull)
{
    // An unsupported choice falls back to equal; for example, contains on an integer column
    // becomes equal, while contains on a string stays.
    const std::vector<Comparison> supported = supportedComparisons(type, isNull);
    return std::ranges::find(supported, comparison) != supported.end() ? comparison : Comparison::equal;
}

std::vector<VisualizationComparison> VisualizationStudioState::supportedComparisons(TabularType type, bool isNull)
{
    // A missing value can only be tested for equality or inequality, whatever the column type.
    if (isNull)
        return {Comparison::equal, Comparison::notEqual};
    switch (type) {
    case TabularType::string:
        return {Comparison::equal, Comparison::notEqual, Comparison::contains};
    case TabularType::integer:
    case TabularType::double_:
        return {Comparison::equal,           Comparison::notEqual,    Comparison::lessThan,
                Comparison::lessThanOrEqual, Comparison::greaterThan, Comparison::greaterThanOrEqual};
    case TabularType::boolean:
        return {Comparison::equal, Comparison::notEqual};
    }
    // Reached only for a type value outside the listed enumerators, which is given the equality
    // pair.
    return {Comparison::equal, Comparison::notEqual};
}

VisualizationScalar VisualizationStudioState::parseFilterValue(std::string_view text, TabularType type, bool boolean,
                                                               bool isNull)
{
    using Failure = VisualizationFilterInputError::Kind;
    // The null choice wins over the type, and the text is ignored.
    if (isNull)
        return VisualizationScalar::null();
    switch (type) {
    case TabularType::string:
        // Strings are taken verbatim, including an empty text and surrounding spaces.
        return VisualizationScalar::string(std::string(text));
    case TabularType::integer: {
        // The blank check comes first so that an empty or whitespace-only text reports
        // blankNumber. Text with surrounding spaces, such as " 42", still fails as invalidInteger
        // because the whole text must be the number. Per the tests, "+7" reads as 7, and one past
        // the int64 maximum fails while the int64 minimum reads.
        if (trimmedWhitespaceAndNewlines(text).empty())
            throw VisualizationFilterInputError(Failure::blankNumber);
        const std::optional<std::int64_t> value = readDecimalInteger(text);
        if (!value)
            throw VisualizationFilterInputError(Failure::invalidInteger);
        return VisualizationScalar::integer(*value);
    }
    case TabularType::double_: {
        if (trimmedWhitespaceAndNewlines(text).empty())
            throw VisualizationFilterInputError(Failure::blankNumber);
        // readCDouble takes the whole text and, unlike strtod, no white space before the number.
        const std::optional<double> value = readCDouble(text);
        // The finiteness check turns any accepted NaN or infinity into invalidDouble; the tests
        // expect this for "nan", "-Infinity" and "1e999".
        if (!value || !std::isfinite(*value))
            throw VisualizationFilterInputError(Failure::invalidDouble);
        return VisualizationScalar::double_(*value);
    }
    case TabularType::boolean:
        // A boolean comes from the toggle alone; the typed text, even "false", is ignored.
        return VisualizationScalar::boolean(boolean);
    }
    // Reached only for a type value outside the listed enumerators, which then falls back to the
    // toggle's boolean.
    return VisualizationScalar::boolean(boolean);
}

} // namespace quillbrae
