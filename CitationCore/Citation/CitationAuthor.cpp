#include "Citation/CitationAuthor.h"

#include "Citation/EquivalentOptionalText.h"
#include "Citation/TemporaryJSON.h"

#include "Platform/TextDecoding.h"

namespace quillbrae {

CitationAuthor::CitationAuthor(std::string family, std::optional<std::string> given)
    : family(std::move(family)), given(std::move(given)) {}

bool operator==(const CitationAuthor& lhs, const CitationAuthor& rhs) {
    return canonicallyEquivalent(lhs.family, rhs.family) && equivalentOptionalText(lhs.given, rhs.given);
}

nlohmann::ordered_json CitationAuthor::toJSON() const {
    nlohmann::ordered_json object;
    object["family"] = replacingInvalidUTF8(family);
    if (given) object["given"] = replacingInvalidUTF8(*given);
    return object;
}

CitationAuthor CitationAuthor::fromJSON(const nlohmann::json& object) {
    return {tmpjson::requiredString(object, "family"), tmpjson::optionalString(object, "given")};
}

} // namespace quillbrae
