#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <string_view>

namespace quillbrae {

// Why the local-analysis service answered a request without a contract: the "errorCode" of a
// LocalAnalysisXPCResponse.
enum class LocalAnalysisErrorCode {
    invalidRequest, // too long, undecodable, or breaking a request rule
    duplicateRequest, // a request with the same id is still registered on the connection
    cancelled, // cancelled by id, by the end of the connection, or by its own work
    timeout, // no result within the operation's time limit
    resultTooLarge, // the encoded contract is longer than the result limit
    analysisFailed, // the analyzer failed, or the contract could not be encoded
};

template <>
struct RawValues<LocalAnalysisErrorCode> {
    static constexpr std::array<std::string_view, 6> names{"invalidRequest", "duplicateRequest", "cancelled",
                                                           "timeout",        "resultTooLarge",   "analysisFailed"};
};

} // namespace quillbrae
