/*
 * Checks, encodes and decodes a synthesis result. validate() applies its rules in a fixed order:
 * contract version, then scope hash, then section sizes, then each entry's citations against the
 * IDs of the evidence sent. It throws at the first rule that fails. toJSON() writes the keys in
 * declaration order through an ordered JSON object. fromJSON() reads exactly those keys back and
 * checks only the contract version, so encoding and decoding give back an equal value.
 */
#include "Synthesis/EvidenceSynthesisResult.h"

#include "Platform/JSONReader.h"
#include "Platform/Text.h"
#include "Synthesis/EvidenceSynthesisRequest.h"
#include "Synthesis/SynthesisValidationError.h"

#include <algorithm>
#include <array>
#include <set>

namespace quillbrae {
namespace {

using Sections = std::array<const std::vector<EvidenceSynthesisClaim>*, 5>;

// Lists the five sections in the order validate() walks them, so a fault in claims is reported
// before one in methods, findings, gaps or uncertainties.
Sections sections(const EvidenceSynthesisResult& result)
{
    return {&result.claims, &result.methods, &result.findings, &result.gaps, &result.uncertainties};
}

nlohmann::ordered_json claimsJSON(const std::vector<EvidenceSynthesisClaim>& claims)
{
    auto json = nlohmann::ordered_json::array();
    for (const auto& claim : claims)
        json.push_back(claim.toJSON());
    return json;
}

} // namespace

void EvidenceSynthesisResult::validate(std::span<const SynthesisEvidence> evidence,
                                       const std::optional<std::string>& expectedScopeHash) const
{
    if (contractVersion != EvidenceSynthesisRequest::currentContractVersion)
        throw SynthesisValidationError::invalidContract();
    if (expectedScopeHash && *expectedScopeHash != scopeHash)
        throw SynthesisValidationError::scopeMismatch();
    // The size rule runs over every section before any entry is looked at. A section of 101
    // entries therefore throws invalidResult even when an earlier entry is uncited, while exactly
    // 100 entries pass.
    if (std::ranges::any_of(sections(*this),
                            [](const auto* section) { return section->size() > maximumSectionEntries; }))
        throw SynthesisValidationError::invalidResult();
    // Views into the caller's evidence IDs, which stays alive for the whole call; duplicate IDs
    // collapse into one.
    std::set<std::string_view> sentIDs;
    for (const auto& excerpt : evidence)
        sentIDs.insert(excerpt.id);
    for (const auto* section : sections(*this)) {
        for (const auto& entry : *section) {
            // An entry with no IDs, or with text that is only whitespace and newlines, counts as
            // uncited. This is checked before the entry's IDs, so blank text fails as uncited even
            // when it also cites an unknown ID.
            if (entry.evidenceIDs.empty() || trimmedWhitespaceAndNewlines(entry.text).empty())
                throw SynthesisValidationError::uncitedClaim();
            // Citing the same ID twice is allowed. Each cited ID must match a sent ID exactly,
            // letter case included, and the first unknown one is carried in the error.
            for (const auto& cited : entry.evidenceIDs) {
                if (!sentIDs.contains(cited))
                    throw SynthesisValidationError::unknownEvidenceID(cited);
            }
        }
    }
}

nlohmann::ordered_json EvidenceSynthesisResult::toJSON() const
{
    nlohmann::ordered_json json;
    json["contractVersion"] = contractVersion;
    json["claims"] = claimsJSON(claims);
    json["methods"] = claimsJSON(methods);
    json["findings"] = claimsJSON(findings);
    json["gaps"] = claimsJSON(gaps);
    json["uncertainties"] = claimsJSON(uncertainties);
    json["provider"] = provider;
    json["model"] = model;
    json["scopeHash"] = scopeHash;
    return json;
}

EvidenceSynthesisResult EvidenceSynthesisResult::fromJSON(const JSONReader& reader)
{
    // The key set is checked first, so an extra or missing key fails as a JSONReadError before the
    // version is read.
    reader.requireExactKeys({"contractVersion", "claims", "methods", "findings", "gaps", "uncertainties", "provider",
                             "model", "scopeHash"});
    const auto contractVersion = reader.required<std::int64_t>("contractVersion");
    // The version is compared before any section is decoded, so a version-2 document with
    // well-formed sections still fails here.
    if (contractVersion != EvidenceSynthesisRequest::currentContractVersion)
        throw SynthesisValidationError::invalidContract();
    using Claims = std::vector<EvidenceSynthesisClaim>;
    return {
        contractVersion,
        reader.required<Claims>("claims"),
        reader.required<Claims>("methods"),
        reader.required<Claims>("findings"),
        reader.required<Claims>("gaps"),
        reader.required<Claims>("uncertainties"),
        reader.required<std::string>("provider"),
        reader.required<std::string>("model"),
        reader.required<std::string>("scopeHash"),
    };
}

} // namespace quillbrae
