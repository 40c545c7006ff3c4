#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// One author entry of an E-utilities summary record.
struct PubMedAuthor {
    std::string name;
    std::optional<std::string> authtype;

    static PubMedAuthor fromJSON(const JSONReader& reader);
};

// One identifier of a summary record ("pubmed", "doi", "pmc", ...).
struct PubMedArticleID {
    std::string idtype;
    std::string value;

    static PubMedArticleID fromJSON(const JSONReader& reader);
};

// One record of an E-utilities summary reply, keys exactly as the service names them. Every field
// is optional; a present value of the wrong JSON type, or an author or identifier entry without
// its required keys, fails the read.
struct PubMedArticle {
    std::optional<std::string> title;
    std::optional<std::vector<PubMedAuthor>> authors;
    std::optional<std::string> sortpubdate;
    std::optional<std::string> pubdate;
    std::optional<std::string> source;
    std::optional<std::vector<PubMedArticleID>> articleids;

    static PubMedArticle fromJSON(const JSONReader& reader);
};

} // namespace quillbrae
