#pragma once

#include "Service/LocalAnalysisXPCInput.h"

#include "Analysis/LocalDatasetAnalyzer.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

class JSONReader;

// One analysis request to the local-analysis service, sent as the JSON blob of an execute call.
// The record only carries the request; the service decides whether it may run
// (LocalAnalysisExecutor::validateRequest) against the limits below.
struct LocalAnalysisXPCRequest {
    // Longer blobs are refused before they are decoded. Base64 of the largest allowed inputs
    // (about 33,333,336 characters) still fits.
    static constexpr std::size_t maximumBlobBytes = 34'000'000;
    // Per input and for all inputs together.
    static constexpr std::size_t maximumInputBytes = LocalDatasetAnalyzer::maximumInputBytes;
    // Counted in user-perceived characters.
    static constexpr std::size_t maximumLabelCharacters = 512;
    static constexpr std::int64_t currentContractVersion = 1;

    std::int64_t contractVersion = currentContractVersion;
    // Kept exactly as received: ids that differ only in letter case name different requests.
    std::string id;
    std::string operation;
    std::vector<LocalAnalysisXPCInput> inputs;

    // All four keys are required, other keys are ignored.
    static LocalAnalysisXPCRequest fromJSON(const JSONReader& reader);

    // Reads a blob. Throws JSONReadError when it is not JSON, not an object or not this record.
    static LocalAnalysisXPCRequest decode(std::string_view blob);
    std::string encoded() const;

    friend bool operator==(const LocalAnalysisXPCRequest&, const LocalAnalysisXPCRequest&) = default;
};

void to_json(nlohmann::ordered_json& json, const LocalAnalysisXPCRequest& request);

} // namespace quillbrae
