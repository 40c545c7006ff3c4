#pragma once

#include <optional>
#include <vector>

namespace quillbrae {

// The first element of a list that a catalog reply may leave out; absent for a missing or empty list.
template <typename T>
std::optional<T> firstElement(const std::optional<std::vector<T>>& list)
{
    if (!list || list->empty())
        return std::nullopt;
    return list->front();
}

} // namespace quillbrae
