#pragma once

#include "Tabular/TabularColumn.h"
#include "Visualization/VisualizationAggregationOperation.h"
#include "Visualization/VisualizationChannel.h"
#include "Visualization/VisualizationPalette.h"
#include "Visualization/VisualizationSortDirection.h"
#include "Visualization/VisualizationTemplate.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class DatasetVersionEntity;

// One choice of a studio picker: what it shows and what choosing it stores.
template <typename Value>
struct VisualizationStudioOption {
    QString label;
    Value value;

    friend bool operator==(const VisualizationStudioOption&, const VisualizationStudioOption&) = default;
};

// What the options show, in their order.
template <typename Value>
QStringList labelsOf(const std::vector<VisualizationStudioOption<Value>>& options)
{
    QStringList labels;
    for (const auto& option : options)
        labels << option.label;
    return labels;
}

// "None" (no aggregation), then every operation in declaration order.
std::vector<VisualizationStudioOption<std::optional<VisualizationAggregationOperation>>> aggregationOptions();

// An operation's name with its first letter capitalized: "Count", "Mean".
QString aggregationOption(VisualizationAggregationOperation operation);

// A first choice labelled `noneLabel` that stands for no field (the empty name), then every column
// in column order, whatever its type.
std::vector<VisualizationStudioOption<std::string>> fieldOptions(const std::vector<TabularColumn>& columns,
                                                                 const QString& noneLabel);

// A column, shown by its name unchanged.
VisualizationStudioOption<std::string> fieldOption(const TabularColumn& column);

// "Ascending", "Descending".
std::vector<VisualizationStudioOption<VisualizationSortDirection>> sortDirectionOptions();

// "Blue", "Gold", "Blue and orange". Other palettes, which saved charts may hold, have no choice.
std::vector<VisualizationStudioOption<VisualizationPalette>> paletteOptions();

// The channels a template's mapping section offers, top to bottom: exactly those the template
// allows. `row` and `column` are never offered.
std::vector<VisualizationChannel> mappingChannels(VisualizationTemplate chartTemplate);

// A channel's name with its first letter capitalized: "X", "Color".
QString channelTitle(VisualizationChannel channel);

// "Version 4 · 1250 rows": the version's number and row count (0 when it has none), both without
// digit grouping.
QString versionOption(const DatasetVersionEntity& version);

} // namespace quillbrae
