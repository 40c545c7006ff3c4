#pragma once

#include "Platform/UUID.h"

#include <optional>
#include <string>

namespace quillbrae {

// Where one document goes in the library folder, or which document's copy it shares.
struct PlannedCopy {
    UUID itemID;
    std::string destinationFilename;
    // Sub-folder of the library, components separated by "/"; none is the library folder itself.
    std::optional<std::string> relativeDirectory;
    // Set when the item's content equals that item's: no copy of its own is made.
    std::optional<UUID> duplicateOfID;

    // The folder, "/" and the file name; the file name alone without a folder.
    std::string destinationRelativePath() const;

    friend bool operator==(const PlannedCopy&, const PlannedCopy&) = default;
};

} // namespace quillbrae
