#pragma once

#include "Tabular/TabularDataset.h"
#include "Visualization/VisualizationSpec.h"

#include <stop_token>
#include <string_view>

namespace quillbrae {

// Turns a dataset and a chart specification into the table the chart draws: filter, aggregation,
// sort and limit, in this order. Refuses a dataset that is not the version the specification was
// made for.
struct VisualizationDataPipeline {
    // Throws VisualizationSpecError (the specification does not suit the dataset, or its output),
    // VisualizationPipelineError, TabularDatasetError (an aggregation whose output columns clash)
    // or CancellationError.
    TabularDataset project(const TabularDataset& dataset, const VisualizationSpec& chart,
                           const std::stop_token& stopToken) const;
    // The same for a dataset whose content hash the caller already holds, proven when its rows were
    // loaded: hashing every row again on each redraw would cost more than the projection itself.
    TabularDataset project(const TabularDataset& dataset, std::string_view datasetContentHash,
                           const VisualizationSpec& chart, const std::stop_token& stopToken) const;

    // True when the dataset's content hash is not exactly the one the specification carries.
    // Throws CancellationError.
    bool isStale(const VisualizationSpec& chart, const TabularDataset& dataset, const std::stop_token& stopToken) const;

private:
    // Everything after the specification's own validation, against the dataset's hash.
    TabularDataset projectChecked(const TabularDataset& dataset, std::string_view datasetContentHash,
                                  const VisualizationSpec& chart, const std::stop_token& stopToken) const;
};

} // namespace quillbrae
