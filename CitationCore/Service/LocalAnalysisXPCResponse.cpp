/*
 * Builds, reads and writes execute replies. success and failure each set exactly one of the two
 * fields, and to_json writes only the fields that are present.
 */
#include "Service/LocalAnalysisXPCResponse.h"

#include "Platform/Base64.h"
#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

namespace quillbrae {

LocalAnalysisXPCResponse LocalAnalysisXPCResponse::success(std::string contractJSON)
{
    return {.result = std::move(contractJSON), .errorCode = std::nullopt};
}

LocalAnalysisXPCResponse LocalAnalysisXPCResponse::failure(LocalAnalysisErrorCode code)
{
    return {.result = std::nullopt, .errorCode = std::string(rawValue(code))};
}

LocalAnalysisXPCResponse LocalAnalysisXPCResponse::fromJSON(const JSONReader& reader)
{
    // errorCode is kept as text, so a code that has no enum value in this build still reads.
    LocalAnalysisXPCResponse response{.result = std::nullopt, .errorCode = reader.optional<std::string>("errorCode")};
    if (const auto text = reader.optional<std::string>("result")) {
        // A result that is present but not valid Base64 fails the read instead of becoming absent.
        response.result = base64Decoded(*text);
        if (!response.result)
            throw JSONReadError(JSONReadError::Kind::invalidValue, reader.keyPath("result"));
    }
    return response;
}

LocalAnalysisXPCResponse LocalAnalysisXPCResponse::decode(std::string_view blob)
{
    const auto document = parseJSON(blob);
    return fromJSON(JSONReader(document));
}

std::string LocalAnalysisXPCResponse::encoded() const
{
    return encodeJSON(*this);
}

void to_json(nlohmann::ordered_json& json, const LocalAnalysisXPCResponse& response)
{
    // Starting from an empty object makes a reply with neither field encode as {} instead of null.
    json = nlohmann::ordered_json::object();
    if (response.result)
        json["result"] = base64Encoded(*response.result);
    setIfPresent(json, "errorCode", response.errorCode);
}

} // namespace quillbrae
