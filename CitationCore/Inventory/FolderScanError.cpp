/*
 * Gives FolderScanError a fixed message per kind, with a generic fallback.
 */
#include "Inventory/FolderScanError.h"

namespace quillbrae {

const char* FolderScanError::what() const noexcept
{
    switch (kind_) {
    case Kind::entryUnreadable:
        return "FolderScanError.entryUnreadable";
    }
    // Reached only when kind_ holds a value not named in the switch.
    return "FolderScanError";
}

} // namespace quillbrae
