#pragma once

#include "Synthesis/SynthesisEvidence.h"
#include "Synthesis/SynthesisLimits.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// What a language model is asked to synthesise: a question and bounded, identified page excerpts.
// Every request is one the normalising constructor could have made, so a stored, shown or received
// request is always bounded and clean.
class EvidenceSynthesisRequest {
public:
    static constexpr std::int64_t currentContractVersion = 1;
    static constexpr std::size_t maximumPurposeCharacters = 1'000;

    // Trims the question, takes the first maximumEvidenceCount excerpts, cuts and trims their texts
    // within one budget of maximumEvidenceCharacters (dropping excerpts left empty and all that come
    // after the budget is spent) and cuts the purpose to 1,000 characters. Throws
    // SynthesisValidationError: emptyQuestion, noEvidence (a limit below 1 or nothing kept),
    // invalidEvidence (an examined excerpt without id, document id or page) or duplicateEvidenceID.
    EvidenceSynthesisRequest(std::string_view question, std::string_view purpose,
                             const std::vector<SynthesisEvidence>& evidence, std::string scopeHash,
                             SynthesisLimits limits);

    std::int64_t contractVersion() const { return currentContractVersion; }
    const std::string& question() const { return question_; }
    const std::string& purpose() const { return purpose_; }
    const std::vector<SynthesisEvidence>& evidence() const { return evidence_; }
    // Names the evidence scope the caller chose; carried unchanged.
    const std::string& scopeHash() const { return scopeHash_; }

    nlohmann::ordered_json toJSON() const;
    // Strict: the key sets must be exact (JSONReadError unknownOrMissingKeys), the contract version 1
    // (invalidContract), and the request already in the form the constructor gives with the standard
    // limits (its errors, or invalidEvidence when the constructor would change anything).
    static EvidenceSynthesisRequest fromJSON(const JSONReader& reader);

    friend bool operator==(const EvidenceSynthesisRequest&, const EvidenceSynthesisRequest&) = default;

private:
    std::string question_;
    std::string purpose_;
    std::vector<SynthesisEvidence> evidence_;
    std::string scopeHash_;
};

} // namespace quillbrae
