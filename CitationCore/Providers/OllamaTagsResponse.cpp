/*
 * Builds the three Ollama tag-list structs from a JSONReader, where each fromJSON reads its own
 * keys and hands nested "details" and "models" values to the matching fromJSON through
 * reader.optional.
 */
#include "Providers/OllamaTagsResponse.h"

#include "Platform/JSONReader.h"

namespace quillbrae {

OllamaTagsResponse::Details OllamaTagsResponse::Details::fromJSON(const JSONReader& reader)
{
    return {reader.optional<std::vector<std::string>>("families")};
}

OllamaTagsResponse::Model OllamaTagsResponse::Model::fromJSON(const JSONReader& reader)
{
    return {
        .name = reader.optional<std::string>("name"),
        .size = reader.optional<std::int64_t>("size"),
        .details = reader.optional<Details>("details"),
    };
}

OllamaTagsResponse OllamaTagsResponse::fromJSON(const JSONReader& reader)
{
    return {reader.optional<std::vector<Model>>("models")};
}

} // namespace quillbrae
