/*
 * Turns an outcome into its short display text, adding the message only for failures.
 */
#include "FileOperations/RenameResult.h"

namespace quillbrae {

std::string RenameResult::Outcome::label() const
{
    switch (kind) {
    case Kind::renamed:
        return "renamed";
    case Kind::skippedExisting:
        return "exists";
    case Kind::failed:
        return "failed: " + message;
    case Kind::cancelled:
        return "cancelled";
    }
    // Reached only for a kind outside the four enumerators.
    return {};
}

} // namespace quillbrae
