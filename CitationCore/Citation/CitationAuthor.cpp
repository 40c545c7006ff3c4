/*
 * Holds one author's name, compares names under canonical equivalence, and converts them to and
 * from JSON with "family" required and "given" optional.
 */
#include "Citation/CitationAuthor.h"

#include "Citation/EquivalentOptionalText.h"
#include "Citation/JSONText.h"
#include "Platform/JSONReader.h"

namespace quillbrae {

CitationAuthor::CitationAuthor(std::string family, std::optional<std::string> given)
    : family(std::move(family)), given(std::move(given))
{
}

bool operator==(const CitationAuthor& lhs, const CitationAuthor& rhs)
{
    return canonicallyEquivalent(lhs.family, rhs.family) && equivalentOptionalText(lhs.given, rhs.given);
}

nlohmann::ordered_json CitationAuthor::toJSON() const
{
    nlohmann::ordered_json object;
    setText(object, "family", family);
    setTextIfPresent(object, "given", given);
    return object;
}

CitationAuthor CitationAuthor::fromJSON(const JSONReader& reader)
{
    // The braces build the result through the constructor, so a missing or null given stays absent
    // rather than becoming an empty string.
    return {reader.required<std::string>("family"), reader.optional<std::string>("given")};
}

} // namespace quillbrae
