#pragma once

#include "Synthesis/EvidenceSynthesisClaim.h"
#include "Synthesis/SynthesisEvidence.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// What a model returns for a synthesis request: five sections of statements, each citing excerpts
// of the request. Made without checks; validate() holds it against the evidence that was sent.
struct EvidenceSynthesisResult {
    static constexpr std::size_t maximumSectionEntries = 100;

    std::int64_t contractVersion;
    std::vector<EvidenceSynthesisClaim> claims;
    std::vector<EvidenceSynthesisClaim> methods;
    std::vector<EvidenceSynthesisClaim> findings;
    std::vector<EvidenceSynthesisClaim> gaps;
    std::vector<EvidenceSynthesisClaim> uncertainties;
    std::string provider;
    std::string model;
    std::string scopeHash;

    // Throws the first failing rule as SynthesisValidationError: invalidContract, scopeMismatch
    // (only when an expected hash is given), invalidResult (a section over 100 entries), then per
    // entry in section order uncitedClaim or unknownEvidenceID. Provider and model are not checked.
    void validate(std::span<const SynthesisEvidence> evidence,
                  const std::optional<std::string>& expectedScopeHash) const;

    nlohmann::ordered_json toJSON() const;
    // Strict: the key sets must be exact (JSONReadError unknownOrMissingKeys) and the contract
    // version 1 (SynthesisValidationError invalidContract); nothing else is checked.
    static EvidenceSynthesisResult fromJSON(const JSONReader& reader);

    friend bool operator==(const EvidenceSynthesisResult&, const EvidenceSynthesisResult&) = default;
};

} // namespace quillbrae
