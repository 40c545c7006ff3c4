/*
 * Builds OpenLibraryBook records from a JSONReader. Every field of a book and of its identifiers
 * is read as optional, so a missing key leaves it absent. Each author or publisher entry requires
 * a name, so an entry without one makes the whole read fail.
 */
#include "Catalogs/OpenLibraryBook.h"

#include "Platform/JSONReader.h"

namespace quillbrae {

OpenLibraryBook::Named OpenLibraryBook::Named::fromJSON(const JSONReader& reader)
{
    return {reader.required<std::string>("name")};
}

OpenLibraryBook::Identifiers OpenLibraryBook::Identifiers::fromJSON(const JSONReader& reader)
{
    return {reader.optional<std::vector<std::string>>("isbn_13"), reader.optional<std::vector<std::string>>("isbn_10")};
}

OpenLibraryBook OpenLibraryBook::fromJSON(const JSONReader& reader)
{
    return {
        .title = reader.optional<std::string>("title"),
        .authors = reader.optional<std::vector<Named>>("authors"),
        .publishDate = reader.optional<std::string>("publish_date"),
        .publishers = reader.optional<std::vector<Named>>("publishers"),
        .identifiers = reader.optional<Identifiers>("identifiers"),
    };
}

} // namespace quillbrae
