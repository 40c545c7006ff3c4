#include "Inventory/FolderScanError.h"

namespace quillbrae {

const char* FolderScanError::what() const noexcept
{
    switch (kind_) {
    case Kind::entryUnreadable:
        return "a folder entry could not be described";
    }
    return "folder scan error";
}

} // namespace quillbrae
