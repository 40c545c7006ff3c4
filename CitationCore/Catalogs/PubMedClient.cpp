/*
 * Fetches one PubMed summary record and turns it into a Citation. fetch builds the esummary URL,
 * has the shared fetcher retrieve it, reads the reply's result object into PubMedResult and looks
 * the PMID up by exact key. citation then maps the record through file-local helpers: the title is
 * trimmed, the first DOI is picked, only personal authors are kept, and author splits each PubMed
 * name into family name, initials and suffix.
 */
#include "Catalogs/PubMedClient.h"

#include "Catalogs/CatalogRequest.h"
#include "Catalogs/LeadingYear.h"
#include "Citation/SpaceSeparatedWords.h"
#include "Platform/JSONReader.h"
#include "Platform/Text.h"
#include "Platform/TextPattern.h"
#include "Platform/URLBuilder.h"

#include <map>
#include <utility>

namespace quillbrae {
namespace {

// The reply's "result": one record per requested PMID beside the list "uids". A record that does
// not read is left out, so that it counts as no record rather than failing the reply.
struct PubMedResult {
    // Keyed by the member names of the result object, which are the PMIDs as the reply spells
    // them.
    std::map<std::string, PubMedArticle> articles;

    static PubMedResult fromJSONValue(const nlohmann::json& value)
    {
        // A null result is reported as a missing value and any other non-object as a type
        // mismatch, both under "result", so the whole reply fails rather than giving no record.
        if (!value.is_object())
            throw JSONReadError(
                value.is_null() ? JSONReadError::Kind::valueNotFound : JSONReadError::Kind::typeMismatch, "result");
        PubMedResult result;
        for (const auto& [key, member] : value.items()) {
            // "uids" lists the PMIDs rather than holding a record, so it is skipped even when it
            // is an object.
            if (key == "uids")
                continue;
            try {
                // Each record is read under the path "result.<PMID>", so a read error names where
                // it failed before the catch below discards it.
                result.articles.emplace(key, PubMedArticle::fromJSON(JSONReader(member, "result." + key)));
            } catch (const JSONReadError&) {
                // A malformed record is no record.
            }
        }
        return result;
    }
};

std::optional<std::string> title(const std::optional<std::string>& title)
{
    if (!title)
        return std::nullopt;
    // Only dots and spaces are stripped, at both ends: "Effects of X on Y." loses its final dot,
    // inner dots, tabs and newlines stay, and a title of nothing but dots and spaces becomes
    // absent.
    const auto first = title->find_first_not_of(". ");
    if (first == std::string::npos)
        return std::nullopt;
    return title->substr(first, title->find_last_not_of(". ") - first + 1);
}

std::optional<std::string> doi(const std::optional<std::vector<PubMedArticleID>>& articleIDs)
{
    // The first identifier whose type is exactly "doi" wins and is lowercased; "DOI" does not
    // match, and later DOIs are ignored.
    for (const auto& id : articleIDs.value_or(std::vector<PubMedArticleID>{})) {
        if (id.idtype == "doi")
            return lowercased(id.value);
    }
    return std::nullopt;
}

// Collective names and other entries of another type are not people.
std::vector<CitationAuthor> authors(const std::optional<std::vector<PubMedAuthor>>& entries)
{
    std::vector<CitationAuthor> authors;
    for (const auto& entry : entries.value_or(std::vector<PubMedAuthor>{})) {
        // An entry without an authtype is taken as a person.
        if (!entry.authtype || *entry.authtype == "Author")
            authors.push_back(PubMedClient::author(entry.name));
    }
    return authors;
}

bool isSuffix(std::string_view word)
{
    for (const std::string_view suffix : {"Jr", "Sr", "II", "III", "IV"}) {
        if (word == suffix)
            return true;
    }
    return false;
}

} // namespace

PubMedClient::PubMedClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact, std::string baseAddress)
    : fetcher_(std::move(fetcher)), contact_(std::move(contact)), baseAddress_(std::move(baseAddress))
{
}

std::optional<Citation> PubMedClient::fetch(std::string_view pmid, std::stop_token stopToken) const
{
    // Query items keep this order; the PMID goes in untouched and is escaped by the URL builder,
    // so "1&db=pmc" cannot add items.
    auto url = URLBuilder::url(baseAddress_, "/entrez/eutils/esummary.fcgi",
                               {{"db", "pubmed"},
                                {"id", std::string(pmid)},
                                {"retmode", "json"},
                                {"tool", "Quillbrae"},
                                {"email", contact_.email}});
    // When no URL can be formed, no request is sent and the answer is no record.
    if (!url)
        return std::nullopt;
    const std::string body = fetcher_->data(CatalogRequest::get(std::move(*url), contact_), std::move(stopToken));
    const nlohmann::json reply = parseJSON(body);
    // A missing or non-object result throws here, as does a body that is not JSON.
    const auto result = JSONReader(reply).required<PubMedResult>("result");
    // The lookup uses the PMID exactly as sent, so " 1" does not find a record stored under "1".
    const auto found = result.articles.find(std::string(pmid));
    if (found == result.articles.end())
        return std::nullopt;
    return citation(found->second);
}

Citation PubMedClient::citation(const PubMedArticle& article)
{
    // The sort date wins whenever it is present, even when it holds no year.
    const auto& date = article.sortpubdate ? article.sortpubdate : article.pubdate;
    // The year is the leading year of the chosen date: "2019/03/01 00:00" gives 2019, while an
    // empty sortpubdate gives none even beside a usable pubdate.
    return Citation("article-journal", title(article.title), authors(article.authors),
                    date ? leadingYear(*date) : std::nullopt, doi(article.articleids), article.source);
}

CitationAuthor PubMedClient::author(std::string_view name)
{
    auto words = spaceSeparatedWords(name);
    // Fewer than two words, including an empty name, returns the input verbatim as the family
    // name, surrounding spaces kept: "  Smith  " stays "  Smith  ".
    if (words.size() < 2)
        return CitationAuthor(std::string(name));
    std::optional<std::string_view> suffix;
    // Suffixes match exactly and case-sensitively, so "jr" stays part of the name.
    if (isSuffix(words.back())) {
        suffix = words.back();
        words.pop_back();
    }
    static const TextPattern kInitials("^[A-Z]{1,3}$");
    std::optional<std::string> initials;
    // Initials need a word left before them and one to three capital ASCII letters; "Smith ABCD"
    // keeps all as family, and "Jr Sr" drops Sr as a suffix, leaving one word and thus no
    // initials, so it ends as family "Jr Sr".
    if (words.size() >= 2 && kInitials.firstMatch(words.back())) {
        initials = std::string(words.back());
        words.pop_back();
    }
    // Remaining words are rejoined with single spaces and the suffix is appended: "Smith JA Jr"
    // gives family "Smith Jr" with initials "JA", and "Smith  JA " gives "Smith" with "JA".
    std::string family = spaceJoinedWords(words);
    if (suffix) {
        family += ' ';
        family += *suffix;
    }
    return CitationAuthor(std::move(family), std::move(initials));
}

} // namespace quillbrae
