#pragma once

#include "Tabular/TabularDataset.h"
#include "Visualization/VisualizationSpec.h"

#include <stop_token>
#include <string>

namespace quillbrae {

// A chart specification bound to the rows it is drawn from: the output of the data pipeline for
// that specification, not the stored dataset version. Exists only for a specification whose
// mappings fit the rows' columns, which the scene builder relies on.
class VisualizationRendererPayload {
public:
    // Checks the mappings against the dataset's columns (VisualizationSpecError).
    VisualizationRendererPayload(VisualizationSpec specification, TabularDataset dataset);

    const VisualizationSpec& specification() const { return specification_; }
    const TabularDataset& dataset() const { return dataset_; }
    // {"data": the rows as objects keyed by column name, "spec": the canonical specification},
    // keys sorted at every level, "/" unescaped: what a web preview page is handed. Written when
    // asked for, as only that page reads it and the rows' text can be many times their size. The
    // row writer's errors, CancellationError among them, pass through unchanged.
    std::string json(const std::stop_token& stopToken) const;

private:
    VisualizationSpec specification_;
    TabularDataset dataset_;
};

} // namespace quillbrae
