/*
 * Builds the CSL-JSON item for one citation. The constructors copy the citation's fields under CSL
 * names and take the CSL type from the citation's entry kind. toJSON then writes the fields,
 * leaving out absent ones.
 */
#include "Citation/CSLEntry.h"

#include "Citation/CitationEntryKind.h"
#include "Citation/JSONText.h"

namespace quillbrae {

CSLEntry::CSLEntry(const Citation& citation) : CSLEntry(citation, citation.citationKey)
{
}

// The type comes from entryKind, not from citation.type: a citation typed "article" with no ISBN
// and no container title is written as "document".
CSLEntry::CSLEntry(const Citation& citation, std::string id)
    : id(std::move(id)), type(cslType(entryKind(citation))), title(citation.title), author(citation.authors),
      issued(citation.year), containerTitle(citation.containerTitle), publisher(citation.publisher), DOI(citation.doi),
      ISBN(citation.isbn), URL(citation.url), abstract(citation.abstract)
{
}

nlohmann::ordered_json CSLEntry::toJSON() const
{
    nlohmann::ordered_json object;
    setText(object, "id", id);
    setText(object, "type", type);
    setTextIfPresent(object, "title", title);
    if (!author.empty()) {
        // The "author" key is set only when there is at least one author, so an author-less item
        // has no key rather than an empty array.
        auto& people = object["author"] = nlohmann::ordered_json::array();
        for (const auto& person : author)
            people.push_back(person.toJSON());
    }
    if (issued)
        object["issued"] = {{"date-parts", {{*issued}}}};
    setTextIfPresent(object, "container-title", containerTitle);
    setTextIfPresent(object, "publisher", publisher);
    setTextIfPresent(object, "DOI", DOI);
    setTextIfPresent(object, "ISBN", ISBN);
    setTextIfPresent(object, "URL", URL);
    setTextIfPresent(object, "abstract", abstract);
    return object;
}

} // namespace quillbrae
