/*
 * Reads and writes page texts and the artifact that holds them, and compares texts up to canonical
 * equivalence. It also cuts evidence previews out of a page by grapheme offsets. evidencePreview
 * checks the budget, the page and the span in turn, and returns nothing at the first check that
 * fails.
 */
#include "Synthesis/DocumentTextArtifact.h"

#include "Platform/JSONReader.h"
#include "Platform/Text.h"

#include <algorithm>

namespace quillbrae {

DocumentPageText DocumentPageText::fromJSON(const JSONReader& reader)
{
    return {.pageNumber = reader.required<std::int64_t>("pageNumber"), .text = reader.required<std::string>("text")};
}

bool operator==(const DocumentPageText& lhs, const DocumentPageText& rhs)
{
    // Canonical equivalence makes a precomposed and a decomposed accented letter compare equal.
    return lhs.pageNumber == rhs.pageNumber && canonicallyEquivalent(lhs.text, rhs.text);
}

void to_json(nlohmann::ordered_json& json, const DocumentPageText& page)
{
    json = nlohmann::ordered_json::object();
    // Keys are set one by one on an ordered object so that the output keeps this order.
    json["pageNumber"] = page.pageNumber;
    json["text"] = page.text;
}

bool operator==(const EvidencePreview& lhs, const EvidencePreview& rhs)
{
    return lhs.pageNumber == rhs.pageNumber && canonicallyEquivalent(lhs.text, rhs.text);
}

std::optional<EvidencePreview> DocumentTextArtifact::evidencePreview(const PageTextSpan& span,
                                                                     std::int64_t maximumCharacters) const
{
    if (maximumCharacters < 0)
        return std::nullopt;
    // Only the first page of a number counts, even when a later one would fit the span.
    const auto page = std::ranges::find(pages, span.pageNumber, &DocumentPageText::pageNumber);
    if (page == pages.end())
        return std::nullopt;
    if (span.startOffset < 0 || span.endOffset < span.startOffset)
        return std::nullopt;
    const std::string_view text = page->text;
    // Offsets count user-perceived characters, so the end is checked against the grapheme count
    // and not the byte size.
    if (static_cast<std::uint64_t>(span.endOffset) > graphemeCount(text))
        return std::nullopt;

    const auto length = std::min(span.endOffset - span.startOffset, maximumCharacters);
    // Worked: page "abcdef", span 1..4 and budget 2 give length min(3, 2) = 2, tail "bcdef" and
    // text "bc". A budget of 0 gives an empty preview, not an absent one. graphemeOffset turns a
    // character count into a position for substr, first for the start and then for the length
    // within the tail.
    const std::string_view tail = text.substr(graphemeOffset(text, static_cast<std::size_t>(span.startOffset)));
    return EvidencePreview{.pageNumber = span.pageNumber,
                           .text = std::string{tail.substr(0, graphemeOffset(tail, static_cast<std::size_t>(length)))}};
}

DocumentTextArtifact DocumentTextArtifact::fromJSON(const JSONReader& reader)
{
    return {.sourceHash = reader.required<std::string>("sourceHash"),
            .extractorHash = reader.required<std::string>("extractorHash"),
            .extractionVersion = reader.required<std::string>("extractionVersion"),
            .extractionMethod = requiredRawValue<DocumentTextExtractionMethod>(reader, "extractionMethod"),
            .pages = reader.required<std::vector<DocumentPageText>>("pages"),
            .sections = reader.required<std::vector<DocumentSectionSpan>>("sections"),
            .evidence = reader.required<std::vector<DocumentEvidenceSpan>>("evidence")};
}

bool operator==(const DocumentTextArtifact& lhs, const DocumentTextArtifact& rhs)
{
    // Hashes and version compare by canonical equivalence as well, while the method compares as an
    // enum value.
    return canonicallyEquivalent(lhs.sourceHash, rhs.sourceHash)
        && canonicallyEquivalent(lhs.extractorHash, rhs.extractorHash)
        && canonicallyEquivalent(lhs.extractionVersion, rhs.extractionVersion)
        && lhs.extractionMethod == rhs.extractionMethod && lhs.pages == rhs.pages && lhs.sections == rhs.sections
        && lhs.evidence == rhs.evidence;
}

void to_json(nlohmann::ordered_json& json, const DocumentTextArtifact& artifact)
{
    json = nlohmann::ordered_json::object();
    json["sourceHash"] = artifact.sourceHash;
    json["extractorHash"] = artifact.extractorHash;
    json["extractionVersion"] = artifact.extractionVersion;
    // The method is written as its raw name, the same text requiredRawValue accepts on reading.
    json["extractionMethod"] = rawValue(artifact.extractionMethod);
    json["pages"] = artifact.pages;
    json["sections"] = artifact.sections;
    json["evidence"] = artifact.evidence;
}

} // namespace quillbrae
