#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// One paper of a Semantic Scholar Graph API reply, keys exactly as the API names them. Every field
// is optional; a present value of the wrong JSON type fails the read.
struct SemanticScholarPaper {
    struct Author {
        std::optional<std::string> name;

        static Author fromJSON(const JSONReader& reader);
    };

    struct ExternalIDs {
        std::optional<std::string> DOI;

        static ExternalIDs fromJSON(const JSONReader& reader);
    };

    struct Venue {
        std::optional<std::string> name;

        static Venue fromJSON(const JSONReader& reader);
    };

    std::optional<std::string> title;
    std::optional<std::vector<Author>> authors;
    std::optional<std::int64_t> year;
    std::optional<ExternalIDs> externalIds;
    std::optional<std::string> venue;
    std::optional<Venue> publicationVenue;
    std::optional<std::vector<std::string>> publicationTypes;
    std::optional<std::string> abstract;
    std::optional<std::string> url;

    static SemanticScholarPaper fromJSON(const JSONReader& reader);
};

} // namespace quillbrae
