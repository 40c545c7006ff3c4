#pragma once

#include "Catalogs/OpenLibraryBook.h"
#include "Citation/Citation.h"
#include "Platform/CatalogContact.h"
#include "Platform/HTTPFetching.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillbrae {

// Looks a book up by ISBN in Open Library's books API and maps it to a citation of type "book".
// Keeps no state and retries nothing; failures of the fetcher and of reading the reply
// (JSONReadError) reach the caller unchanged.
class OpenLibraryClient {
public:
    static constexpr std::string_view defaultBaseAddress = "https://openlibrary.org";

    explicit OpenLibraryClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact = {},
                               std::string baseAddress = std::string(defaultBaseAddress));

    // The book under "ISBN:" + the ISBN as given (no hyphens removed, no check digit tested);
    // absent when the reply has no record under that key or no URL can be made.
    std::optional<Citation> fetch(std::string_view isbn, std::stop_token stopToken) const;

    static Citation citation(const OpenLibraryBook& book, std::string_view requestedISBN);

private:
    std::shared_ptr<const HTTPFetching> fetcher_;
    CatalogContact contact_;
    std::string baseAddress_;
};

} // namespace quillbrae
