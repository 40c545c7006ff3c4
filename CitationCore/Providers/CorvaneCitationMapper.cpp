#include "Providers/CorvaneCitationMapper.h"

#include "Platform/Text.h"

namespace quillbrae::CorvaneCitationMapper {

std::optional<Citation> citation(const CorvaneCitationDTO& from)
{
    if (!from.title)
        return std::nullopt;
    std::string title = trimmedWhitespaceAndNewlines(*from.title);
    if (title.empty())
        return std::nullopt;
    std::vector<CitationAuthor> authors;
    for (const auto& author : from.authors.value_or(std::vector<CorvaneAuthorDTO>{}))
        authors.emplace_back(author.family, author.given);
    std::optional<std::string> doi;
    if (from.doi)
        doi = lowercased(*from.doi);
    return Citation(from.type.value_or("document"), std::move(title), std::move(authors), from.issuedYear,
                    std::move(doi), from.containerTitle, from.publisher, from.isbn, from.url);
}

} // namespace quillbrae::CorvaneCitationMapper
