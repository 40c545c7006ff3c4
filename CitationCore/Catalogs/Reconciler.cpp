/*
 * Implements the matching rules and the field merge that both reconcile overloads share. The plain
 * overload tests each candidate with matchesByDOIOrTitle. The sourced overload sends candidates
 * without an identifier match down that same path, and judges identifier-matched ones by title
 * similarity, falling back to first author and year. Either way the first match is merged and
 * marked as needing no review, while no match returns the extracted citation flagged for review.
 */
#include "Catalogs/Reconciler.h"

#include "Catalogs/TextSimilarity.h"
#include "Platform/Text.h"

#include <set>
#include <string>

namespace quillbrae::Reconciler {
namespace {

bool titlesAlike(const std::string& lhs, const std::string& rhs)
{
    return TextSimilarity::titleSimilarity(lhs, rhs) >= minimumTitleSimilarity;
}

// Rules for a candidate that was not fetched by the document's own identifier.
bool matchesByDOIOrTitle(const Citation& extracted, const Citation& candidate)
{
    // When both DOIs exist they alone decide, even against identical titles and authors; a DOI on
    // one side only falls through to the title rule.
    if (extracted.doi && candidate.doi)
        return canonicallyEquivalent(lowercased(*extracted.doi), lowercased(*candidate.doi));
    if (!extracted.title || !candidate.title || !titlesAlike(*extracted.title, *candidate.title))
        return false;
    // Alike titles need corroboration: a shared folded family name, or equal years present on both
    // sides.
    return authorsOverlap(extracted.authors, candidate.authors)
        || (extracted.year && candidate.year && *extracted.year == *candidate.year);
}

// A family name with case, diacritics, spaces and punctuation ignored.
std::string familyKey(const CitationAuthor& author)
{
    // Folding and then keeping only letters and numbers makes "O'Brien" and "obrien" one key; a
    // name of only punctuation gives an empty key.
    return keepingCodePoints(foldedCaseAndDiacritics(author.family), isLetterOrNumber);
}

std::set<std::string> familyKeys(const std::vector<CitationAuthor>& authors)
{
    std::set<std::string> keys;
    for (const auto& author : authors) {
        std::string key = familyKey(author);
        // Empty keys are dropped so that two punctuation-only names never count as a shared
        // author.
        if (!key.empty())
            keys.insert(std::move(key));
    }
    return keys;
}

bool hasWords(const std::optional<std::string>& title)
{
    return title && !TextSimilarity::normalize(*title).empty();
}

bool firstAuthorAndYearAgree(const Citation& extracted, const Citation& record)
{
    if (extracted.authors.empty() || record.authors.empty() || !extracted.year || !record.year)
        return false;
    const std::string key = familyKey(extracted.authors.front());
    // Only the first authors are compared, and an empty key never agrees, so the document's author
    // appearing later in the record is not enough.
    return !key.empty() && key == familyKey(record.authors.front()) && *extracted.year == *record.year;
}

bool matches(const Citation& extracted, const CatalogCandidate& candidate)
{
    const Citation& record = candidate.citation;
    if (!candidate.identifierMatched)
        return matchesByDOIOrTitle(extracted, record);
    // An identifier-matched record is accepted unless both titles have words and fall below the
    // threshold.
    if (!hasWords(extracted.title) || !hasWords(record.title) || titlesAlike(*extracted.title, *record.title))
        return true;
    return firstAuthorAndYearAgree(extracted, record);
}

ReconciledCitation unmatched(const Citation& extracted)
{
    return {.citation = extracted, .matchedSource = false, .needsReview = true, .source = std::nullopt};
}

ReconciledCitation matched(const Citation& extracted, const Citation& candidate, std::optional<std::string> source)
{
    return {.citation = merged(extracted, candidate),
            .matchedSource = true,
            .needsReview = false,
            .source = std::move(source)};
}

template <typename T>
const T& preferred(const T& candidateValue, const T& extractedValue)
{
    // An optional counts as present even when it holds an empty string, so a candidate's ""
    // replaces the extracted value.
    return candidateValue ? candidateValue : extractedValue;
}

} // namespace

ReconciledCitation reconcile(const Citation& extracted, const std::vector<Citation>& candidates)
{
    // The first match returns at once, so later candidates are never examined.
    for (const auto& candidate : candidates) {
        if (matchesByDOIOrTitle(extracted, candidate))
            return matched(extracted, candidate, std::nullopt);
    }
    return unmatched(extracted);
}

ReconciledCitation reconcile(const Citation& extracted, const std::vector<CatalogCandidate>& sourcedCandidates)
{
    for (const auto& candidate : sourcedCandidates) {
        if (matches(extracted, candidate))
            return matched(extracted, candidate.citation, candidate.source);
    }
    return unmatched(extracted);
}

bool authorsOverlap(const std::vector<CitationAuthor>& lhs, const std::vector<CitationAuthor>& rhs)
{
    const auto lhsKeys = familyKeys(lhs);
    // Comparing sets of folded keys makes the test symmetric and ignores duplicate names.
    for (const auto& key : familyKeys(rhs)) {
        if (lhsKeys.contains(key))
            return true;
    }
    return false;
}

Citation merged(const Citation& extracted, const Citation& candidate)
{
    // Only the exact type "document" defers to the extracted type, so "Document" is kept; authors
    // are taken as a whole list, never mixed.
    return Citation(
        candidate.type == "document" ? extracted.type : candidate.type, preferred(candidate.title, extracted.title),
        candidate.authors.empty() ? extracted.authors : candidate.authors, preferred(candidate.year, extracted.year),
        preferred(candidate.doi, extracted.doi), preferred(candidate.containerTitle, extracted.containerTitle),
        preferred(candidate.publisher, extracted.publisher), preferred(candidate.isbn, extracted.isbn),
        preferred(candidate.url, extracted.url), preferred(candidate.abstract, extracted.abstract));
}

} // namespace quillbrae::Reconciler
