#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace quillbrae {

class JSONReader;

// The scholarly identifiers found in one text; each is absent when not found.
struct ParsedIdentifiers {
    // Lower case, such as "10.1038/nature12373".
    std::optional<std::string> doi;
    // Without version: "2101.01234" or "hep-th/9901001", as found.
    std::optional<std::string> arxiv;
    // One to eight decimal digits.
    std::optional<std::string> pmid;
    // Ten or thirteen characters, no separators, upper case.
    std::optional<std::string> isbn;
    // As found: four hyphen-joined groups of four, the last character a digit or "X".
    std::optional<std::string> orcid;

    // Every key is optional.
    static ParsedIdentifiers fromJSON(const JSONReader& reader);

    friend bool operator==(const ParsedIdentifiers& lhs, const ParsedIdentifiers& rhs);
};

// Absent identifiers are left out.
void to_json(nlohmann::ordered_json& json, const ParsedIdentifiers& identifiers);

} // namespace quillbrae
