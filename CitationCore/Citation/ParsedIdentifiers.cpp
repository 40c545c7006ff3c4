/*
 * Reads, compares and writes the five identifiers as one flat JSON object. fromJSON and to_json
 * use the same key names, so a value written and read back compares equal. Equality goes field by
 * field through bothAbsentOrCanonicallyEquivalent rather than exact string comparison. The writer
 * leaves absent identifiers out, and the reader treats every key as optional.
 */
#include "Citation/ParsedIdentifiers.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/Text.h"

namespace quillbrae {

// Each key is read as an optional string; a key that is missing gives an empty field.
ParsedIdentifiers ParsedIdentifiers::fromJSON(const JSONReader& reader)
{
    return {.doi = reader.optional<std::string>("doi"),
            .arxiv = reader.optional<std::string>("arxiv"),
            .pmid = reader.optional<std::string>("pmid"),
            .isbn = reader.optional<std::string>("isbn"),
            .orcid = reader.optional<std::string>("orcid")};
}

// All five fields must agree; one field that differs makes the whole value unequal.
bool operator==(const ParsedIdentifiers& lhs, const ParsedIdentifiers& rhs)
{
    return bothAbsentOrCanonicallyEquivalent(lhs.doi, rhs.doi)
        && bothAbsentOrCanonicallyEquivalent(lhs.arxiv, rhs.arxiv)
        && bothAbsentOrCanonicallyEquivalent(lhs.pmid, rhs.pmid)
        && bothAbsentOrCanonicallyEquivalent(lhs.isbn, rhs.isbn)
        && bothAbsentOrCanonicallyEquivalent(lhs.orcid, rhs.orcid);
}

void to_json(nlohmann::ordered_json& json, const ParsedIdentifiers& identifiers)
{
    // Starting from an empty object makes a value with no identifiers encode as "{}" rather than
    // null.
    json = nlohmann::ordered_json::object();
    // ordered_json keeps insertion order, so keys always come out as doi, arxiv, pmid, isbn,
    // orcid, which the tests compare as exact strings.
    setIfPresent(json, "doi", identifiers.doi);
    setIfPresent(json, "arxiv", identifiers.arxiv);
    setIfPresent(json, "pmid", identifiers.pmid);
    setIfPresent(json, "isbn", identifiers.isbn);
    setIfPresent(json, "orcid", identifiers.orcid);
}

} // namespace quillbrae
