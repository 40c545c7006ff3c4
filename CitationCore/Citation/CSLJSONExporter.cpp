/*
 * Writes a list of citations as one CSL-JSON array. All keys are first turned into export keys
 * together. Each citation then becomes a CSLEntry under the key at its own index.
 */
#include "Citation/CSLJSONExporter.h"

#include "Citation/CSLEntry.h"
#include "Citation/ExportCitationKeys.h"

#include "Platform/JSONWriter.h"

namespace quillbrae {

std::string CSLJSONExporter::string(const std::vector<Citation>& citations)
{
    std::vector<std::string> keys;
    keys.reserve(citations.size());
    for (const auto& citation : citations)
        keys.push_back(citation.citationKey);
    // Two citations both keyed smith2020 come back as smith2020 and smith2020a. The result is read
    // by index, so it has to keep the input's length and order.
    keys = exportCitationKeys(keys);

    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < citations.size(); ++i)
        entries.push_back(CSLEntry(citations[i], keys[i]).toJSON());
    return encodePrettyCanonicalJSON(entries);
}

std::vector<std::uint8_t> CSLJSONExporter::data(const std::vector<Citation>& citations)
{
    const std::string text = string(citations);
    return {text.begin(), text.end()};
}

} // namespace quillbrae
