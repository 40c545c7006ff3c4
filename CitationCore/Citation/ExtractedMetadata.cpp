/*
 * Chooses among, merges, reads, compares and writes the claims one extraction made; values and
 * best scan the whole evidence list on each call.
 */
#include "Citation/ExtractedMetadata.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/Text.h"

namespace quillbrae {

std::vector<std::string> ExtractedMetadata::values(CitationField field) const
{
    std::vector<std::string> result;
    for (const auto& item : evidence) {
        if (item.field() == field)
            result.push_back(item.value());
    }
    return result;
}

std::optional<std::string> ExtractedMetadata::best(CitationField field) const
{
    // Points into evidence and moves only on a strictly higher confidence, so the earliest of
    // equal claims stays. Empty values are passed over first: claims ("", 1.0) then ("Weak", 0.1)
    // give "Weak".
    const ExtractionEvidence* choice = nullptr;
    for (const auto& item : evidence) {
        if (item.field() != field || item.value().empty())
            continue;
        if (choice == nullptr || item.confidence() > choice->confidence())
            choice = &item;
    }
    if (choice == nullptr)
        return std::nullopt;
    return choice->value();
}

ExtractedMetadata ExtractedMetadata::merging(const ExtractedMetadata& other) const
{
    // Both inputs are left unchanged; the other's full text is taken even when it is itself absent
    // or empty.
    ExtractedMetadata result{.evidence = evidence, .fullText = fullText};
    result.evidence.insert(result.evidence.end(), other.evidence.begin(), other.evidence.end());
    if (!fullText || fullText->empty())
        result.fullText = other.fullText;
    return result;
}

ExtractedMetadata ExtractedMetadata::fromJSON(const JSONReader& reader)
{
    return {.evidence = reader.required<std::vector<ExtractionEvidence>>("evidence"),
            .fullText = reader.optional<std::string>("fullText")};
}

bool operator==(const ExtractedMetadata& lhs, const ExtractedMetadata& rhs)
{
    // Evidence is compared claim by claim in order; the full texts must both be absent, or both
    // present and canonically equivalent.
    return lhs.evidence == rhs.evidence && bothAbsentOrCanonicallyEquivalent(lhs.fullText, rhs.fullText);
}

void to_json(nlohmann::ordered_json& json, const ExtractedMetadata& metadata)
{
    json = nlohmann::ordered_json::object();
    json["evidence"] = metadata.evidence;
    setIfPresent(json, "fullText", metadata.fullText);
}

} // namespace quillbrae
