/*
 * Fetches one Open Library books-API reply for an ISBN and turns the record under its "ISBN:" key
 * into a book citation. fetch builds the query URL, sends a GET with the catalog contact and
 * parses the body. It reads every entry as an OpenLibraryBook before keeping the requested one.
 * citation then splits author names through AuthorParser, takes the first publisher and the first
 * ISBN-13, or else ISBN-10, and pulls a year from the free-text publish date.
 */
#include "Catalogs/OpenLibraryClient.h"

#include "Catalogs/CatalogRequest.h"
#include "Catalogs/FirstElement.h"
#include "Citation/AuthorParser.h"
#include "Platform/JSONReader.h"
#include "Platform/TextPattern.h"
#include "Platform/URLBuilder.h"

#include <charconv>
#include <utility>

namespace quillbrae {
namespace {

// The leftmost year from 1900 to 2099 anywhere in the text.
std::optional<std::int64_t> year(const std::optional<std::string>& publishDate)
{
    // Only 19xx or 20xx counts, and the first match wins: "May 2099; reprinted 1999" gives 2099,
    // while "1899" gives none.
    static const TextPattern kYear(R"((19|20)\d{2})");
    if (!publishDate)
        return std::nullopt;
    const auto match = kYear.firstMatch(*publishDate);
    if (!match)
        return std::nullopt;
    // \d also matches digits of other scripts, which do not read as a number here.
    const std::string& digits = match->whole().text;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace

OpenLibraryClient::OpenLibraryClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact,
                                     std::string baseAddress)
    : fetcher_(std::move(fetcher)), contact_(std::move(contact)), baseAddress_(std::move(baseAddress))
{
}

std::optional<Citation> OpenLibraryClient::fetch(std::string_view isbn, std::stop_token stopToken) const
{
    // The key is both the bibkeys value sent and the key looked for in the reply, where it must
    // match exactly, case included.
    const std::string bookKey = "ISBN:" + std::string(isbn);
    auto url =
        URLBuilder::url(baseAddress_, "/api/books", {{"bibkeys", bookKey}, {"format", "json"}, {"jscmd", "data"}});
    if (!url)
        return std::nullopt;
    const std::string body = fetcher_->data(CatalogRequest::get(std::move(*url), contact_), std::move(stopToken));
    const nlohmann::json reply = parseJSON(body);
    const JSONReader books(reply);
    // Every record must read, as the whole reply is one map of book records.
    std::optional<Citation> found;
    for (const auto& [key, value] : reply.items()) {
        const auto book = books.required<OpenLibraryBook>(key);
        if (key == bookKey)
            found = citation(book, isbn);
    }
    return found;
}

Citation OpenLibraryClient::citation(const OpenLibraryBook& book, std::string_view requestedISBN)
{
    std::vector<CitationAuthor> authors;
    // One name may parse to several authors or to none, e.g. "Smith&Jones" gives two and a blank
    // name gives none.
    for (const auto& author : book.authors.value_or(std::vector<OpenLibraryBook::Named>{})) {
        auto parsed = AuthorParser::parse(author.name);
        authors.insert(authors.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
    }
    std::optional<std::string> publisher;
    if (const auto first = firstElement(book.publishers))
        publisher = first->name;
    std::optional<std::string> isbn;
    if (book.identifiers) {
        // An empty list counts as absent, and the requested ISBN is the last resort, so the
        // citation always receives an ISBN string.
        isbn = firstElement(book.identifiers->isbn_13);
        if (!isbn)
            isbn = firstElement(book.identifiers->isbn_10);
    }
    return Citation("book", book.title, std::move(authors), year(book.publishDate), std::nullopt, std::nullopt,
                    std::move(publisher), isbn.value_or(std::string(requestedISBN)));
}

} // namespace quillbrae
