#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace quillbrae {

// Puts `inserted` into `ordered`, which is in the order `before` gives, each where a binary search
// places it: a few new elements cost a few comparisons each and one pass over the others, where a
// merge would compare every element. Elements equal under `before` keep `ordered`'s ones first.
template <class T, class Before>
void insertInOrder(std::vector<T>& ordered, std::vector<T> inserted, Before before)
{
    std::ranges::sort(inserted, before);
    std::vector<T> merged;
    merged.reserve(ordered.size() + inserted.size());
    auto from = ordered.begin();
    for (T& value : inserted) {
        const auto place = std::upper_bound(from, ordered.end(), value, before);
        merged.insert(merged.end(), std::make_move_iterator(from), std::make_move_iterator(place));
        merged.push_back(std::move(value));
        from = place;
    }
    merged.insert(merged.end(), std::make_move_iterator(from), std::make_move_iterator(ordered.end()));
    ordered = std::move(merged);
}

} // namespace quillbrae
