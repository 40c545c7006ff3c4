/*
 * Turns Crossref REST replies into citations. fetch and search build a URL from the base address,
 * send a catalog GET through the shared fetcher, parse the body as JSON and read it through
 * JSONReader into CrossrefWork values, which citation maps field by field. A DOI lookup treats 404
 * as absent, while search lets every failing status through. The helpers pick the authors, the
 * year and the item type, and strip markup from abstracts in one linear pass.
 */
#include "Catalogs/CrossrefClient.h"

#include "Catalogs/CatalogRequest.h"
#include "Catalogs/FirstElement.h"
#include "Platform/JSONReader.h"
#include "Platform/PercentEncoding.h"
#include "Platform/Text.h"
#include "Platform/URLBuilder.h"

#include <utility>

namespace quillbrae {
namespace {

// The search reply's "message": its works, in order; the list is required and may be empty.
struct SearchItemList {
    std::vector<CrossrefWork> items;

    static SearchItemList fromJSON(const JSONReader& reader)
    {
        // A message without "items" fails the read with JSONReadError rather than giving an empty
        // search.
        return {reader.required<std::vector<CrossrefWork>>("items")};
    }
};

std::vector<CitationAuthor> authors(const std::optional<std::vector<CrossrefWork::Contributor>>& contributors)
{
    std::vector<CitationAuthor> authors;
    // An absent author list behaves like an empty one.
    for (const auto& contributor : contributors.value_or(std::vector<CrossrefWork::Contributor>{})) {
        // A family name wins over an organisation name. A contributor with only a given name, or
        // with no name at all, is dropped, so {"given":"Only"} adds no author. An empty family is
        // still kept.
        if (contributor.family)
            authors.emplace_back(*contributor.family, contributor.given);
        else if (contributor.name)
            authors.emplace_back(*contributor.name);
    }
    return authors;
}

// "published" wins whenever it is present, even when it holds no year.
std::optional<std::int64_t> year(const CrossrefWork& work)
{
    const auto& date = work.published ? work.published : work.issued;
    // Only the first date's first part counts: issued [[2019],[2021]] gives 2019. A null year part
    // comes through as absent.
    if (!date || date->dateParts.empty() || date->dateParts.front().empty())
        return std::nullopt;
    return date->dateParts.front().front();
}

} // namespace

CrossrefClient::CrossrefClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact,
                               std::string baseAddress)
    : fetcher_(std::move(fetcher)), contact_(std::move(contact)), baseAddress_(std::move(baseAddress))
{
}

std::optional<Citation> CrossrefClient::fetch(std::string_view doi, std::stop_token stopToken) const
{
    // The DOI is percent-encoded as a path, so "/" stays but spaces, "?", "#" and ".." segments
    // are escaped. A base address URLBuilder cannot use, such as an ftp one, leaves nothing to
    // send.
    auto url = URLBuilder::url(baseAddress_, "/works/" + percentEncodedPath(doi));
    if (!url)
        return std::nullopt;
    const auto body = CatalogRequest::bodyUnlessNotFound(*fetcher_, CatalogRequest::get(std::move(*url), contact_),
                                                         std::move(stopToken));
    if (!body)
        return std::nullopt;
    // Malformed JSON, or a missing or mistyped "message", throws JSONReadError; it is not caught
    // here.
    const nlohmann::json reply = parseJSON(*body);
    return citation(JSONReader(reply).required<CrossrefWork>("message"));
}

std::vector<Citation> CrossrefClient::search(std::string_view query, std::int64_t rows, std::stop_token stopToken) const
{
    auto url = URLBuilder::url(baseAddress_, "/works",
                               {{"query.bibliographic", std::string(query)}, {"rows", std::to_string(rows)}});
    if (!url)
        return {};
    // Unlike fetch, any failing status propagates, so a 404 search throws rather than coming back
    // empty.
    const std::string body = fetcher_->data(CatalogRequest::get(std::move(*url), contact_), std::move(stopToken));
    const nlohmann::json reply = parseJSON(body);
    std::vector<Citation> citations;
    for (const auto& work : JSONReader(reply).required<SearchItemList>("message").items)
        citations.push_back(citation(work));
    return citations;
}

Citation CrossrefClient::citation(const CrossrefWork& work)
{
    // The DOI is lowercased, so 10.1000/ABC.Def becomes 10.1000/abc.def. Title, container title
    // and ISBN keep only their first element, and an abstract of tags only becomes "" rather than
    // absent.
    return Citation(citationType(work.type), firstElement(work.title), authors(work.author), year(work),
                    work.DOI ? std::optional(lowercased(*work.DOI)) : std::nullopt, firstElement(work.containerTitle),
                    work.publisher, firstElement(work.ISBN), work.url,
                    work.abstract ? std::optional(plainAbstract(*work.abstract)) : std::nullopt);
}

std::string CrossrefClient::citationType(const std::optional<std::string>& type)
{
    // An absent type falls back to "article". So does any unlisted type, including an empty name
    // or a differently cased one such as JOURNAL-ARTICLE, because the scan below compares exactly.
    if (!type)
        return "article";
    struct Mapping {
        std::string_view crossref;
        std::string_view itemType;
    };
    static constexpr Mapping kMappings[] = {
        {"journal-article", "article-journal"},
        {"proceedings-article", "paper-conference"},
        {"book-chapter", "chapter"},
        {"book-part", "chapter"},
        {"book-section", "chapter"},
        {"book", "book"},
        {"monograph", "book"},
        {"reference-book", "book"},
        {"edited-book", "book"},
        {"dataset", "dataset"},
        {"database", "dataset"},
        {"dissertation", "thesis"},
        {"report", "report"},
        {"report-component", "report"},
    };
    for (const auto& mapping : kMappings) {
        if (*type == mapping.crossref)
            return std::string(mapping.itemType);
    }
    return "article";
}

std::string CrossrefClient::plainAbstract(std::string_view abstract)
{
    // A tag is "<", at least one character other than ">", then ">". One pass: a pattern search
    // would try every "<" against the rest of the text, which many "<" without a ">" make slow.
    std::string plain;
    plain.reserve(abstract.size());
    std::size_t position = 0;
    while (position < abstract.size()) {
        const std::size_t open = abstract.find('<', position);
        // close is npos either when no "<" remains or when no ">" follows it. In both cases the
        // rest is copied verbatim, so "no closing <tag" survives whole.
        const std::size_t close = open == std::string_view::npos ? open : abstract.find('>', open + 1);
        if (close == std::string_view::npos) {
            plain += abstract.substr(position);
            break;
        }
        // For "<<a>b" the first "<" opens and the ">" at index 3 closes, so "<<a>" is dropped and
        // "b" remains.
        plain += abstract.substr(position, open - position);
        // An empty "<>" does not count as a tag and is kept as written.
        if (close == open + 1)
            plain += "<>";
        // Each search starts past the previous ">", and a missing ">" ends the loop, so the pass
        // stays linear even for 200,000 "<" in a row.
        position = close + 1;
    }
    // Trimming comes after stripping, so whitespace that sat outside the outer tags goes too,
    // while inner newlines and entities such as &amp; stay.
    return trimmedWhitespaceAndNewlines(plain);
}

} // namespace quillbrae
