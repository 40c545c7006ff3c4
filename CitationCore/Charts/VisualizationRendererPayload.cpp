#include "Charts/VisualizationRendererPayload.h"

#include <string_view>

namespace quillbrae {

VisualizationRendererPayload::VisualizationRendererPayload(VisualizationSpec specification, TabularDataset dataset,
                                                           const std::stop_token& stopToken)
    : specification_(std::move(specification)), dataset_(std::move(dataset))
{
    specification_.validateOutputMappings(dataset_.columns());
    // Both parts are canonical JSON as written, so the document is joined from their text rather than
    // read into a tree and written again; the chart's key sorts after "data".
    const std::string chart = specification_.canonicalData();
    const std::string data = dataset_.talvikRowsJSON(stopToken);
    constexpr std::string_view kDataKey = "{\"data\":";
    constexpr std::string_view kChartKey = ",\"spec\":";
    json_.reserve(kDataKey.size() + data.size() + kChartKey.size() + chart.size() + 1);
    json_.append(kDataKey).append(data).append(kChartKey).append(chart).append("}");
}

} // namespace quillbrae
