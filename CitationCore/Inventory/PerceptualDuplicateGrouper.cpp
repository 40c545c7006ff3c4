/*
 * Gathers images with close perceptual hashes into groups. The images are copied and sorted by id,
 * every pair is compared once, and pairs within the threshold are joined in disjoint sets. Each
 * set of two or more becomes a group whose id is its front member's text, and whose maxDistance
 * covers every pair inside it.
 */
#include "Inventory/PerceptualDuplicateGrouper.h"

#include "Inventory/DisjointSets.h"
#include "Inventory/PerceptualImageHasher.h"

#include <algorithm>

namespace quillbrae::PerceptualDuplicateGrouper {

std::vector<PerceptualDuplicateGroup> group(const std::vector<HashedImage>& images, int threshold)
{
    // A copy leaves the caller's vector in its own order.
    std::vector<HashedImage> sorted = images;
    // Identifiers order as their canonical texts do.
    std::ranges::stable_sort(sorted, {}, &HashedImage::id);

    DisjointSets sets(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        for (std::size_t j = i + 1; j < sorted.size(); ++j) {
            // A Hamming distance is never negative, so a negative threshold joins no pair.
            if (PerceptualImageHasher::hammingDistance(sorted[i].hash, sorted[j].hash) <= threshold)
                sets.join(i, j);
        }
    }

    std::vector<PerceptualDuplicateGroup> groups;
    for (const std::vector<std::size_t>& members : sets.setsOfSeveral()) {
        PerceptualDuplicateGroup group{sorted[members.front()].id.uuidString(), {}, 0};
        for (std::size_t a = 0; a < members.size(); ++a) {
            group.memberIDs.push_back(sorted[members[a]].id);
            // Every pair in the group counts, not only the ones that were joined. For hashes 0,
            // 0x0F and 0x7F, the neighbouring pairs are 4 and 3 bits apart and get chained
            // together, yet 0 and 0x7F are 7 bits apart, so maxDistance is 7, above a threshold of
            // 6.
            for (std::size_t b = a + 1; b < members.size(); ++b)
                group.maxDistance =
                    std::max(group.maxDistance,
                             PerceptualImageHasher::hammingDistance(sorted[members[a]].hash, sorted[members[b]].hash));
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace quillbrae::PerceptualDuplicateGrouper
