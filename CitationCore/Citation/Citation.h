#pragma once

#include "Citation/CitationAuthor.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// The one bibliographic record the whole system passes around. The key is derived once, when the
// record is built; later changes to authors, title or year leave it as it was.
struct Citation {
    std::string type;
    std::optional<std::string> title;
    std::vector<CitationAuthor> authors;
    std::optional<std::int64_t> year;
    std::optional<std::string> containerTitle;
    std::optional<std::string> publisher;
    std::optional<std::string> doi;
    std::optional<std::string> isbn;
    std::optional<std::string> url;
    std::optional<std::string> abstract;
    std::string citationKey;

    // Note the argument order: the DOI comes before the container title and publisher.
    Citation(std::string type, std::optional<std::string> title, std::vector<CitationAuthor> authors,
             std::optional<std::int64_t> year, std::optional<std::string> doi = std::nullopt,
             std::optional<std::string> containerTitle = std::nullopt,
             std::optional<std::string> publisher = std::nullopt, std::optional<std::string> isbn = std::nullopt,
             std::optional<std::string> url = std::nullopt, std::optional<std::string> abstract = std::nullopt);

    // Takes the authors as one free text, split by AuthorParser; an absent text means no authors.
    Citation(std::string type, std::optional<std::string> title, std::optional<std::string> authorString,
             std::optional<std::int64_t> year, std::optional<std::string> doi = std::nullopt,
             std::optional<std::string> containerTitle = std::nullopt,
             std::optional<std::string> publisher = std::nullopt, std::optional<std::string> isbn = std::nullopt,
             std::optional<std::string> url = std::nullopt, std::optional<std::string> abstract = std::nullopt);

    // A short lower-case key: the first author's family name (else the title's first word, else
    // "untitled"), folded and reduced to letters and digits, followed by the year. May be empty.
    static std::string makeCitationKey(const std::vector<CitationAuthor>& authors,
                                       const std::optional<std::string>& title, std::optional<std::int64_t> year);

    friend bool operator==(const Citation& lhs, const Citation& rhs);

    // Keys in field order; absent optional fields are left out, "authors" and "citationKey" are
    // always written. Texts that are not valid UTF-8 are written with U+FFFD in place of the bad
    // bytes.
    nlohmann::ordered_json toJSON() const;

    // Requires "type", "authors" and "citationKey"; a missing or null optional key is absent and
    // unknown keys are ignored. The stored key is kept as it is, never derived again.
    static Citation fromJSON(const JSONReader& reader);
};

} // namespace quillbrae
