#pragma once

#include "Platform/Text.h"

#include <optional>
#include <string>

namespace quillbrae {

// Both absent, or both present and canonically equivalent.
inline bool equivalentOptionalText(const std::optional<std::string>& lhs, const std::optional<std::string>& rhs)
{
    if (!lhs || !rhs)
        return !lhs && !rhs;
    return canonicallyEquivalent(*lhs, *rhs);
}

} // namespace quillbrae
