/*
 * Converts one request input between its struct and JSON, carrying the data bytes as Base64.
 */
#include "Service/LocalAnalysisXPCInput.h"

#include "Platform/Base64.h"
#include "Platform/JSONReader.h"

namespace quillbrae {

LocalAnalysisXPCInput LocalAnalysisXPCInput::fromJSON(const JSONReader& reader)
{
    // Data is read and decoded before label, so bad Base64 is reported even when label is also
    // missing.
    auto data = base64Decoded(reader.required<std::string>("data"));
    if (!data)
        throw JSONReadError(JSONReadError::Kind::invalidValue, reader.keyPath("data"));
    return {.data = std::move(*data), .label = reader.required<std::string>("label")};
}

void to_json(nlohmann::ordered_json& json, const LocalAnalysisXPCInput& input)
{
    json = {{"data", base64Encoded(input.data)}, {"label", input.label}};
}

} // namespace quillbrae
