#include "Inventory/PerceptualImageHasher.h"

#include "Inventory/PerceptualHashError.h"
#include "Platform/Cancellation.h"
#include "Platform/PixPointer.h"
#include "Platform/RegularFile.h"
#include "Platform/RegularFileError.h"

#include <leptonica/allheaders.h>

#include <bit>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace quillbrae::PerceptualImageHasher {
namespace {

constexpr int kSide = 8;

[[noreturn]] void unreadable()
{
    throw PerceptualHashError(PerceptualHashError::Kind::unreadable);
}

RegularFile openImage(const std::filesystem::path& file)
{
    try {
        return RegularFile::open(file);
    } catch (const RegularFileError&) {
        unreadable();
    }
}

std::uint32_t littleEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// The pixel count that the file's header announces. Leptonica learns the size of a GIF or BMP only
// by decoding the whole image, so those two headers are read here.
std::uint64_t announcedPixels(const RegularFile& image, const std::string& descriptorPath)
{
    unsigned char start[26] = {};
    const ssize_t got = ::pread(image.descriptor(), start, sizeof start, 0);
    if (got < 12)
        unreadable();
    l_int32 format = IFF_UNKNOWN;
    if (findFileFormatBuffer(start, &format) != 0)
        unreadable();
    if (format == IFF_GIF)
        return std::uint64_t{littleEndian(start + 6, 2)} * littleEndian(start + 8, 2);
    if (format == IFF_BMP) {
        if (got < 26)
            unreadable();
        // Signed: a negative height means rows are stored top-down.
        const auto width = static_cast<std::int32_t>(littleEndian(start + 18, 4));
        const auto height = static_cast<std::int32_t>(littleEndian(start + 22, 4));
        return static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(width)))
            * static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(height)));
    }
    l_int32 width = 0;
    l_int32 height = 0;
    if (pixReadHeader(descriptorPath.c_str(), &format, &width, &height, nullptr, nullptr, nullptr) != 0 || width <= 0
        || height <= 0)
        unreadable();
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

} // namespace

std::uint64_t hash(const std::filesystem::path& file, std::stop_token stopToken)
{
    silenceLeptonica();
    // The decoder reads the checked descriptor through its /proc name, so what is decoded is the
    // regular file that was opened, never what a swapped path would lead to.
    const RegularFile image = openImage(file);
    const std::string descriptorPath = "/proc/self/fd/" + std::to_string(image.descriptor());

    if (announcedPixels(image, descriptorPath) > kMaximumPixels)
        unreadable();

    throwIfCancelled(stopToken);
    const PixPointer decoded{pixRead(descriptorPath.c_str())};
    if (!decoded)
        unreadable();
    // Decoders may keep more pixels than the header announced (some formats only tell at decoding).
    if (static_cast<std::uint64_t>(pixGetWidth(decoded.get())) * static_cast<std::uint64_t>(pixGetHeight(decoded.get()))
        > kMaximumPixels)
        unreadable();
    const PixPointer grey{pixConvertTo8(decoded.get(), 0)};
    if (!grey)
        unreadable();
    const PixPointer small{pixScaleToSize(grey.get(), kSide, kSide)};
    if (!small || pixGetWidth(small.get()) != kSide || pixGetHeight(small.get()) != kSide
        || pixGetDepth(small.get()) != 8)
        unreadable();

    unsigned values[kSide * kSide];
    unsigned sum = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            l_uint32 value = 0;
            pixGetPixel(small.get(), x, y, &value);
            values[y * kSide + x] = value;
            sum += value;
        }
    }
    const unsigned mean = sum / (kSide * kSide);
    std::uint64_t result = 0;
    for (int i = 0; i < kSide * kSide; ++i) {
        if (values[i] >= mean)
            result |= std::uint64_t{1} << i;
    }
    return result;
}

int hammingDistance(std::uint64_t lhs, std::uint64_t rhs)
{
    return std::popcount(lhs ^ rhs);
}

} // namespace quillbrae::PerceptualImageHasher
