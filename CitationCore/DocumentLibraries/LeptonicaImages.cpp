#include "DocumentLibraries/DocumentLibraryModule.h"

#include <leptonica/allheaders.h>

#include <cstdlib>

#include <unistd.h>

namespace quillbrae {
namespace {

struct PixDestroyer {
    void operator()(Pix* pix) const noexcept { pixDestroy(&pix); }
};

using OwnedPix = std::unique_ptr<Pix, PixDestroyer>;

std::uint32_t littleEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// The pixel count that the file's header announces. Leptonica learns the size of a GIF or BMP only
// by decoding the whole image, so those two headers are read here.
std::optional<std::uint64_t> announcedPixels(int descriptor, const std::string& descriptorPath)
{
    unsigned char start[26] = {};
    const ssize_t got = ::pread(descriptor, start, sizeof start, 0);
    if (got < 12)
        return std::nullopt;
    l_int32 format = IFF_UNKNOWN;
    if (findFileFormatBuffer(start, &format) != 0)
        return std::nullopt;
    if (format == IFF_GIF)
        return std::uint64_t{littleEndian(start + 6, 2)} * littleEndian(start + 8, 2);
    if (format == IFF_BMP) {
        if (got < 26)
            return std::nullopt;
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
        return std::nullopt;
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

std::uint64_t pixelCount(const Pix& image)
{
    return static_cast<std::uint64_t>(pixGetWidth(&image)) * static_cast<std::uint64_t>(pixGetHeight(&image));
}

} // namespace

std::optional<DocumentLibraries::ImageSize> DocumentLibraryModule::readImageSize(const std::string& path) const
{
    l_int32 format = 0, width = 0, height = 0, bitsPerSample = 0, samplesPerPixel = 0, hasColormap = 0;
    if (pixReadHeader(path.c_str(), &format, &width, &height, &bitsPerSample, &samplesPerPixel, &hasColormap) != 0)
        return std::nullopt;
    return ImageSize{width, height};
}

PixPointer DocumentLibraryModule::readImage(const std::string& path) const
{
    return PixPointer{pixRead(path.c_str())};
}

void DocumentLibraryModule::destroyImage(Pix* image) const noexcept
{
    pixDestroy(&image);
}

std::optional<std::uint64_t> DocumentLibraryModule::averageImageHash(int descriptor, std::uint64_t maximumPixels,
                                                                     std::stop_token stopToken) const
{
    constexpr int side = 8;
    // The decoder reads the checked descriptor through its /proc name, so what is decoded is the
    // regular file that was opened, never what a swapped path would lead to.
    const std::string descriptorPath = "/proc/self/fd/" + std::to_string(descriptor);
    const std::optional<std::uint64_t> announced = announcedPixels(descriptor, descriptorPath);
    if (!announced || *announced > maximumPixels || stopToken.stop_requested())
        return std::nullopt;

    const OwnedPix decoded{pixRead(descriptorPath.c_str())};
    // Decoders may keep more pixels than the header announced (some formats only tell at decoding).
    if (!decoded || pixelCount(*decoded) > maximumPixels)
        return std::nullopt;
    const OwnedPix grey{pixConvertTo8(decoded.get(), 0)};
    if (!grey)
        return std::nullopt;
    const OwnedPix small{pixScaleToSize(grey.get(), side, side)};
    if (!small || pixGetWidth(small.get()) != side || pixGetHeight(small.get()) != side
        || pixGetDepth(small.get()) != 8)
        return std::nullopt;

    unsigned values[side * side];
    unsigned sum = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            l_uint32 value = 0;
            pixGetPixel(small.get(), x, y, &value);
            values[y * side + x] = value;
            sum += value;
        }
    }
    const unsigned mean = sum / (side * side);
    std::uint64_t result = 0;
    for (int i = 0; i < side * side; ++i) {
        if (values[i] >= mean)
            result |= std::uint64_t{1} << i;
    }
    return result;
}

} // namespace quillbrae
