#pragma once

#include "Analysis/CitationAnalysisInput.h"
#include "Analysis/CitationAnalysisRecord.h"

#include <exception>
#include <string>
#include <vector>

namespace quillbrae {

// The canonical records of a citation scope, their JSON bytes and the SHA-256 of those bytes.
// The same documents with the same facts give the same bytes and hash in any input order.
struct CitationAnalysisScope {
    std::vector<CitationAnalysisRecord> records; // ascending by id
    std::string recordsJSON; // canonical JSON array of the records
    std::string scopeHash; // 64 lower-case hexadecimal digits

    friend bool operator==(const CitationAnalysisScope&, const CitationAnalysisScope&) = default;
};

// Why a scope could not be built. It carries no text.
class CitationAnalysisScopeError final : public std::exception {
public:
    enum class Kind { unacceptedDocument, missingTitle };

    explicit CitationAnalysisScopeError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

    friend bool operator==(const CitationAnalysisScopeError& lhs, const CitationAnalysisScopeError& rhs) noexcept
    {
        return lhs.kind_ == rhs.kind_;
    }

private:
    Kind kind_;
};

class CitationAnalysisRecordBuilder {
public:
    CitationAnalysisRecordBuilder() = delete;

    // Every input must be accepted and have a title that is not blank; the first input in the
    // given order that is not throws CitationAnalysisScopeError (acceptance is checked first).
    // Titles are trimmed; every other text is kept byte for byte.
    static CitationAnalysisScope build(const std::vector<CitationAnalysisInput>& inputs);
};

} // namespace quillbrae
