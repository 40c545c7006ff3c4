#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// One document of a citation analysis in its canonical form: the input's facts with the id as
// lower-case text and without the acceptance flag. Its JSON object has one key per field; absent
// optional fields are left out, never written as null.
struct CitationAnalysisRecord {
    std::string id; // lower-case canonical UUID text
    std::string title;
    std::vector<std::string> authors;
    std::optional<std::int64_t> year;
    std::optional<std::string> venue;
    std::optional<std::string> publisher;
    std::string contentType;
    std::string category;
    std::int64_t byteCount = 0;
    std::map<std::string, std::string> identifiers;
    std::optional<std::string> enrichmentSource;
    bool catalogVerified = false;
    std::optional<std::string> duplicateSHA;
    std::optional<std::string> duplicateGroup;

    static CitationAnalysisRecord fromJSON(const JSONReader& reader);
    nlohmann::json toJSON() const;

    friend bool operator==(const CitationAnalysisRecord&, const CitationAnalysisRecord&) = default;
};

} // namespace quillbrae
