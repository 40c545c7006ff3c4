// The validation members of VisualizationSpec: the checks a specification passes before it is
// stored, projected or drawn.

#include "Visualization/VisualizationSpec.h"

#include "Tabular/ColumnNameIndex.h"
#include "Visualization/VisualizationChannelRules.h"
#include "Visualization/VisualizationSpecError.h"
#include "Workbench/WorkbenchTextRules.h"

#include <array>

namespace quillbrae {
namespace {

// Both the spec version and the template version must equal this one value; there is no accepted
// range.
constexpr std::int64_t kSupportedVersion = 1;
// This is the inclusive upper bound on limit, and the lower bound is 1, so 10000 passes and 10001
// fails.
constexpr std::int64_t kMaximumLimit = 10000;

// Only integer and double_ columns count as numeric, so a boolean or string column on a numeric
// channel is rejected.
bool isNumeric(TabularType type)
{
    return type == TabularType::integer || type == TabularType::double_;
}

// Every field the specification names, in the order in which an unknown one is reported.
std::vector<std::string> referencedFields(const VisualizationSpec& chart)
{
    // Duplicates are kept, so a field named twice is checked twice. For example, sort keys {year,
    // month} with a filter on day report month, because sort keys are collected before filter
    // fields.
    std::vector<std::string> fields;
    for (const VisualizationMapping& mapping : chart.mappings)
        fields.push_back(mapping.field);
    for (const VisualizationSort& key : chart.sort)
        fields.push_back(key.field);
    if (chart.aggregation) {
        fields.insert(fields.end(), chart.aggregation->groupBy.begin(), chart.aggregation->groupBy.end());
        if (chart.aggregation->field)
            fields.push_back(*chart.aggregation->field);
    }
    if (chart.filters) {
        const std::vector<std::string> filterFields = chart.filters->referencedFields();
        fields.insert(fields.end(), filterFields.begin(), filterFields.end());
    }
    return fields;
}

} // namespace

void VisualizationSpec::validate(const std::set<std::string>& acceptedFields) const
{
    // Either version being wrong raises the same error, and it carries `version`: with version 1
    // and templateVersion 2 the error reports 1. This check runs first, so it hides every later
    // fault, such as an empty hash.
    if (version != kSupportedVersion || templateVersion != kSupportedVersion)
        throw VisualizationSpecError::unsupportedVersion(version);
    if (!isSHA256Text(datasetContentHash))
        throw VisualizationSpecError::invalidContentHash();

    // Names are matched through ColumnNameIndex rather than through the std::set, so that index
    // decides which spellings are equal; the tests expect a decomposed "cafe" plus combining
    // accent to match the composed column name.
    ColumnNameIndex accepted;
    for (const std::string& field : acceptedFields)
        accepted.insert(field);
    // Every reference is resolved before the limit, filter, palette or channel rules run, so an
    // unknown field wins over, for instance, a missing required channel.
    for (const std::string& field : referencedFields(*this)) {
        if (!accepted.find(field))
            throw VisualizationSpecError::unknownField(field);
    }

    // An absent limit is allowed; a present one must lie between 1 and kMaximumLimit inclusive.
    if (limit && (*limit < 1 || *limit > kMaximumLimit))
        throw VisualizationSpecError::invalidLimit();
    // The node count is checked before the non-finite scan, so an oversized tree that also holds a
    // NaN reports tooManyFilters.
    if (filters && filters->nodeCount() > VisualizationFilter::maximumNodeCount)
        throw VisualizationSpecError::tooManyFilters();
    if (filters && filters->containsNonFiniteValue())
        throw VisualizationSpecError::nonFiniteParameter();
    if (!palette.isValid())
        throw VisualizationSpecError::invalidPalette();
    validateChannels();
}

// This is the full check: name-level validate first, then numeric channel types, then the filter's
// own operand checks against the columns. Each step throws, so the earliest failing step is the
// one reported.
void VisualizationSpec::validate(const std::vector<TabularColumn>& columns) const
{
    std::set<std::string> names;
    for (const TabularColumn& column : columns)
        names.insert(column.name);
    validate(names);
    // Type checks happen only in this overload; validate(acceptedFields) alone lets a text field
    // through on a numeric channel.
    validateNumericChannels(columns);
    if (filters)
        filters->validate(columns);
}

// Checks the mappings against the columns a projection produced. Version, hash, limit, filters and
// palette are not examined, and sort, aggregation and filter fields are not resolved.
void VisualizationSpec::validateOutputMappings(const std::vector<TabularColumn>& columns) const
{
    for (const VisualizationMapping& mapping : mappings) {
        if (!columnIndex(columns, mapping.field))
            throw VisualizationSpecError::unknownField(mapping.field);
    }
    validateChannels();
    validateNumericChannels(columns);
}

// Runs three passes in a fixed order: repeated channels, then channels the template does not
// allow, then required channels left unmapped. A duplicate is therefore reported even when an
// earlier mapping uses an unsupported channel.
void VisualizationSpec::validateChannels() const
{
    // There is one counter per channel, indexed by the enum's integer value, so every
    // VisualizationChannel value must be below the number of raw names.
    std::array<std::size_t, RawValues<VisualizationChannel>::names.size()> uses{};
    for (const VisualizationMapping& mapping : mappings) {
        if (++uses[static_cast<std::size_t>(mapping.channel)] == 2)
            throw VisualizationSpecError::duplicateChannel(mapping.channel);
    }
    const VisualizationChannelRules rules = channelRules(template_);
    for (const VisualizationMapping& mapping : mappings) {
        if (!VisualizationChannelRules::holds(rules.allowed, mapping.channel))
            throw VisualizationSpecError::unsupportedChannel(mapping.channel, template_);
    }
    // Reuses the counts from the first pass to find required channels that were never mapped.
    for (const VisualizationChannel channel : rules.required) {
        if (uses[static_cast<std::size_t>(channel)] == 0)
            throw VisualizationSpecError::missingChannel(channel);
    }
}

// A mapping on a channel the template marks numeric must name an integer or double_ column. A
// field missing from `columns` is also reported as nonNumericField rather than unknownField.
void VisualizationSpec::validateNumericChannels(const std::vector<TabularColumn>& columns) const
{
    const VisualizationChannelRules rules = channelRules(template_);
    for (const VisualizationMapping& mapping : mappings) {
        if (!VisualizationChannelRules::holds(rules.numeric, mapping.channel))
            continue;
        const auto column = columnIndex(columns, mapping.field);
        if (!column || !isNumeric(columns[*column].type))
            throw VisualizationSpecError::nonNumericField(mapping.field, mapping.channel);
    }
}

} // namespace quillbrae
