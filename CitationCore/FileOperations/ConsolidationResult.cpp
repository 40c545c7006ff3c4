/*
 * Turns each outcome kind into the short word a report shows.
 */
#include "FileOperations/ConsolidationResult.h"

namespace quillbrae {

std::string ConsolidationResult::Outcome::label() const
{
    switch (kind) {
    case Kind::copied:
        return "copied";
    case Kind::skippedDuplicate:
        return "duplicate";
    case Kind::skippedExisting:
        return "exists";
    case Kind::failed:
        return "failed: " + message;
    case Kind::cancelled:
        return "cancelled";
    }
    // Reached only for a kind value outside the listed enumerators.
    return {};
}

} // namespace quillbrae
