/*
 * Builds a citation of type "document" from the model's answer fields. citation() runs each author
 * string through AuthorParser and joins the resulting people in order. citationWithAuthors()
 * refuses a missing or whitespace-only title and passes every other value through as given.
 */
#include "Citation/FoundationCitationMapper.h"

#include "Citation/AuthorParser.h"

#include "Platform/Text.h"

namespace quillbrae {

std::optional<Citation> FoundationCitationMapper::citation(const std::optional<std::string>& title,
                                                           const std::vector<std::string>& authorNames,
                                                           std::optional<std::int64_t> year,
                                                           const std::optional<std::string>& doi,
                                                           const std::optional<std::string>& venue)
{
    std::vector<CitationAuthor> authors;
    for (const auto& name : authorNames) {
        // One string may yield several people or none; for example, "Jane A. Smith and John Doe"
        // gives two and " " gives none.
        auto parsed = AuthorParser::parse(name);
        authors.insert(authors.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
    }
    return citationWithAuthors(title, std::move(authors), year, doi, venue);
}

std::optional<Citation> FoundationCitationMapper::citationWithAuthors(const std::optional<std::string>& title,
                                                                      std::vector<CitationAuthor> authors,
                                                                      std::optional<std::int64_t> year,
                                                                      const std::optional<std::string>& doi,
                                                                      const std::optional<std::string>& venue)
{
    // The title is only trimmed for this check; the stored title keeps its surrounding whitespace.
    if (!title || trimmedWhitespaceAndNewlines(*title).empty())
        return std::nullopt;
    return Citation("document", title, std::move(authors), year, doi, venue);
}

} // namespace quillbrae
