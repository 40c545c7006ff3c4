#pragma once

#include "Inventory/PerceptualDuplicateGroup.h"
#include "Platform/UUID.h"

#include <cstdint>
#include <vector>

namespace quillbrae {

// Groups images whose perceptual hashes differ in at most a threshold number of bits, transitively.
namespace PerceptualDuplicateGrouper {

constexpr int kDefaultThreshold = 6;

struct HashedImage {
    UUID id;
    std::uint64_t hash;
};

// Only groups of two or more, in the order of their ids. A threshold of 0 groups equal hashes
// only; a negative one groups nothing.
std::vector<PerceptualDuplicateGroup> group(const std::vector<HashedImage>& images, int threshold = kDefaultThreshold);

} // namespace PerceptualDuplicateGrouper

} // namespace quillbrae
