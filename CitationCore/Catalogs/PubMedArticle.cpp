/*
 * Builds the E-utilities summary types from a JSONReader, one JSON key per field: an author's name
 * and both parts of an identifier are required, while the author type and every article field may
 * be missing.
 */
#include "Catalogs/PubMedArticle.h"

#include "Platform/JSONReader.h"

namespace quillbrae {

PubMedAuthor PubMedAuthor::fromJSON(const JSONReader& reader)
{
    return {reader.required<std::string>("name"), reader.optional<std::string>("authtype")};
}

PubMedArticleID PubMedArticleID::fromJSON(const JSONReader& reader)
{
    return {reader.required<std::string>("idtype"), reader.required<std::string>("value")};
}

PubMedArticle PubMedArticle::fromJSON(const JSONReader& reader)
{
    // Designated initializers must follow the member order declared in PubMedArticle.h.
    return {
        .title = reader.optional<std::string>("title"),
        .authors = reader.optional<std::vector<PubMedAuthor>>("authors"),
        .sortpubdate = reader.optional<std::string>("sortpubdate"),
        .pubdate = reader.optional<std::string>("pubdate"),
        .source = reader.optional<std::string>("source"),
        .articleids = reader.optional<std::vector<PubMedArticleID>>("articleids"),
    };
}

} // namespace quillbrae
