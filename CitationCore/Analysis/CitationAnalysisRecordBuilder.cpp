/*
 * Turns the workbench's document facts into a citation scope. Each input is checked and copied
 * into a canonical record, the records are sorted by id, and they are written as one canonical
 * JSON array whose text is then hashed. The checks run while copying, so an error leaves no
 * partial scope behind.
 */
#include "Analysis/CitationAnalysisRecordBuilder.h"

#include "Platform/JSONWriter.h"
#include "Platform/SHA256Hasher.h"
#include "Platform/Text.h"

#include <algorithm>

namespace quillbrae {

const char* CitationAnalysisScopeError::what() const noexcept
{
    switch (kind_) {
    case Kind::unacceptedDocument:
        return "CitationAnalysisScopeError.unacceptedDocument";
    case Kind::missingTitle:
        return "CitationAnalysisScopeError.missingTitle";
    }
    // Reached only for a Kind value that is none of the named enumerators.
    return "CitationAnalysisScopeError";
}

CitationAnalysisScope CitationAnalysisRecordBuilder::build(const std::vector<CitationAnalysisInput>& inputs)
{
    using Kind = CitationAnalysisScopeError::Kind;
    CitationAnalysisScope scope;
    scope.records.reserve(inputs.size());
    for (const CitationAnalysisInput& input : inputs) {
        if (!input.isAccepted)
            throw CitationAnalysisScopeError(Kind::unacceptedDocument);
        // Only the title is trimmed, so titles that differ only in surrounding white space give
        // the same record and hash.
        std::string title = trimmedWhitespaceAndNewlines(input.title);
        if (title.empty())
            throw CitationAnalysisScopeError(Kind::missingTitle);
        // The id is written in lower case, so the text order used below does not depend on the
        // case the UUID was written in.
        scope.records.push_back({input.id.lowercaseString(), std::move(title), input.authors, input.year, input.venue,
                                 input.publisher, input.contentType, input.category, input.byteCount, input.identifiers,
                                 input.enrichmentSource, input.catalogVerified, input.duplicateSHA,
                                 input.duplicateGroup});
    }
    // The sort is stable, so records sharing an id keep their input order; only for such
    // duplicates do the bytes depend on the order of the inputs.
    std::stable_sort(
        scope.records.begin(), scope.records.end(),
        [](const CitationAnalysisRecord& lhs, const CitationAnalysisRecord& rhs) { return lhs.id < rhs.id; });

    nlohmann::json array = nlohmann::json::array();
    for (const CitationAnalysisRecord& record : scope.records)
        array.push_back(record.toJSON());
    scope.recordsJSON = encodeCanonicalJSON(array);
    scope.scopeHash = SHA256Hasher::hash(scope.recordsJSON);
    return scope;
}

} // namespace quillbrae
