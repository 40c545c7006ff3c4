#pragma once

#include "Providers/CorvaneEmbeddedMetadata.h"
#include "Providers/CorvaneExcerpt.h"
#include "Providers/CorvaneIdentifiers.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

// One document of a hosted-gateway batch, with what is known about it and its excerpts.
struct CorvaneRequestDocument {
    std::string documentId; // the gateway echoes it in the document's result
    std::string filename;
    std::string contentType;
    CorvaneEmbeddedMetadata embeddedMetadata;
    CorvaneIdentifiers identifiers;
    std::vector<std::string> candidateRecords; // opaque to this system
    std::vector<CorvaneExcerpt> excerpts;

    // Snake-case keys in field order; absent fields of the nested records are left out, so a
    // document that knows nothing has empty "embedded_metadata" and "identifiers" objects.
    nlohmann::ordered_json toJSON() const;
};

// One batch of documents for the hosted gateway.
struct CorvaneRequest {
    static constexpr std::int64_t currentSchemaVersion = 1;

    std::int64_t schemaVersion = currentSchemaVersion;
    std::optional<std::string> batchId;
    bool grounded = false; // passed through to the gateway
    std::string model;
    std::vector<CorvaneRequestDocument> documents;

    // Snake-case keys in field order; "batch_id" only when present.
    nlohmann::ordered_json toJSON() const;
};

} // namespace quillbrae
