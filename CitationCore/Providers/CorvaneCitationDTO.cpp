#include "Providers/CorvaneCitationDTO.h"

#include "Platform/JSONReader.h"

namespace quillbrae {

CorvaneAuthorDTO CorvaneAuthorDTO::fromJSON(const JSONReader& reader)
{
    return {reader.required<std::string>("family"), reader.optional<std::string>("given")};
}

CorvaneCitationDTO CorvaneCitationDTO::fromJSON(const JSONReader& reader)
{
    return {
        .type = reader.optional<std::string>("type"),
        .title = reader.optional<std::string>("title"),
        .authors = reader.optional<std::vector<CorvaneAuthorDTO>>("authors"),
        .containerTitle = reader.optional<std::string>("container_title"),
        .issuedYear = reader.optional<std::int64_t>("issued_year"),
        .publisher = reader.optional<std::string>("publisher"),
        .doi = reader.optional<std::string>("doi"),
        .isbn = reader.optional<std::string>("isbn"),
        .pmid = reader.optional<std::string>("pmid"),
        .arxivId = reader.optional<std::string>("arxiv_id"),
        .url = reader.optional<std::string>("url"),
    };
}

} // namespace quillbrae
