#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace quillbrae {

class JSONReader;

// One excerpt of one document page, as a synthesis request carries it and the model cites it.
struct SynthesisEvidence {
    std::string id; // what the model cites; unique within a request
    std::string documentID;
    std::string documentTitle; // may be empty
    std::int64_t pageNumber = 0; // counted from 1
    std::string text;

    nlohmann::ordered_json toJSON() const;
    // Strict: the key set must be exactly the five fields (JSONReadError unknownOrMissingKeys).
    // Throws SynthesisValidationError invalidEvidence for an empty id or document id, a page below 1
    // or a text that is empty after trimming. The values are kept as read.
    static SynthesisEvidence fromJSON(const JSONReader& reader);

    friend bool operator==(const SynthesisEvidence&, const SynthesisEvidence&) = default;
};

} // namespace quillbrae
