/*
 * Gives each error kind a fixed name for what(); a value outside the switch falls back to the
 * class name.
 */
#include "Inventory/PerceptualHashError.h"

namespace quillbrae {

const char* PerceptualHashError::what() const noexcept
{
    switch (kind_) {
    case Kind::unreadable:
        return "PerceptualHashError.unreadable";
    }
    return "PerceptualHashError";
}

} // namespace quillbrae
