/*
 * Converts a request between its struct and JSON text; decode parses a blob and hands the document
 * to fromJSON.
 */
#include "Service/LocalAnalysisXPCRequest.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

namespace quillbrae {

LocalAnalysisXPCRequest LocalAnalysisXPCRequest::fromJSON(const JSONReader& reader)
{
    // Keys are read left to right in this list, so the first missing or mistyped key decides the
    // error. Operation and contractVersion are taken as they are and not checked against known
    // values here.
    return {.contractVersion = reader.required<std::int64_t>("contractVersion"),
            .id = reader.required<std::string>("id"),
            .operation = reader.required<std::string>("operation"),
            .inputs = reader.required<std::vector<LocalAnalysisXPCInput>>("inputs")};
}

LocalAnalysisXPCRequest LocalAnalysisXPCRequest::decode(std::string_view blob)
{
    const auto document = parseJSON(blob);
    return fromJSON(JSONReader(document));
}

std::string LocalAnalysisXPCRequest::encoded() const
{
    return encodeJSON(*this);
}

void to_json(nlohmann::ordered_json& json, const LocalAnalysisXPCRequest& request)
{
    json = {{"contractVersion", request.contractVersion},
            {"id", request.id},
            {"operation", request.operation},
            {"inputs", request.inputs}};
}

} // namespace quillbrae
