#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// One statement of a synthesis result with the excerpts it cites.
struct EvidenceSynthesisClaim {
    std::string text;
    std::vector<std::string> evidenceIDs;

    // The text followed by the cited ids, without separators.
    std::string id() const;

    nlohmann::ordered_json toJSON() const;
    // Strict: the key set must be exactly text and evidenceIDs; nothing else is checked.
    static EvidenceSynthesisClaim fromJSON(const JSONReader& reader);

    friend bool operator==(const EvidenceSynthesisClaim&, const EvidenceSynthesisClaim&) = default;
};

} // namespace quillbrae
