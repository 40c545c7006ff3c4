#include "Citation/CSLEntry.h"

#include "Citation/CitationEntryKind.h"

#include "Platform/TextDecoding.h"

namespace quillbrae {
namespace {

void writeIfPresent(nlohmann::json& object, const char* key, const std::optional<std::string>& value) {
    if (value) object[key] = replacingInvalidUTF8(*value);
}

} // namespace

CSLEntry::CSLEntry(const Citation& citation) : CSLEntry(citation, citation.citationKey) {}

CSLEntry::CSLEntry(const Citation& citation, std::string id)
    : id(std::move(id)), type(cslType(entryKind(citation))), title(citation.title), author(citation.authors),
      issued(citation.year), containerTitle(citation.containerTitle), publisher(citation.publisher),
      DOI(citation.doi), ISBN(citation.isbn), URL(citation.url), abstract(citation.abstract) {}

nlohmann::json CSLEntry::toJSON() const {
    nlohmann::json object;
    object["id"] = replacingInvalidUTF8(id);
    object["type"] = type;
    writeIfPresent(object, "title", title);
    if (!author.empty()) {
        object["author"] = nlohmann::json::array();
        for (const auto& person : author) object["author"].push_back(nlohmann::json(person.toJSON()));
    }
    if (issued) object["issued"] = {{"date-parts", nlohmann::json::array({nlohmann::json::array({*issued})})}};
    writeIfPresent(object, "container-title", containerTitle);
    writeIfPresent(object, "publisher", publisher);
    writeIfPresent(object, "DOI", DOI);
    writeIfPresent(object, "ISBN", ISBN);
    writeIfPresent(object, "URL", URL);
    writeIfPresent(object, "abstract", abstract);
    return object;
}

} // namespace quillbrae
