/*
 * Each key is read with JSONReader::optional and nested records through their own fromJSON, so a
 * missing key leaves its field empty. A present value of the wrong JSON type throws from the
 * reader.
 */
#include "Catalogs/SemanticScholarPaper.h"

#include "Platform/JSONReader.h"

namespace quillbrae {

SemanticScholarPaper::Author SemanticScholarPaper::Author::fromJSON(const JSONReader& reader)
{
    return {reader.optional<std::string>("name")};
}

SemanticScholarPaper::ExternalIDs SemanticScholarPaper::ExternalIDs::fromJSON(const JSONReader& reader)
{
    return {reader.optional<std::string>("DOI")};
}

SemanticScholarPaper::Venue SemanticScholarPaper::Venue::fromJSON(const JSONReader& reader)
{
    return {reader.optional<std::string>("name")};
}

SemanticScholarPaper SemanticScholarPaper::fromJSON(const JSONReader& reader)
{
    // Keys that are not listed here, such as paperId or authorId, are ignored and do not fail the
    // read.
    return {
        .title = reader.optional<std::string>("title"),
        .authors = reader.optional<std::vector<Author>>("authors"),
        .year = reader.optional<std::int64_t>("year"),
        .externalIds = reader.optional<ExternalIDs>("externalIds"),
        .venue = reader.optional<std::string>("venue"),
        .publicationVenue = reader.optional<Venue>("publicationVenue"),
        .publicationTypes = reader.optional<std::vector<std::string>>("publicationTypes"),
        .abstract = reader.optional<std::string>("abstract"),
        .url = reader.optional<std::string>("url"),
    };
}

} // namespace quillbrae
