#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace quillbrae {

// Union-find over positions 0..n-1 in which a set's root is always its smallest position, so the
// groupers' results depend only on the order of their items.
class DisjointSets {
public:
    explicit DisjointSets(std::size_t count);

    // Compresses the path walked: every position on it then points at the root.
    std::size_t root(std::size_t position);

    // Attaches the larger of the two roots below the smaller; gives (kept root, attached root), or
    // nothing when both positions were in one set already.
    std::optional<std::pair<std::size_t, std::size_t>> join(std::size_t lhs, std::size_t rhs);

    // The sets of two or more positions, each in position order, ordered by their roots.
    std::vector<std::vector<std::size_t>> setsOfSeveral();

private:
    std::vector<std::size_t> parent_;
};

} // namespace quillbrae
