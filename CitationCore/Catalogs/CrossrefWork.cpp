/*
 * Reads Crossref work JSON through JSONReader, mapping Crossref's hyphenated and upper-case keys
 * onto the struct's fields. Nested contributors and dates are read through their own fromJSON.
 */
#include "Catalogs/CrossrefWork.h"

#include "Platform/JSONReader.h"

namespace quillbrae {

CrossrefWork::Contributor CrossrefWork::Contributor::fromJSON(const JSONReader& reader)
{
    return {reader.optional<std::string>("given"), reader.optional<std::string>("family"),
            reader.optional<std::string>("name")};
}

CrossrefWork::DateParts CrossrefWork::DateParts::fromJSON(const JSONReader& reader)
{
    // "date-parts" is required once a date object is present, so {"issued":{}} fails the read. Its
    // elements may be null, but otherwise they must be integers, so 2020.5 and "2020" fail.
    return {reader.required<std::vector<std::vector<std::optional<std::int64_t>>>>("date-parts")};
}

CrossrefWork CrossrefWork::fromJSON(const JSONReader& reader)
{
    // Keys are case-sensitive: "URL" fills url and "container-title" fills containerTitle. Keys
    // not read here, such as "score", are ignored.
    return {
        .DOI = reader.optional<std::string>("DOI"),
        .title = reader.optional<std::vector<std::string>>("title"),
        .author = reader.optional<std::vector<Contributor>>("author"),
        .issued = reader.optional<DateParts>("issued"),
        .published = reader.optional<DateParts>("published"),
        .containerTitle = reader.optional<std::vector<std::string>>("container-title"),
        .publisher = reader.optional<std::string>("publisher"),
        .type = reader.optional<std::string>("type"),
        .ISBN = reader.optional<std::vector<std::string>>("ISBN"),
        .abstract = reader.optional<std::string>("abstract"),
        .url = reader.optional<std::string>("URL"),
    };
}

} // namespace quillbrae
