/*
 * Each of the three lookups puts its prefix before the identifier and hands the result to
 * fetchPaper. fetchPaper builds the Graph API URL from the base address, the prefixed identifier
 * encoded as one path segment and the fixed field list as the query. It fetches that through
 * CatalogRequest, parses the JSON into a SemanticScholarPaper and maps the paper with the static
 * citation. The mapping chooses the item type by a fixed precedence, takes the container title
 * from the venue record before the plain venue, lowercases the DOI and splits each author name at
 * its last word. The client keeps only what the constructor gives it.
 */
#include "Catalogs/SemanticScholarClient.h"

#include "Catalogs/CatalogRequest.h"
#include "Citation/SpaceSeparatedWords.h"
#include "Platform/JSONReader.h"
#include "Platform/PercentEncoding.h"
#include "Platform/Text.h"
#include "Platform/URLBuilder.h"

#include <algorithm>
#include <utility>

namespace quillbrae {
namespace {

// An absent list gives no authors, and entries without a name are dropped: [{"name":"Ashish
// Vaswani"},{"name":null}] gives the single author Vaswani, Ashish.
std::vector<CitationAuthor> authors(const std::optional<std::vector<SemanticScholarPaper::Author>>& entries)
{
    std::vector<CitationAuthor> authors;
    for (const auto& entry : entries.value_or(std::vector<SemanticScholarPaper::Author>{})) {
        if (entry.name)
            authors.push_back(SemanticScholarClient::author(*entry.name));
    }
    return authors;
}

// The venue record's name wins whenever it is there, even when empty.
std::optional<std::string> containerTitle(const SemanticScholarPaper& paper)
{
    if (paper.publicationVenue && paper.publicationVenue->name)
        return paper.publicationVenue->name;
    // The plain venue text counts only when it is not empty, so a null venue record with venue ""
    // gives no container title.
    if (paper.venue && !paper.venue->empty())
        return paper.venue;
    return std::nullopt;
}

} // namespace

SemanticScholarClient::SemanticScholarClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact,
                                             std::string baseAddress)
    : fetcher_(std::move(fetcher)), contact_(std::move(contact)), baseAddress_(std::move(baseAddress))
{
}

std::optional<Citation> SemanticScholarClient::fetchByDOI(std::string_view doi, std::stop_token stopToken) const
{
    // The identifier goes untrimmed and unchecked; fetchPaper encodes the colon with the rest, so
    // "10.1000/XYZ" is sent as DOI%3A10.1000%2FXYZ.
    return fetchPaper("DOI:" + std::string(doi), std::move(stopToken));
}

std::optional<Citation> SemanticScholarClient::fetchByArxivId(std::string_view arxivId, std::stop_token stopToken) const
{
    return fetchPaper("ARXIV:" + std::string(arxivId), std::move(stopToken));
}

std::optional<Citation> SemanticScholarClient::fetchByPMID(std::string_view pmid, std::stop_token stopToken) const
{
    return fetchPaper("PMID:" + std::string(pmid), std::move(stopToken));
}

std::optional<Citation> SemanticScholarClient::fetchPaper(std::string_view id, std::stop_token stopToken) const
{
    // The slashes are encoded too, so "10.1000/../../x" stays inside /graph/v1/paper/ as one
    // segment.
    auto url = URLBuilder::url(baseAddress_, "/graph/v1/paper/" + percentEncodedPathSegment(id),
                               {{"fields", std::string(fields)}});
    if (!url)
        return std::nullopt;
    // A 404 gives no body and so no citation; other failing statuses throw from CatalogRequest
    // rather than returning empty.
    const auto body = CatalogRequest::bodyUnlessNotFound(*fetcher_, CatalogRequest::get(std::move(*url), contact_),
                                                         std::move(stopToken));
    if (!body)
        return std::nullopt;
    // A reply that is not JSON, or has a value of the wrong type, throws here or in fromJSON; it
    // never becomes an empty citation.
    const nlohmann::json reply = parseJSON(*body);
    return citation(SemanticScholarPaper::fromJSON(JSONReader(reply)));
}

Citation SemanticScholarClient::citation(const SemanticScholarPaper& paper)
{
    std::optional<std::string> doi;
    // Only the DOI is lowercased ("10.5555/ABC" becomes "10.5555/abc"); the title, abstract and
    // URL pass through as sent, spaces included.
    if (paper.externalIds && paper.externalIds->DOI)
        doi = lowercased(*paper.externalIds->DOI);
    return Citation(citationType(paper.publicationTypes), paper.title, authors(paper.authors), paper.year,
                    std::move(doi), containerTitle(paper), std::nullopt, std::nullopt, paper.url, paper.abstract);
}

std::string SemanticScholarClient::citationType(const std::optional<std::vector<std::string>>& publicationTypes)
{
    // An absent list, like an empty one or one with no known type, gives "article".
    if (!publicationTypes)
        return "article";
    struct Mapping {
        std::string_view publicationType;
        std::string_view itemType;
    };
    // In order of precedence: a paper listed as both a book and a book section is a book.
    static constexpr Mapping kMappings[] = {
        {"JournalArticle", "article-journal"},
        {"Conference", "proceedings-article"},
        {"Book", "book"},
        {"BookSection", "chapter"},
        {"Dataset", "dataset"},
        {"Review", "article-journal"},
    };
    // Precedence follows the table, not the reply: ["Conference","JournalArticle"] gives
    // article-journal. Matching is exact and case-sensitive, so "journalarticle" matches nothing.
    for (const auto& mapping : kMappings) {
        if (std::ranges::find(*publicationTypes, mapping.publicationType) != publicationTypes->end())
            return std::string(mapping.itemType);
    }
    return "article";
}

CitationAuthor SemanticScholarClient::author(std::string_view name)
{
    const auto words = spaceSeparatedWords(name);
    // A name of fewer than two words is kept exactly as given, surrounding spaces included, so "
    // Plato " and "" come back unchanged.
    if (words.size() < 2)
        return CitationAuthor(std::string(name));
    // The last word is the family name and the others, joined by single spaces, are the given
    // names: "Ada  Lovelace " gives Lovelace, Ada, and "Smith, John" gives John, Smith,.
    return CitationAuthor(std::string(words.back()), spaceJoinedWords(std::span(words).first(words.size() - 1)));
}

} // namespace quillbrae
