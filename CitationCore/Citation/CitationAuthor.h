#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace quillbrae {

class JSONReader;

// One author's name in two parts, as the author parser and the catalogs give it.
struct CitationAuthor {
    std::string family;
    std::optional<std::string> given;

    CitationAuthor(std::string family, std::optional<std::string> given = std::nullopt);

    // Texts compare under canonical equivalence, so a precomposed "é" equals "e" + U+0301.
    friend bool operator==(const CitationAuthor& lhs, const CitationAuthor& rhs);

    // {"family", "given" only when present}. Texts that are not valid UTF-8 are written with
    // U+FFFD in place of the bad bytes.
    nlohmann::ordered_json toJSON() const;

    // Requires a text "family"; "given" may be missing or null.
    static CitationAuthor fromJSON(const JSONReader& reader);
};

} // namespace quillbrae
