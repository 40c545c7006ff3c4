/*
 * Reads a model-list reply into optional fields, the "data" list and each entry's "id", leaving
 * absent keys empty.
 */
#include "Providers/OpenAIListResponse.h"

#include "Platform/JSONReader.h"

namespace quillbrae {

OpenAIListResponse::Entry OpenAIListResponse::Entry::fromJSON(const JSONReader& reader)
{
    return {reader.optional<std::string>("id")};
}

OpenAIListResponse OpenAIListResponse::fromJSON(const JSONReader& reader)
{
    return {reader.optional<std::vector<Entry>>("data")};
}

} // namespace quillbrae
