#pragma once

#include "Citation/Citation.h"

#include <optional>
#include <string>

namespace quillbrae {

// The outcome of reconciling an extracted citation with catalog records.
struct ReconciledCitation {
    Citation citation; // the merged citation on a match, else the extracted one unchanged
    bool matchedSource = false;
    bool needsReview = false;
    std::optional<std::string> source; // the matching catalog's label, from the sourced reconciliation

    // Citations by their own equality, texts by canonical equivalence.
    friend bool operator==(const ReconciledCitation& lhs, const ReconciledCitation& rhs);
};

} // namespace quillbrae
