/*
 * Converts one evidence excerpt to and from JSON, reading strictly and rejecting excerpts that
 * could not be cited or located.
 */
#include "Synthesis/SynthesisEvidence.h"

#include "Platform/JSONReader.h"
#include "Platform/Text.h"
#include "Synthesis/SynthesisValidationError.h"

namespace quillbrae {

nlohmann::ordered_json SynthesisEvidence::toJSON() const
{
    // ordered_json keeps insertion order, so the fields always serialise in this order.
    nlohmann::ordered_json json;
    json["id"] = id;
    json["documentID"] = documentID;
    json["documentTitle"] = documentTitle;
    json["pageNumber"] = pageNumber;
    json["text"] = text;
    return json;
}

SynthesisEvidence SynthesisEvidence::fromJSON(const JSONReader& reader)
{
    reader.requireExactKeys({"id", "documentID", "documentTitle", "pageNumber", "text"});
    SynthesisEvidence evidence{
        reader.required<std::string>("id"),
        reader.required<std::string>("documentID"),
        reader.required<std::string>("documentTitle"),
        reader.required<std::int64_t>("pageNumber"),
        reader.required<std::string>("text"),
    };
    // The title may be empty, and the text is tested trimmed but kept as read.
    if (evidence.id.empty() || evidence.documentID.empty() || evidence.pageNumber < 1
        || trimmedWhitespaceAndNewlines(evidence.text).empty())
        throw SynthesisValidationError::invalidEvidence();
    return evidence;
}

} // namespace quillbrae
