/*
 * Extracts citation evidence from one image file. The file is opened once and reached through its
 * descriptor path, and the size in its header is checked against maximumPixelCount. Embedded
 * properties become claims with fixed confidences, and text recognised in the decoded image is
 * scanned for identifiers. Property claims always precede identifier claims.
 */
#include "Citation/ImageMetadataExtractor.h"

#include "Citation/ExtractionError.h"
#include "Citation/IdentifierParser.h"
#include "Citation/ImagePropertyReader.h"
#include "Citation/KeywordList.h"
#include "Platform/Cancellation.h"
#include "Platform/DocumentLibraries.h"
#include "Platform/RegularFile.h"
#include "Platform/VisionTextRecognizer.h"

#include <string>

namespace quillbrae {
namespace {

// Recognition is asked for English only.
const std::vector<std::string> kRecognitionLanguages = {"en-US"};

// The libraries read by name; this name reaches the very file that was opened and checked, even
// if the path is changed meanwhile.
std::string descriptorPath(const RegularFile& file)
{
    return "/proc/self/fd/" + std::to_string(file.descriptor());
}

void appendPropertyClaims(const ImageProperties& properties, std::vector<ExtractionEvidence>& evidence)
{
    // Every property claim shares the source imageMetadata; the detail names the property it came
    // from.
    const auto claim = [&](CitationField field, const std::string& value, const char* detail, double confidence) {
        evidence.emplace_back(field, value, EvidenceSource::imageMetadata, detail, confidence);
    };
    // Confidences rank the properties: title and artist 0.7, keywords 0.6, date 0.5, description
    // 0.4. The order of these steps is the order of the claims.
    if (properties.title)
        claim(CitationField::title, *properties.title, "title", 0.7);
    if (properties.author)
        claim(CitationField::author, *properties.author, "artist", 0.7);
    if (properties.year)
        claim(CitationField::year, *properties.year, "date", 0.5);
    if (properties.keywords) {
        // Each keyword of the list becomes its own claim.
        for (const std::string& keyword : splitKeywordList(*properties.keywords))
            claim(CitationField::keyword, keyword, "keywords", 0.6);
    }
    if (properties.description)
        claim(CitationField::abstract, *properties.description, "description", 0.4);
}

} // namespace

std::set<DocumentCategory> ImageMetadataExtractor::supportedCategories() const
{
    return {DocumentCategory::image};
}

std::vector<UniformType> ImageMetadataExtractor::readableTypes() const
{
    // The formats leptonica decodes here; SVG, HEIF and AVIF images are not among them.
    std::vector<UniformType> types;
    for (const std::string_view identifier : {"public.jpeg", "public.png", "public.tiff", "com.compuserve.gif",
                                              "com.microsoft.bmp", "org.webmproject.webp"})
        types.push_back(UniformType::fromIdentifier(identifier).value());
    return types;
}

ExtractedMetadata ImageMetadataExtractor::extract(const std::filesystem::path& from, std::stop_token stopToken) const
{
    // file stays open until extract returns, which keeps the descriptor path valid for every
    // library read below.
    const RegularFile file = RegularFile::open(from);
    const std::string path = descriptorPath(file);
    const DocumentLibraries& libraries = DocumentLibraries::loaded();

    const std::optional<DocumentLibraries::ImageSize> size = libraries.readImageSize(path);
    // Both sides are widened to 64 bits before multiplying. 20,000 × 5,000 = 100,000,000 equals
    // the limit and passes, while 20,000 × 5,001 = 100,020,000 is refused. A zero or negative side
    // is refused too.
    if (!size || size->width <= 0 || size->height <= 0
        || static_cast<std::uint64_t>(size->width) * static_cast<std::uint64_t>(size->height) > maximumPixelCount)
        throw ExtractionError(ExtractionError::Kind::unreadable);

    ExtractedMetadata metadata;
    appendPropertyClaims(ImagePropertyReader::read(path), metadata.evidence);
    // Checked after the property claims and before decoding and recognition.
    throwIfCancelled(stopToken);

    // An image that will not decode only goes unrecognised.
    if (const PixPointer image = libraries.readImage(path)) {
        std::string text = VisionTextRecognizer::recognizedText(*image, kRecognitionLanguages, stopToken);
        if (!text.empty()) {
            for (ExtractionEvidence& identifier : IdentifierParser::evidence(text))
                metadata.evidence.push_back(std::move(identifier));
            metadata.fullText = std::move(text);
        }
    }
    // Recognised text without any identifier still counts; the result is empty only when there are
    // neither claims nor text.
    if (metadata.evidence.empty() && !metadata.fullText)
        throw ExtractionError(ExtractionError::Kind::empty);
    return metadata;
}

} // namespace quillbrae
