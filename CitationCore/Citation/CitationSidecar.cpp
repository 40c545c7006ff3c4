/*
 * Converts the citation to one CSL entry, encodes it with the pretty canonical JSON writer and
 * copies the resulting text into a byte vector.
 */
#include "Citation/CitationSidecar.h"

#include "Citation/CSLEntry.h"

#include "Platform/JSONWriter.h"

namespace quillbrae {

std::vector<std::uint8_t> CitationSidecar::data(const Citation& citation)
{
    const std::string text = encodePrettyCanonicalJSON(CSLEntry(citation).toJSON());
    return {text.begin(), text.end()};
}

} // namespace quillbrae
