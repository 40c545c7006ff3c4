/*
 * Normalises and validates a synthesis request, encodes it, and decodes it strictly. fromJSON
 * rebuilds the request through the constructor with the standard limits, then compares the result
 * with the decoded fields. Only input that the constructor would leave unchanged is accepted, so
 * every request, whether built or read, has passed the same rules.
 */
#include "Synthesis/EvidenceSynthesisRequest.h"

#include "Platform/JSONReader.h"
#include "Platform/Text.h"
#include "Synthesis/SynthesisValidationError.h"

#include <algorithm>
#include <set>

namespace quillbrae {

EvidenceSynthesisRequest::EvidenceSynthesisRequest(std::string_view question, std::string_view purpose,
                                                   const std::vector<SynthesisEvidence>& evidence,
                                                   std::string scopeHash, SynthesisLimits limits)
    : question_(trimmedWhitespaceAndNewlines(question)), scopeHash_(std::move(scopeHash))
{
    // The question is checked first, so a blank question is reported even when the limits or the
    // evidence are also bad.
    if (question_.empty())
        throw SynthesisValidationError::emptyQuestion();
    if (limits.maximumEvidenceCount < 1 || limits.maximumEvidenceCharacters < 1)
        throw SynthesisValidationError::noEvidence();

    // Example: 25 excerpts with a count limit of 24 gives taken = 24, and the 25th is never looked
    // at.
    const auto taken =
        std::min<std::uint64_t>(evidence.size(), static_cast<std::uint64_t>(limits.maximumEvidenceCount));
    std::int64_t budget = limits.maximumEvidenceCharacters;
    // Excerpts past the budget are dropped unexamined, so an invalid one there is never reported.
    for (std::size_t i = 0; i < taken && budget > 0; ++i) {
        const SynthesisEvidence& excerpt = evidence[i];
        // Validity is checked before the text is cut, so a bad excerpt fails even when its text
        // would be dropped as blank.
        if (excerpt.id.empty() || excerpt.documentID.empty() || excerpt.pageNumber < 1)
            throw SynthesisValidationError::invalidEvidence();
        // The cut is made before trimming, and only the trimmed length is spent. Example: with a
        // budget of 5, "abc   def" cuts to "abc  ", trims to "abc" and spends 3, leaving 2, so the
        // next excerpt "ghijk" keeps "gh".
        std::string text = trimmedWhitespaceAndNewlines(graphemePrefix(excerpt.text, static_cast<std::size_t>(budget)));
        // A text left empty is dropped without spending any budget.
        if (text.empty())
            continue;
        budget -= static_cast<std::int64_t>(graphemeCount(text));
        evidence_.push_back(
            {excerpt.id, excerpt.documentID, excerpt.documentTitle, excerpt.pageNumber, std::move(text)});
    }
    if (evidence_.empty())
        throw SynthesisValidationError::noEvidence();
    // Duplicates are looked for only among the kept excerpts. The set's views point into
    // evidence_, which is not changed after this point.
    std::set<std::string_view> ids;
    for (const auto& excerpt : evidence_) {
        if (!ids.insert(excerpt.id).second)
            throw SynthesisValidationError::duplicateEvidenceID();
    }
    // The purpose is cut to 1,000 characters but not trimmed.
    purpose_ = graphemePrefix(purpose, maximumPurposeCharacters);
}

nlohmann::ordered_json EvidenceSynthesisRequest::toJSON() const
{
    nlohmann::ordered_json json;
    json["contractVersion"] = currentContractVersion;
    json["question"] = question_;
    json["purpose"] = purpose_;
    json["evidence"] = nlohmann::ordered_json::array();
    for (const auto& excerpt : evidence_)
        json["evidence"].push_back(excerpt.toJSON());
    json["scopeHash"] = scopeHash_;
    return json;
}

EvidenceSynthesisRequest EvidenceSynthesisRequest::fromJSON(const JSONReader& reader)
{
    // The key set is checked before the version, so a version 2 document with an extra key reports
    // unknownOrMissingKeys. The version is checked before evidence is read, so a bad evidence
    // value behind version 2 reports invalidContract.
    reader.requireExactKeys({"contractVersion", "question", "purpose", "evidence", "scopeHash"});
    if (reader.required<std::int64_t>("contractVersion") != currentContractVersion)
        throw SynthesisValidationError::invalidContract();
    const auto question = reader.required<std::string>("question");
    const auto purpose = reader.required<std::string>("purpose");
    const auto evidence = reader.required<std::vector<SynthesisEvidence>>("evidence");
    auto scopeHash = reader.required<std::string>("scopeHash");
    EvidenceSynthesisRequest request(
        question, purpose, evidence, std::move(scopeHash),
        {SynthesisLimits::standardEvidenceCount, SynthesisLimits::standardEvidenceCharacters});
    // Any change the constructor made, such as trimming, cutting or dropping, makes the decoded
    // input differ from the rebuilt request and gives invalidEvidence.
    if (request.question_ != question || request.purpose_ != purpose || request.evidence_ != evidence)
        throw SynthesisValidationError::invalidEvidence();
    return request;
}

} // namespace quillbrae
