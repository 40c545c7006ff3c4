#pragma once

#include "Platform/Text.h"

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

// Workbench records compare their texts by canonical equivalence, so the same name typed in
// composed or decomposed form is the same name.
inline bool sameText(const std::string& a, const std::string& b)
{
    return canonicallyEquivalent(a, b);
}

inline bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    return a.has_value() == b.has_value() && (!a || canonicallyEquivalent(*a, *b));
}

inline bool sameText(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t index = 0; index < a.size(); ++index)
        if (!canonicallyEquivalent(a[index], b[index]))
            return false;
    return true;
}

} // namespace quillbrae
