/*
 * Fingerprints an image file. It opens the path as a regular file, asks the loaded document
 * libraries for an average hash of its descriptor under the pixel cap, and checks for cancellation
 * before looking at the result. Every open failure and every absent hash become
 * PerceptualHashError unreadable.
 */
#include "Inventory/PerceptualImageHasher.h"

#include "Inventory/PerceptualHashError.h"
#include "Platform/Cancellation.h"
#include "Platform/DocumentLibraries.h"
#include "Platform/RegularFile.h"
#include "Platform/RegularFileError.h"

#include <bit>

namespace quillbrae::PerceptualImageHasher {
namespace {

[[noreturn]] void unreadable()
{
    throw PerceptualHashError(PerceptualHashError::Kind::unreadable);
}

// Any RegularFileError becomes the single unreadable kind; unreadable never returns, so no value
// is needed after the catch.
RegularFile openImage(const std::filesystem::path& file)
{
    try {
        return RegularFile::open(file);
    } catch (const RegularFileError&) {
        unreadable();
    }
}

} // namespace

std::uint64_t hash(const std::filesystem::path& file, std::stop_token stopToken)
{
    const RegularFile image = openImage(file);
    const std::optional<std::uint64_t> fingerprint =
        DocumentLibraries::loaded().averageImageHash(image.descriptor(), kMaximumPixels, stopToken);
    // The module gives no hash once a stop is requested.
    throwIfCancelled(stopToken);
    // Checked after cancellation, so a stopped call throws a cancellation error rather than
    // unreadable.
    if (!fingerprint)
        unreadable();
    return *fingerprint;
}

int hammingDistance(std::uint64_t lhs, std::uint64_t rhs)
{
    // XOR keeps the bits that differ and popcount counts them; 0b1011 ^ 0b0001 is 0b1010, so the
    // distance is 2.
    return std::popcount(lhs ^ rhs);
}

} // namespace quillbrae::PerceptualImageHasher
