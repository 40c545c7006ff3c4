#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>

namespace quillbrae {

// A 64-bit average hash that survives re-encoding, resizing and small edits: the image is reduced
// to 8 x 8 grey pixels, and bit i (bit 0 the least significant) is set when pixel i, counted row
// by row from the top left, is at least the mean of the 64.
namespace PerceptualImageHasher {

// Images above this many pixels, by their header, are refused before they are decoded.
constexpr std::uint64_t kMaximumPixels = 100'000'000;

// Only the first frame or page of a file counts. Throws PerceptualHashError (unreadable), and
// CancellationError when the stop token was triggered before the image was decoded.
std::uint64_t hash(const std::filesystem::path& file, std::stop_token stopToken);

// The number of bit positions in which the two hashes differ.
int hammingDistance(std::uint64_t lhs, std::uint64_t rhs);

} // namespace PerceptualImageHasher

} // namespace quillbrae
