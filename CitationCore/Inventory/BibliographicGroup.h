#pragma once

#include "Platform/UUID.h"

#include <string>
#include <vector>

namespace quillbrae {

// Documents whose citations point to the same work.
struct BibliographicGroup {
    // The canonical text of the first member's id.
    std::string id;
    // In the order of their ids' canonical texts.
    std::vector<UUID> memberIDs;
    // "doi", "arxiv", "isbn" or "metadata": the strongest match that joined two of its members.
    std::string matchReason;

    friend bool operator==(const BibliographicGroup&, const BibliographicGroup&) = default;
};

} // namespace quillbrae
