/*
 * Builds, compares and serializes Citation records. Both constructors end in the one that takes
 * parsed authors, and that one derives the citation key from the authors, title and year. fromJSON
 * then overwrites the derived key with the stored one. Equality compares texts under canonical
 * equivalence and the year exactly. toJSON and fromJSON use the same field names, so a written
 * record reads back.
 */
#include "Citation/Citation.h"

#include "Citation/AuthorParser.h"
#include "Citation/EquivalentOptionalText.h"
#include "Citation/JSONText.h"
#include "Citation/SpaceSeparatedWords.h"
#include "Citation/YearText.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/Text.h"

namespace quillbrae {
namespace {

constexpr std::string_view kFallbackKeyBase = "untitled";

// Only the first author counts. If its family name is empty the title is used, even when later
// authors have names. A title with no words falls through to untitled.
std::string keyBase(const std::vector<CitationAuthor>& authors, const std::optional<std::string>& title)
{
    if (!authors.empty() && !authors.front().family.empty())
        return authors.front().family;
    if (title) {
        const auto words = spaceSeparatedWords(*title);
        if (!words.empty())
            return std::string(words.front());
    }
    return std::string(kFallbackKeyBase);
}

} // namespace

Citation::Citation(std::string type, std::optional<std::string> title, std::vector<CitationAuthor> authors,
                   std::optional<std::int64_t> year, std::optional<std::string> doi,
                   std::optional<std::string> containerTitle, std::optional<std::string> publisher,
                   std::optional<std::string> isbn, std::optional<std::string> url, std::optional<std::string> abstract)
    : type(std::move(type)), title(std::move(title)), authors(std::move(authors)), year(year),
      containerTitle(std::move(containerTitle)), publisher(std::move(publisher)), doi(std::move(doi)),
      isbn(std::move(isbn)), url(std::move(url)), abstract(std::move(abstract)),
      citationKey(makeCitationKey(this->authors, this->title, this->year))
{
}

Citation::Citation(std::string type, std::optional<std::string> title, std::optional<std::string> authorString,
                   std::optional<std::int64_t> year, std::optional<std::string> doi,
                   std::optional<std::string> containerTitle, std::optional<std::string> publisher,
                   std::optional<std::string> isbn, std::optional<std::string> url, std::optional<std::string> abstract)
    : Citation(std::move(type), std::move(title),
               authorString ? AuthorParser::parse(*authorString) : std::vector<CitationAuthor>{}, year, std::move(doi),
               std::move(containerTitle), std::move(publisher), std::move(isbn), std::move(url), std::move(abstract))
{
}

std::string Citation::makeCitationKey(const std::vector<CitationAuthor>& authors,
                                      const std::optional<std::string>& title, std::optional<std::int64_t> year)
{
    // The base is folded, lowered and then cut to letters and numbers, so spaces and punctuation
    // drop out. Smith with year 2020 gives smith2020, and a base of "!!!" with no year gives an
    // empty key.
    std::string key = keepingCodePoints(lowercased(foldedDiacritics(keyBase(authors, title))), isLetterOrNumber);
    if (year)
        key += yearText(*year);
    return key;
}

bool operator==(const Citation& lhs, const Citation& rhs)
{
    // Type and key compare under canonical equivalence like the other texts. Authors compare
    // element by element in order.
    return canonicallyEquivalent(lhs.type, rhs.type) && equivalentOptionalText(lhs.title, rhs.title)
        && lhs.authors == rhs.authors && lhs.year == rhs.year
        && equivalentOptionalText(lhs.containerTitle, rhs.containerTitle)
        && equivalentOptionalText(lhs.publisher, rhs.publisher) && equivalentOptionalText(lhs.doi, rhs.doi)
        && equivalentOptionalText(lhs.isbn, rhs.isbn) && equivalentOptionalText(lhs.url, rhs.url)
        && equivalentOptionalText(lhs.abstract, rhs.abstract)
        && canonicallyEquivalent(lhs.citationKey, rhs.citationKey);
}

nlohmann::ordered_json Citation::toJSON() const
{
    nlohmann::ordered_json object;
    setText(object, "type", type);
    setTextIfPresent(object, "title", title);
    // The authors array is written even when empty, so the "authors" key that fromJSON requires is
    // always there.
    object["authors"] = nlohmann::ordered_json::array();
    for (const auto& author : authors)
        object["authors"].push_back(author.toJSON());
    setIfPresent(object, "year", year);
    setTextIfPresent(object, "containerTitle", containerTitle);
    setTextIfPresent(object, "publisher", publisher);
    setTextIfPresent(object, "doi", doi);
    setTextIfPresent(object, "isbn", isbn);
    setTextIfPresent(object, "url", url);
    setTextIfPresent(object, "abstract", abstract);
    // Written even when empty, because fromJSON requires it.
    setText(object, "citationKey", citationKey);
    return object;
}

Citation Citation::fromJSON(const JSONReader& reader)
{
    // This constructor call derives a key that the next statement replaces.
    Citation citation(reader.required<std::string>("type"), reader.optional<std::string>("title"),
                      reader.required<std::vector<CitationAuthor>>("authors"), reader.optional<std::int64_t>("year"),
                      reader.optional<std::string>("doi"), reader.optional<std::string>("containerTitle"),
                      reader.optional<std::string>("publisher"), reader.optional<std::string>("isbn"),
                      reader.optional<std::string>("url"), reader.optional<std::string>("abstract"));
    // The stored key stands even where it disagrees with the authors, title and year.
    citation.citationKey = reader.required<std::string>("citationKey");
    return citation;
}

} // namespace quillbrae
