#include "Charts/VisualizationRendererPayload.h"

#include <string_view>

namespace quillbrae {

VisualizationRendererPayload::VisualizationRendererPayload(VisualizationSpec specification, TabularDataset dataset)
    : specification_(std::move(specification)), dataset_(std::move(dataset))
{
    specification_.validateOutputMappings(dataset_.columns());
}

std::string VisualizationRendererPayload::json(const std::stop_token& stopToken) const
{
    // Both parts are canonical JSON as written, so the document is joined from their text rather than
    // read into a tree and written again; the chart's key sorts after "data".
    const std::string chart = specification_.canonicalData();
    constexpr std::string_view kDataKey = "{\"data\":";
    constexpr std::string_view kChartKey = ",\"spec\":";
    // The rows are written straight into the document, so a large table's rows are held once.
    std::string json(kDataKey);
    dataset_.writeTalvikRowsJSON([&json](std::string_view block) { json.append(block); }, stopToken);
    json.append(kChartKey).append(chart).append("}");
    return json;
}

} // namespace quillbrae
