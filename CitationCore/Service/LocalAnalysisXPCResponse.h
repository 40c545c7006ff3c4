#pragma once

#include "Service/LocalAnalysisErrorCode.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

class JSONReader;

// The reply to one execute call. Every reply the service builds holds exactly one of the two:
// the contract or the error code. The error code stays text so that a reader can tell an unknown
// code from a missing one.
struct LocalAnalysisXPCResponse {
    // The UTF-8 canonical JSON of a Talvik contract; Base64 on the wire.
    std::optional<std::string> result;
    std::optional<std::string> errorCode;

    static LocalAnalysisXPCResponse success(std::string contractJSON);
    static LocalAnalysisXPCResponse failure(LocalAnalysisErrorCode code);

    // Both keys are optional; "result" must be standard Base64.
    static LocalAnalysisXPCResponse fromJSON(const JSONReader& reader);

    // Throws JSONReadError when the blob is not this record.
    static LocalAnalysisXPCResponse decode(std::string_view blob);
    // Absent keys are left out.
    std::string encoded() const;

    friend bool operator==(const LocalAnalysisXPCResponse&, const LocalAnalysisXPCResponse&) = default;
};

void to_json(nlohmann::ordered_json& json, const LocalAnalysisXPCResponse& response);

} // namespace quillbrae
