#include "Charts/VisualizationRendererPayload.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

namespace quillbrae {

VisualizationRendererPayload::VisualizationRendererPayload(VisualizationSpec specification, TabularDataset dataset,
                                                           const std::stop_token& stopToken)
    : specification_(std::move(specification)), dataset_(std::move(dataset))
{
    specification_.validateOutputMappings(dataset_.columns());
    nlohmann::json payload = nlohmann::json::object();
    payload["spec"] = parseJSON(specification_.canonicalData());
    payload["data"] = parseJSON(dataset_.talvikRowsJSON(stopToken));
    json_ = encodeCanonicalJSON(payload);
}

} // namespace quillbrae
