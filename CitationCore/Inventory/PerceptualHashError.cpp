#include "Inventory/PerceptualHashError.h"

namespace quillbrae {

const char* PerceptualHashError::what() const noexcept
{
    switch (kind_) {
    case Kind::unreadable:
        return "the image could not be read";
    }
    return "perceptual hash error";
}

} // namespace quillbrae
