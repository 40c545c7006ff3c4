#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// One author of a citation the hosted gateway proposes.
struct CorvaneAuthorDTO {
    std::string family;
    std::optional<std::string> given;

    // Requires a text "family"; "given" may be missing or null.
    static CorvaneAuthorDTO fromJSON(const JSONReader& reader);
};

// The citation the hosted gateway proposes for one document, with its snake-case keys. Every key
// is optional; a present value of the wrong JSON type fails the read.
struct CorvaneCitationDTO {
    std::optional<std::string> type;
    std::optional<std::string> title;
    std::optional<std::vector<CorvaneAuthorDTO>> authors;
    std::optional<std::string> containerTitle;
    std::optional<std::int64_t> issuedYear;
    std::optional<std::string> publisher;
    std::optional<std::string> doi;
    std::optional<std::string> isbn;
    std::optional<std::string> pmid;
    std::optional<std::string> arxivId;
    std::optional<std::string> url;

    static CorvaneCitationDTO fromJSON(const JSONReader& reader);
};

} // namespace quillbrae
