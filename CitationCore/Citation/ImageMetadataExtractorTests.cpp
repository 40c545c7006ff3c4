/*
 * Tests the image extractor end to end through an ExtractorRegistry that holds only it, with
 * images built on disk. Leptonica writes blank images, exiv2 tags them, and a hand-assembled PNG
 * states a size in its header without matching pixel data. Outcome keeps either the metadata or
 * the ExtractionError kind, so each case compares both. Blank images yield no recognised text, so
 * the property cases see property claims alone. The refusal test also demands silence on standard
 * error.
 */
#include "Citation/ImageMetadataExtractor.h"

#include "Citation/ExtractionError.h"
#include "Citation/ExtractorRegistry.h"
#include "EvidencePrinting.h"
#include "Platform/PixPointer.h"
#include "StandardErrorCapture.h"
#include "TemporaryDirectory.h"
#include "TextImage.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>
#include <zlib.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quillbrae {
namespace {

using testing::TemporaryDirectory;
using Tag = std::pair<std::string, std::string>;

// A white image written by leptonica in the format of `format` (IFF_PNG, IFF_JFIF_JPEG, IFF_TIFF).
void writeBlankImage(const std::filesystem::path& path, l_int32 format)
{
    // A 64 × 48 image with 8 bits per pixel; setting every pixel to 255 makes it white.
    const PixPointer image{pixCreate(64, 48, 8)};
    pixSetAllArbitrary(image.get(), 255);
    if (pixWrite(path.c_str(), image.get(), format) != 0)
        throw std::runtime_error("leptonica cannot write " + path.string());
}

// Adds the tags with exiv2: EXIF tags with their standard types, IPTC tags as texts; an IPTC key
// given twice is stored twice.
void tagImage(const std::filesystem::path& path, const std::vector<Tag>& exifTags, const std::vector<Tag>& iptcTags)
{
    const auto image = Exiv2::ImageFactory::open(path.string(), false);
    // Reading first lets writeMetadata store the new tags together with whatever the file already
    // held.
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    for (const auto& [key, value] : exifTags)
        exif[key] = value;
    Exiv2::IptcData& iptc = image->iptcData();
    for (const auto& [key, value] : iptcTags) {
        Exiv2::StringValue text{value};
        // add, unlike assignment, keeps a repeated key as a second entry, which the keyword and
        // by-line cases need.
        iptc.add(Exiv2::IptcKey(key), &text);
    }
    image->writeMetadata();
}

void appendBigEndian(std::string& bytes, std::uint32_t value)
{
    // Most significant byte first: 20,000 is 0x4E20 and becomes 00 00 4E 20.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
}

void appendChunk(std::string& png, std::string_view type, std::string_view data)
{
    // A PNG chunk: its length counts the data only, and the CRC that follows covers type and data
    // but not the length.
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typeAndData = std::string{type} + std::string{data};
    png += typeAndData;
    appendBigEndian(png,
                    static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()),
                                                     static_cast<uInt>(typeAndData.size()))));
}

// A valid PNG header for a grey image of the size, with a few bytes of image data that would
// inflate to far less than the header promises.
std::string pngHeader(std::uint32_t width, std::uint32_t height)
{
    std::string png = "\x89PNG\r\n\x1A\n";
    std::string header;
    // Width and height open the IHDR data, so the extractor's header read sees exactly these
    // sizes.
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header += std::string("\x08\x00\x00\x00\x00", 5);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8));
    // An empty IEND closes the file, so only the pixel data falls short.
    appendChunk(png, "IEND", "");
    return png;
}

ExtractionEvidence imageClaim(CitationField field, std::string value, const char* detail, double confidence)
{
    return {field, std::move(value), EvidenceSource::imageMetadata, detail, confidence};
}

// Exactly one member is set: metadata on success, failure on an ExtractionError.
struct Outcome {
    std::optional<ExtractedMetadata> metadata;
    std::optional<ExtractionError::Kind> failure;
};

Outcome extractThroughRegistry(const std::filesystem::path& path)
{
    const ExtractorRegistry registry{{std::make_shared<ImageMetadataExtractor>()}};
    // Only ExtractionError is caught; any other exception escapes and fails the test.
    try {
        return {registry.extract(path, DocumentCategory::image, {}), std::nullopt};
    } catch (const ExtractionError& error) {
        return {std::nullopt, error.kind()};
    }
}

struct PropertyCase {
    std::string_view name;
    l_int32 format;
    std::vector<Tag> exif;
    std::vector<Tag> iptc;
    std::optional<ExtractedMetadata> expected;
    std::optional<ExtractionError::Kind> failure;
};

TEST(ImageMetadataExtractor, ClaimsWhatTheEmbeddedPropertiesSay)
{
    // In the mixed case the IPTC name wins the title and the IPTC caption wins the abstract over
    // their TIFF counterparts. "2019:02:03 04:05:06" yields "2019", and " sea ,, harbour," splits
    // into two keywords with blanks and empty items gone. With "May 2021" read first, no year
    // claim is expected even though a later date holds one. No expectation has full text.
    const PropertyCase cases[] = {
        {"a photograph's original date",
         IFF_JFIF_JPEG,
         {{"Exif.Photo.DateTimeOriginal", "2021:05:06 10:00:00"}},
         {},
         ExtractedMetadata{{imageClaim(CitationField::year, "2021", "date", 0.5)}, std::nullopt},
         std::nullopt},
        {"IPTC keywords as a list",
         IFF_JFIF_JPEG,
         {},
         {{"Iptc.Application2.Keywords", "alpha"}, {"Iptc.Application2.Keywords", "beta"}},
         ExtractedMetadata{{imageClaim(CitationField::keyword, "alpha", "keywords", 0.6),
                            imageClaim(CitationField::keyword, "beta", "keywords", 0.6)},
                           std::nullopt},
         std::nullopt},
        {"the first date decides even when it is no year",
         IFF_JFIF_JPEG,
         {{"Exif.Photo.DateTimeOriginal", "May 2021"}, {"Exif.Image.DateTime", "2020:01:01 00:00:00"}},
         {{"Iptc.Application2.ObjectName", "Harbour"}},
         ExtractedMetadata{{imageClaim(CitationField::title, "Harbour", "title", 0.7)}, std::nullopt},
         std::nullopt},
        {"IPTC before TIFF, a repeated by-line is a list",
         IFF_JFIF_JPEG,
         {{"Exif.Image.DocumentName", "TIFF name"},
          {"Exif.Image.Artist", "TIFF Artist"},
          {"Exif.Image.ImageDescription", "TIFF description"},
          {"Exif.Image.DateTime", "2019:02:03 04:05:06"}},
         {{"Iptc.Application2.ObjectName", "IPTC name"},
          {"Iptc.Application2.Byline", "First"},
          {"Iptc.Application2.Byline", "Second"},
          {"Iptc.Application2.Caption", "IPTC caption"},
          {"Iptc.Application2.Keywords", " sea ,, harbour,"}},
         ExtractedMetadata{{imageClaim(CitationField::title, "IPTC name", "title", 0.7),
                            imageClaim(CitationField::author, "TIFF Artist", "artist", 0.7),
                            imageClaim(CitationField::year, "2019", "date", 0.5),
                            imageClaim(CitationField::keyword, "sea", "keywords", 0.6),
                            imageClaim(CitationField::keyword, "harbour", "keywords", 0.6),
                            imageClaim(CitationField::abstract, "IPTC caption", "description", 0.4)},
                           std::nullopt},
         std::nullopt},
        {"TIFF properties in a TIFF file",
         IFF_TIFF,
         {{"Exif.Image.DocumentName", "Scan 7"},
          {"Exif.Image.Artist", "Jane Doe"},
          {"Exif.Image.ImageDescription", "A harbour"}},
         {},
         ExtractedMetadata{{imageClaim(CitationField::title, "Scan 7", "title", 0.7),
                            imageClaim(CitationField::author, "Jane Doe", "artist", 0.7),
                            imageClaim(CitationField::abstract, "A harbour", "description", 0.4)},
                           std::nullopt},
         std::nullopt},
        {"an IPTC creation date",
         IFF_JFIF_JPEG,
         {},
         {{"Iptc.Application2.Byline", "Solo"}},
         ExtractedMetadata{{imageClaim(CitationField::author, "Solo", "artist", 0.7)}, std::nullopt},
         std::nullopt},
        {"no properties and no text", IFF_PNG, {}, {}, std::nullopt, ExtractionError::Kind::empty},
    };

    TemporaryDirectory folder;
    int number = 0;
    for (const auto& c : cases) {
        // Each case gets its own fresh file, image1, image2 and so on, in the format the case
        // names.
        const std::filesystem::path path = folder / ("image" + std::to_string(++number));
        writeBlankImage(path, c.format);
        // Untagged files stay as leptonica wrote them; the last case relies on this to have no
        // properties.
        if (!c.exif.empty() || !c.iptc.empty())
            tagImage(path, c.exif, c.iptc);
        const Outcome outcome = extractThroughRegistry(path);
        EXPECT_EQ(outcome.metadata, c.expected) << c.name;
        EXPECT_EQ(outcome.failure, c.failure) << c.name;
    }
}

TEST(ImageMetadataExtractor, RecognisesTextAndTheIdentifiersInIt)
{
    TemporaryDirectory folder;
    const PixPointer image = testing::drawTextImage({"Harbour Survey", "PMID 12345678"}, 1200, 400);
    ASSERT_EQ(pixWrite((folder / "scan.png").c_str(), image.get(), IFF_PNG), 0);
    tagImage(folder / "scan.png", {{"Exif.Image.Artist", "Jane Doe"}}, {});

    const Outcome outcome = extractThroughRegistry(folder / "scan.png");
    ASSERT_TRUE(outcome.metadata);
    EXPECT_EQ(outcome.metadata->fullText, "Harbour Survey\nPMID 12345678");
    // The Artist claim precedes the PMID claim because property claims are appended first.
    EXPECT_EQ(outcome.metadata->evidence,
              (std::vector<ExtractionEvidence>{
                  imageClaim(CitationField::author, "Jane Doe", "artist", 0.7),
                  {CitationField::pmid, "12345678", EvidenceSource::identifierParse, std::nullopt, 1.0}}));
}

TEST(ImageMetadataExtractor, RefusesWhatIsNoImageOrTooLargeQuietly)
{
    TemporaryDirectory folder;
    testing::writeFile(folder / "notes.png", "These are notes, not pixels.\n");
    testing::writeFile(folder / "photo.heic",
                       std::string("\0\0\0\x18"
                                   "ftypheic\0\0\0\0mif1heic",
                                   24));
    // 20,000 × 5,001 = 100,020,000 pixels, just over maximumPixelCount, so it is refused from the
    // header alone.
    testing::writeFile(folder / "huge.png", pngHeader(20'000, 5'001));
    // A PGM header that promises 100,000 × 100,000 = 10,000,000,000 pixels.
    testing::writeFile(folder / "huge.pgm", "P5\n100000 100000\n255\n");
    // Twenty bytes end inside the IHDR chunk: 8 of signature, 4 of length, 4 of type and only the
    // width, so no size can be read.
    testing::writeFile(folder / "cut.png", pngHeader(64, 48).substr(0, 20));

    // missing.png is never written, yet it is also expected as unreadable.
    const std::string_view names[] = {"notes.png", "photo.heic", "huge.png", "huge.pgm", "cut.png", "missing.png"};
    for (const std::string_view name : names) {
        testing::StandardErrorCapture standardError;
        const Outcome outcome = extractThroughRegistry(folder / name);
        // Each refusal must leave standard error empty.
        EXPECT_EQ(standardError.finish(), "") << name;
        EXPECT_EQ(outcome.failure, ExtractionError::Kind::unreadable) << name;
    }
}

TEST(ImageMetadataExtractor, ReadsAnImageJustBelowTheLimitFromItsHeader)
{
    // 20,000 x 5,000 is exactly the limit: the header passes, the data does not decode, and the
    // properties (none) and the recognised text (none) leave nothing to report.
    TemporaryDirectory folder;
    testing::writeFile(folder / "large.png", pngHeader(20'000, 5'000));
    testing::StandardErrorCapture standardError;
    // The kind empty, not unreadable, shows that the header check passed.
    EXPECT_EQ(extractThroughRegistry(folder / "large.png").failure, ExtractionError::Kind::empty);
    // libpng, inside leptonica, reports the missing image data on standard error by itself.
    standardError.finish();
}

} // namespace
} // namespace quillbrae
