/*
 * Keeps union-find as one parent vector in which a root points at itself. Joining always keeps the
 * smaller root, and root() shortens paths as it walks them.
 */
#include "Inventory/DisjointSets.h"

#include <algorithm>
#include <numeric>

namespace quillbrae {

DisjointSets::DisjointSets(std::size_t count) : parent_(count)
{
    std::iota(parent_.begin(), parent_.end(), std::size_t{0});
}

std::size_t DisjointSets::root(std::size_t position)
{
    std::size_t top = position;
    while (parent_[top] != top)
        top = parent_[top];
    // The second pass repoints each visited position at the top, so later walks take one step;
    // exchange hands back the old parent to move on.
    while (parent_[position] != top)
        position = std::exchange(parent_[position], top);
    return top;
}

std::optional<std::pair<std::size_t, std::size_t>> DisjointSets::join(std::size_t lhs, std::size_t rhs)
{
    const std::size_t lhsRoot = root(lhs);
    const std::size_t rhsRoot = root(rhs);
    if (lhsRoot == rhsRoot)
        return std::nullopt;
    const auto [kept, attached] = std::minmax(lhsRoot, rhsRoot);
    parent_[attached] = kept;
    return std::pair{kept, attached};
}

std::vector<std::vector<std::size_t>> DisjointSets::setsOfSeveral()
{
    std::vector<std::vector<std::size_t>> byRoot(parent_.size());
    for (std::size_t position = 0; position < parent_.size(); ++position)
        byRoot[root(position)].push_back(position);
    // Sets land in byRoot at their root's index, so dropping the small ones leaves them ordered by
    // root; parents {0,0,2} give {{0,1}}.
    std::erase_if(byRoot, [](const std::vector<std::size_t>& set) { return set.size() < 2; });
    return byRoot;
}

} // namespace quillbrae
