#include "Charts/VisualizationRendererPayload.h"

#include "Platform/JSONWriter.h"

#include <nlohmann/json.hpp>

namespace quillbrae {

namespace {

// The texts parsed here were written a moment ago from values in memory, so the bounds that guard
// against documents from outside do not apply: they would refuse a chart of a few thousand rows.
nlohmann::json parseOwnJSON(const std::string& text)
{
    return nlohmann::json::parse(text);
}

} // namespace

VisualizationRendererPayload::VisualizationRendererPayload(VisualizationSpec specification, TabularDataset dataset,
                                                           const std::stop_token& stopToken)
    : specification_(std::move(specification)), dataset_(std::move(dataset))
{
    specification_.validateOutputMappings(dataset_.columns());
    nlohmann::json payload = nlohmann::json::object();
    payload["spec"] = parseOwnJSON(specification_.canonicalData());
    payload["data"] = parseOwnJSON(dataset_.talvikRowsJSON(stopToken));
    json_ = encodeCanonicalJSON(payload);
}

} // namespace quillbrae
