#pragma once

#include "Citation/Citation.h"
#include "Providers/CorvaneCitationDTO.h"

#include <optional>

namespace quillbrae::CorvaneCitationMapper {

// The system's citation for the gateway's proposal: absent without a title that has more than
// white space. The title is trimmed and the DOI lower-cased; every other value is taken as given,
// an absent type becoming "document". The PubMed and arXiv identifiers are dropped.
std::optional<Citation> citation(const CorvaneCitationDTO& from);

} // namespace quillbrae::CorvaneCitationMapper
