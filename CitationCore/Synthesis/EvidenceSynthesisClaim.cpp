/*
 * Builds an evidence synthesis claim's identity string and converts the claim to and from JSON.
 * fromJSON checks the key set before reading either field.
 */
#include "Synthesis/EvidenceSynthesisClaim.h"

#include "Platform/JSONReader.h"

namespace quillbrae {

// Concatenates the text and each cited id in order. Example: text "A" with ids "b" and "c" gives
// "Abc".
std::string EvidenceSynthesisClaim::id() const
{
    std::string identity = text;
    for (const auto& evidenceID : evidenceIDs)
        identity += evidenceID;
    return identity;
}

nlohmann::ordered_json EvidenceSynthesisClaim::toJSON() const
{
    nlohmann::ordered_json json;
    json["text"] = text;
    json["evidenceIDs"] = evidenceIDs;
    return json;
}

EvidenceSynthesisClaim EvidenceSynthesisClaim::fromJSON(const JSONReader& reader)
{
    // Any key other than text and evidenceIDs, or either one missing, is refused before the values
    // are read.
    reader.requireExactKeys({"text", "evidenceIDs"});
    return {reader.required<std::string>("text"), reader.required<std::vector<std::string>>("evidenceIDs")};
}

} // namespace quillbrae
