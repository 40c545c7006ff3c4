/*
 * Tests the perceptual hasher, the duplicate grouper and the group's JSON form. Images are written
 * with leptonica into a temporary folder: flat and patterned greys to pin down the bit layout, one
 * scene at two sizes and in two formats, a two-page TIFF, and files that must be refused. Tables
 * of hashes with test ids then check grouping, distances and ordering, and one group is encoded
 * and decoded again.
 */
#include "Inventory/PerceptualDuplicateGrouper.h"
#include "Inventory/PerceptualHashError.h"
#include "Inventory/PerceptualImageHasher.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/PixPointer.h"
#include "TemporaryDirectory.h"
#include "TestIDs.h"

#include <leptonica/allheaders.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace quillbrae {
namespace {

using testing::TemporaryDirectory;
using testing::testID;
namespace fs = std::filesystem;

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

// Writes an 8-bit grey image whose pixel (x, y) has the given value.
void writeGrey(const fs::path& path, int width, int height, int format,
               const std::function<unsigned(int x, int y)>& value)
{
    // Keeps leptonica from printing messages during tests.
    setMsgSeverity(L_SEVERITY_NONE);
    const PixPointer pix{pixCreate(width, height, 8)};
    ASSERT_TRUE(pix);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixSetPixel(pix.get(), x, y, value(x, y));
    // An ASSERT here only ends this helper; the calling test goes on.
    ASSERT_EQ(pixWrite(path.c_str(), pix.get(), format), 0) << path;
}

std::uint64_t hashOf(const fs::path& path)
{
    // A default stop token is never stopped, so these calls never cancel.
    return PerceptualImageHasher::hash(path, {});
}

TEST(PerceptualImageHasher, HashesTheDocumentedPatterns)
{
    TemporaryDirectory folder;
    // In a flat image every pixel equals the mean, so every bit is set; black gives the same
    // all-ones hash.
    writeGrey(folder / "grey.png", 40, 30, IFF_PNG, [](int, int) { return 128u; });
    writeGrey(folder / "black.png", 16, 16, IFF_PNG, [](int, int) { return 0u; });
    writeGrey(folder / "halves.png", 8, 8, IFF_PNG, [](int x, int) { return x < 4 ? 255u : 0u; });
    // One white row out of eight puts the mean at 255 × 8 / 64 = 31.875, so only row 0's pixels
    // reach it.
    writeGrey(folder / "top.png", 8, 8, IFF_PNG, [](int, int y) { return y == 0 ? 255u : 0u; });

    EXPECT_EQ(hashOf(folder / "grey.png"), kAllOnes);
    EXPECT_EQ(hashOf(folder / "black.png"), kAllOnes);
    // The left columns fill the low bits of each row's byte.
    EXPECT_EQ(hashOf(folder / "halves.png"), 0x0F0F0F0F0F0F0F0Fu);
    // The first row of the image is the lowest byte.
    EXPECT_EQ(hashOf(folder / "top.png"), 0xFFu);
}

TEST(PerceptualImageHasher, SurvivesResizingAndReencoding)
{
    TemporaryDirectory folder;
    // A diagonal gradient with an inverted block in the top-left, scaled to the given size, so
    // both files show the same picture.
    const auto scene = [](int size) {
        return [size](int x, int y) {
            const unsigned diagonal = static_cast<unsigned>((x + y) * 255 / (2 * size));
            return x < size / 3 && y < size / 2 ? 255u - diagonal : diagonal;
        };
    };
    writeGrey(folder / "large.png", 640, 640, IFF_PNG, scene(640));
    // A different size, format and lossy encoding than the PNG.
    writeGrey(folder / "small.jpg", 97, 97, IFF_JFIF_JPEG, scene(97));
    const std::uint64_t large = hashOf(folder / "large.png");
    const std::uint64_t small = hashOf(folder / "small.jpg");
    EXPECT_LE(PerceptualImageHasher::hammingDistance(large, small), PerceptualDuplicateGrouper::kDefaultThreshold);
    // Rules out a pass that comes only from both images hashing to all ones, as flat images do.
    EXPECT_NE(large, kAllOnes);
}

TEST(PerceptualImageHasher, HashesTheFirstPageOnly)
{
    TemporaryDirectory folder;
    const fs::path path = folder / "pages.tif";
    setMsgSeverity(L_SEVERITY_NONE);
    const PixPointer uniform{pixCreate(16, 16, 8)};
    const PixPointer halves{pixCreate(16, 16, 8)};
    // Both pages start at the largest 8-bit value.
    pixSetAll(uniform.get());
    pixSetAll(halves.get());
    // Clears columns 8 to 15, so the second page alone would not hash to all ones.
    pixRasterop(halves.get(), 8, 0, 8, 16, PIX_CLR, nullptr, 0, 0);
    ASSERT_EQ(pixWriteTiff(path.c_str(), uniform.get(), IFF_TIFF_ZIP, "w"), 0);
    // "a" appends a second page to the file written just before.
    ASSERT_EQ(pixWriteTiff(path.c_str(), halves.get(), IFF_TIFF_ZIP, "a"), 0);
    // All ones matches only the flat first page.
    EXPECT_EQ(hashOf(path), kAllOnes);
}

TEST(PerceptualImageHasher, RefusesWhatIsNoReadableImage)
{
    TemporaryDirectory folder;
    testing::writeFile(folder / "text.png", "not an image at all");
    writeGrey(folder / "real.png", 8, 8, IFF_PNG, [](int, int) { return 7u; });
    // Points at a readable image, so its refusal comes from the link itself.
    fs::create_symlink(folder / "real.png", folder / "link.png");
    // A FIFO with no writer, which a plain read would wait on.
    ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    {
        // Above the pixel limit by its header; 1 bit per pixel keeps the fixture small.
        const PixPointer huge{pixCreate(10'001, 10'001, 1)};
        ASSERT_TRUE(huge);
        ASSERT_EQ(pixWrite((folder / "huge.png").c_str(), huge.get(), IFF_PNG), 0);
    }
    {
        // Formats whose size leptonica learns only by decoding them whole.
        const PixPointer huge{pixCreate(10'001, 10'001, 1)};
        ASSERT_EQ(pixWrite((folder / "huge.bmp").c_str(), huge.get(), IFF_BMP), 0);
        ASSERT_EQ(pixWrite((folder / "huge.gif").c_str(), huge.get(), IFF_GIF), 0);
    }
    // Each name must end in PerceptualHashError unreadable; any other exception leaves the test as
    // a failure.
    for (const char* name : {"text.png", "missing.png", "link.png", "pipe.png", "huge.png", "huge.bmp", "huge.gif"}) {
        try {
            hashOf(folder / name);
            // Reached only when hash returned a value.
            ADD_FAILURE() << name << " hashed";
        } catch (const PerceptualHashError& error) {
            EXPECT_EQ(error, PerceptualHashError(PerceptualHashError::Kind::unreadable)) << name;
        }
    }
}

TEST(PerceptualImageHasher, CountsDifferingBits)
{
    EXPECT_EQ(PerceptualImageHasher::hammingDistance(0x1234, 0x1234), 0);
    EXPECT_EQ(PerceptualImageHasher::hammingDistance(0, kAllOnes), 64);
    EXPECT_EQ(PerceptualImageHasher::hammingDistance(0b1011, 0b0001), 2);
}

// expected lists each group as the numbers of its test ids, in id order, plus its maxDistance.
struct PerceptualCase {
    std::string_view name;
    std::vector<PerceptualDuplicateGrouper::HashedImage> images;
    int threshold;
    std::vector<std::pair<std::vector<std::uint8_t>, int>> expected;
};

// Seven bits set: 7 bits from 0, one more than the default threshold.
const std::uint64_t kSevenBits = 0x7F;

// Inputs come out of id order so the expectations also check sorting. In "two groups", 0 and 1 are
// one bit apart and so are the two near-all-ones hashes, while each cross pair is at least 63 bits
// apart.
const PerceptualCase kPerceptualCases[] = {
    {"no images", {}, 6, {}},
    {"one image", {{testID(1), 0}}, 6, {}},
    {"seven bits apart", {{testID(1), 0}, {testID(2), kSevenBits}}, 6, {}},
    {"chained through a third", {{testID(3), 0x0F}, {testID(1), 0}, {testID(2), kSevenBits}}, 6, {{{1, 2, 3}, 7}}},
    {"identical", {{testID(2), 42}, {testID(1), 42}}, 0, {{{1, 2}, 0}}},
    {"threshold 0 needs equal hashes", {{testID(1), 42}, {testID(2), 43}}, 0, {}},
    {"negative threshold", {{testID(1), 42}, {testID(2), 42}}, -1, {}},
    {"far apart", {{testID(1), 0}, {testID(2), kAllOnes}, {testID(3), 0xFFFF'FFFF}}, 6, {}},
    {"two groups",
     {{testID(4), kAllOnes}, {testID(1), 0}, {testID(3), 1}, {testID(2), kAllOnes - 1}},
     6,
     {{{1, 3}, 1}, {{2, 4}, 1}}},
};

TEST(PerceptualDuplicateGrouper, GroupsCloseHashesTransitively)
{
    for (const auto& c : kPerceptualCases) {
        std::vector<PerceptualDuplicateGroup> expected;
        for (const auto& [numbers, maxDistance] : c.expected) {
            std::vector<UUID> members;
            for (const auto n : numbers)
                members.push_back(testID(n));
            // The group id is the text of the first member's id, as the grouper sets it.
            expected.push_back({members.front().uuidString(), members, maxDistance});
        }
        EXPECT_EQ(PerceptualDuplicateGrouper::group(c.images, c.threshold), expected) << c.name;
    }
}

TEST(PerceptualDuplicateGroup, EncodesAndDecodes)
{
    const PerceptualDuplicateGroup group{testID(1).uuidString(), {testID(1), testID(2)}, 3};
    // The expected text fixes both the key order and the form of each id.
    const std::string json = encodeJSON(nlohmann::ordered_json(group));
    EXPECT_EQ(json,
              R"({"id":"00000000-0000-0000-0000-000000000001","memberIDs":["00000000-0000-0000-0000-000000000001",)"
              R"("00000000-0000-0000-0000-000000000002"],"maxDistance":3})");
    const nlohmann::json parsed = parseJSON(json);
    // Decoding what was encoded must give an equal group.
    EXPECT_EQ(PerceptualDuplicateGroup::fromJSON(JSONReader(parsed)), group);
}

} // namespace
} // namespace quillbrae
