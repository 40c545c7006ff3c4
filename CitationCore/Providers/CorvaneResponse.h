#pragma once

#include "Providers/CorvaneCitationDTO.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// The hosted gateway's answer for one document of a batch.
struct CorvaneResult {
    std::string documentId; // the request document's identifier, echoed
    std::optional<CorvaneCitationDTO> citation;
    std::optional<double> confidence; // from 0 to 1
    std::optional<bool> needsReview;
    std::optional<std::string> provider; // what produced the answer
    std::optional<std::string> model;
    std::optional<std::string> error; // why the gateway could not handle the document

    // Requires a text "document_id"; every other key may be missing or null.
    static CorvaneResult fromJSON(const JSONReader& reader);
};

// The hosted gateway's answer to one batch: one result per document. Read as a whole: one bad
// value anywhere fails the read.
struct CorvaneResponse {
    std::int64_t schemaVersion = 0;
    std::optional<std::string> batchId;
    std::vector<CorvaneResult> results;

    // Requires "schema_version" and "results"; "batch_id" may be missing or null.
    static CorvaneResponse fromJSON(const JSONReader& reader);
};

} // namespace quillbrae
