#pragma once

#include <exception>
#include <optional>
#include <string>

namespace quillbrae {

// Why an evidence synthesis request could not be made or decoded, or why a result does not hold
// against the evidence that was sent. It carries no message; the app words it.
class SynthesisValidationError final : public std::exception {
public:
    enum class Kind {
        invalidContract, // a contract version other than 1
        emptyQuestion, // the question is empty after trimming
        noEvidence, // a limit below 1, or no excerpt left after normalisation
        duplicateEvidenceID, // two kept excerpts share an id
        invalidEvidence, // an excerpt without id, document id or page, or a decoded request not in normalised form
        uncitedClaim, // a result entry with an empty text or no cited excerpt
        scopeMismatch, // the result's scope hash is not the expected one
        invalidResult, // a result section with more than 100 entries
        unknownEvidenceID, // a result entry cites an excerpt that was not sent
    };

    static SynthesisValidationError invalidContract() { return SynthesisValidationError(Kind::invalidContract); }
    static SynthesisValidationError emptyQuestion() { return SynthesisValidationError(Kind::emptyQuestion); }
    static SynthesisValidationError noEvidence() { return SynthesisValidationError(Kind::noEvidence); }
    static SynthesisValidationError duplicateEvidenceID()
    {
        return SynthesisValidationError(Kind::duplicateEvidenceID);
    }
    static SynthesisValidationError invalidEvidence() { return SynthesisValidationError(Kind::invalidEvidence); }
    static SynthesisValidationError uncitedClaim() { return SynthesisValidationError(Kind::uncitedClaim); }
    static SynthesisValidationError scopeMismatch() { return SynthesisValidationError(Kind::scopeMismatch); }
    static SynthesisValidationError invalidResult() { return SynthesisValidationError(Kind::invalidResult); }
    static SynthesisValidationError unknownEvidenceID(std::string evidenceID);

    Kind kind() const noexcept { return kind_; }
    // The cited id of an unknownEvidenceID error; absent for the other kinds.
    const std::optional<std::string>& evidenceID() const noexcept { return evidenceID_; }
    const char* what() const noexcept override;

    friend bool operator==(const SynthesisValidationError& lhs, const SynthesisValidationError& rhs) noexcept
    {
        return lhs.kind_ == rhs.kind_ && lhs.evidenceID_ == rhs.evidenceID_;
    }

private:
    explicit SynthesisValidationError(Kind kind) : kind_(kind) { }

    Kind kind_;
    std::optional<std::string> evidenceID_;
};

} // namespace quillbrae
