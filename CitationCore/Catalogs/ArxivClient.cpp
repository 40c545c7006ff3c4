/*
 * Fetches one arXiv entry through the shared fetcher and turns what the parser collected into an
 * article citation. The fetch builds the query URL, sends a GET with the caller's contact, parses
 * the body, and maps the entry with citation(). Errors from the fetcher propagate unchanged.
 */
#include "Catalogs/ArxivClient.h"

#include "Catalogs/ArxivParser.h"
#include "Catalogs/CatalogRequest.h"
#include "Catalogs/LeadingYear.h"
#include "Citation/AuthorParser.h"
#include "Platform/URLBuilder.h"

#include <utility>

namespace quillbrae {
namespace {

// Turns an empty string into an absent value, so an empty title or summary is left out of the
// citation rather than stored as "".
std::optional<std::string> nonEmpty(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional(text);
}

} // namespace

ArxivClient::ArxivClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact, std::string baseAddress)
    : fetcher_(std::move(fetcher)), contact_(std::move(contact)), baseAddress_(std::move(baseAddress))
{
}

std::optional<Citation> ArxivClient::fetch(std::string_view arxivId, std::stop_token stopToken) const
{
    // The identifier is escaped as a query value, so it cannot add parameters of its own.
    auto url = URLBuilder::url(baseAddress_, "/api/query", {{"id_list", std::string(arxivId)}});
    if (!url)
        return std::nullopt;
    // Any failure here, such as an HTTP error status, propagates out of fetch; only an unreadable
    // body ends up as absent below.
    const std::string body = fetcher_->data(CatalogRequest::get(std::move(*url), contact_), std::move(stopToken));
    const auto entry = ArxivParser::parse(body);
    if (!entry)
        return std::nullopt;
    return citation(*entry);
}

// One feed name may hold several authors. "Shazeer, Noam and Niki Parmar" becomes two, and a blank
// name adds none.
Citation ArxivClient::citation(const ArxivEntry& entry)
{
    std::vector<CitationAuthor> authors;
    for (const auto& name : entry.authors) {
        auto parsed = AuthorParser::parse(name);
        authors.insert(authors.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
    }
    // The year is the leading year of the published text: "1999" gives 1999, and "May 2020" gives
    // none. The DOI is passed through as is, so an empty DOI element stays present but empty.
    return Citation("article", nonEmpty(entry.title), std::move(authors), leadingYear(entry.published), entry.doi,
                    std::nullopt, std::nullopt, std::nullopt, entry.id, nonEmpty(entry.summary));
}

} // namespace quillbrae
