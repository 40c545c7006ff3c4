#pragma once

#include "Citation/Citation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

// Turns the on-device model's answer into a citation; an answer without a usable title gives none.
namespace FoundationCitationMapper {

// The title, year and DOI are kept exactly as given; each author name may hold several people.
std::optional<Citation> citation(const std::optional<std::string>& title, const std::vector<std::string>& authorNames,
                                 std::optional<std::int64_t> year, const std::optional<std::string>& doi,
                                 const std::optional<std::string>& venue);

// The same for authors already told apart into family and given names.
std::optional<Citation> citationWithAuthors(const std::optional<std::string>& title,
                                            std::vector<CitationAuthor> authors, std::optional<std::int64_t> year,
                                            const std::optional<std::string>& doi,
                                            const std::optional<std::string>& venue);

} // namespace FoundationCitationMapper

} // namespace quillbrae
