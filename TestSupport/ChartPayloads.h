#pragma once
// Test-only: charts over small tables, bound to their content hash and valid as built, so that a
// case changes only the template, the mappings or the texts it is about.

#include "Charts/VisualizationRendererPayload.h"

#include "TestIDs.h"

#include <string>
#include <vector>

namespace quillbrae::testing {

inline TabularDataset chartTable(std::vector<TabularColumn> columns, std::vector<TabularRow> rows)
{
    return TabularDataset{std::move(columns), std::move(rows), {}};
}

// A chart of the template over the table, with a single blue palette, dataset version 7 and plain
// title and summary.
inline VisualizationSpec chartOf(VisualizationTemplate chartTemplate, std::vector<VisualizationMapping> mappings,
                                 const TabularDataset& dataset)
{
    return {
        .version = 1,
        .template_ = chartTemplate,
        .templateVersion = 1,
        .datasetVersionID = testID(7),
        .datasetContentHash = dataset.canonicalHash({}),
        .mappings = std::move(mappings),
        .filters = std::nullopt,
        .aggregation = std::nullopt,
        .sort = {},
        .limit = std::nullopt,
        .palette = VisualizationPalette::singleRoot(VisualizationPaletteRoot::blue),
        .title = "Papers per venue",
        .subtitle = std::nullopt,
        .notes = std::nullopt,
        .accessibility = {"Paper counts by venue", std::nullopt, false},
    };
}

inline VisualizationRendererPayload payloadOf(VisualizationSpec specification, TabularDataset dataset)
{
    return VisualizationRendererPayload{std::move(specification), std::move(dataset)};
}

} // namespace quillbrae::testing
