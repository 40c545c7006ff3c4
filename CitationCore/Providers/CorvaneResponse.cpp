/*
 * Reads the gateway's reply through JSONReader. A missing or wrong-typed required key fails the
 * read, and optional keys come back absent. Results are read as one required list, so a bad result
 * anywhere fails the whole response.
 */
#include "Providers/CorvaneResponse.h"

#include "Platform/JSONReader.h"

namespace quillbrae {

// Only "document_id" is required. A result can carry a citation, an error, or neither.
CorvaneResult CorvaneResult::fromJSON(const JSONReader& reader)
{
    return {
        .documentId = reader.required<std::string>("document_id"),
        .citation = reader.optional<CorvaneCitationDTO>("citation"),
        .confidence = reader.optional<double>("confidence"),
        .needsReview = reader.optional<bool>("needs_review"),
        .provider = reader.optional<std::string>("provider"),
        .model = reader.optional<std::string>("model"),
        .error = reader.optional<std::string>("error"),
    };
}

CorvaneResponse CorvaneResponse::fromJSON(const JSONReader& reader)
{
    return {
        .schemaVersion = reader.required<std::int64_t>("schema_version"),
        .batchId = reader.optional<std::string>("batch_id"),
        .results = reader.required<std::vector<CorvaneResult>>("results"),
    };
}

} // namespace quillbrae
