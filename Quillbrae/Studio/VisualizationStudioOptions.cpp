/*
 * Builds the label-and-value pairs that the studio's pickers show, and the ordered channels and
 * titles for each chart template's mapping section. Labels are translated under the
 * VisualizationStudioOptions context, except field labels, which are column names as stored. The
 * order of each returned list is the order the picker shows.
 */
#include "Studio/VisualizationStudioOptions.h"

#include "ResearchEntities/DatasetVersionEntity.h"

#include <QCoreApplication>

namespace quillbrae {

namespace {

struct Texts {
    Q_DECLARE_TR_FUNCTIONS(VisualizationStudioOptions)
};

} // namespace

std::vector<VisualizationStudioOption<std::optional<VisualizationAggregationOperation>>> aggregationOptions()
{
    // "None" comes first and holds nullopt, so choosing it clears the aggregation.
    std::vector<VisualizationStudioOption<std::optional<VisualizationAggregationOperation>>> options{
        {Texts::tr("None"), std::nullopt}};
    // Iterates allCases, so each operation gets a choice, labelled through aggregationOption.
    for (const VisualizationAggregationOperation operation : allCases<VisualizationAggregationOperation>())
        options.push_back({aggregationOption(operation), operation});
    return options;
}

QString aggregationOption(VisualizationAggregationOperation operation)
{
    switch (operation) {
    case VisualizationAggregationOperation::count:
        return Texts::tr("Count");
    case VisualizationAggregationOperation::sum:
        return Texts::tr("Sum");
    case VisualizationAggregationOperation::mean:
        return Texts::tr("Mean");
    case VisualizationAggregationOperation::minimum:
        return Texts::tr("Minimum");
    case VisualizationAggregationOperation::maximum:
        return Texts::tr("Maximum");
    }
    // Reached only for a value outside the listed cases, which is then shown as "Count".
    return Texts::tr("Count");
}

std::vector<VisualizationStudioOption<std::string>> fieldOptions(const std::vector<TabularColumn>& columns,
                                                                 const QString& noneLabel)
{
    // The empty name stands for no field, so it must not be taken for a column name.
    std::vector<VisualizationStudioOption<std::string>> options{{noneLabel, std::string()}};
    for (const TabularColumn& column : columns)
        options.push_back(fieldOption(column));
    return options;
}

VisualizationStudioOption<std::string> fieldOption(const TabularColumn& column)
{
    // The label is the column name, not translated.
    return {QString::fromStdString(column.name), column.name};
}

std::vector<VisualizationStudioOption<VisualizationSortDirection>> sortDirectionOptions()
{
    return {{Texts::tr("Ascending"), VisualizationSortDirection::ascending},
            {Texts::tr("Descending"), VisualizationSortDirection::descending}};
}

std::vector<VisualizationStudioOption<VisualizationPalette>> paletteOptions()
{
    using Root = VisualizationPaletteRoot;
    // Only these three palettes are offered, so a picker holding any other palette finds no
    // matching choice.
    return {{Texts::tr("Blue"), VisualizationPalette::singleRoot(Root::blue)},
            {Texts::tr("Gold"), VisualizationPalette::singleRoot(Root::gold)},
            {Texts::tr("Blue and orange"), VisualizationPalette::twoRoot(Root::blue, Root::orange)}};
}

std::vector<VisualizationChannel> mappingChannels(VisualizationTemplate chartTemplate)
{
    using Channel = VisualizationChannel;
    // The order of each list is the mapping section's order from top to bottom; row and column are
    // never returned.
    switch (chartTemplate) {
    case VisualizationTemplate::bar:
    case VisualizationTemplate::line:
    case VisualizationTemplate::heatmap:
        return {Channel::x, Channel::y, Channel::color, Channel::label};
    case VisualizationTemplate::scatter:
        return {Channel::x, Channel::y, Channel::color, Channel::size, Channel::label};
    case VisualizationTemplate::treemap:
        return {Channel::label, Channel::size, Channel::color};
    case VisualizationTemplate::network:
        return {Channel::source, Channel::target, Channel::label, Channel::color, Channel::size};
    }
    // Reached only for a template outside the listed cases, which then offers no channels.
    return {};
}

QString channelTitle(VisualizationChannel channel)
{
    switch (channel) {
    case VisualizationChannel::x:
        return Texts::tr("X");
    case VisualizationChannel::y:
        return Texts::tr("Y");
    case VisualizationChannel::color:
        return Texts::tr("Color");
    case VisualizationChannel::size:
        return Texts::tr("Size");
    case VisualizationChannel::label:
        return Texts::tr("Label");
    case VisualizationChannel::source:
        return Texts::tr("Source");
    case VisualizationChannel::target:
        return Texts::tr("Target");
    case VisualizationChannel::row:
        return Texts::tr("Row");
    case VisualizationChannel::column:
        return Texts::tr("Column");
    }
    // A channel outside the listed cases gets an empty title.
    return {};
}

QString versionOption(const DatasetVersionEntity& version)
{
    // %n takes the row count, as an int, and picks the plural form; arg then fills %1 with the
    // number. Example: version 4 with no row count reads "Version 4 · 0 rows".
    return Texts::tr("Version %1 \u00B7 %n rows", nullptr, int(version.rowCount().value_or(0)))
        .arg(version.versionNumber());
}

} // namespace quillbrae
