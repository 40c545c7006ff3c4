#pragma once

#include "Citation/MetadataExtractor.h"

#include <cstdint>

namespace quillbrae {

// Reads images: the TIFF, EXIF and IPTC properties of the primary image, and the text recognised
// in it.
class ImageMetadataExtractor final : public MetadataExtractor {
public:
    // Images with more pixels than this are refused from their header, before anything is decoded.
    static constexpr std::uint64_t maximumPixelCount = 100'000'000;

    std::set<DocumentCategory> supportedCategories() const override;
    std::vector<UniformType> readableTypes() const override;

    // Fails with ExtractionError unreadable when the file is no image read here (HEIC among them),
    // its header cannot be read or it has more than maximumPixelCount pixels; empty when it yields
    // neither a claim nor recognised text. Recognition failures only leave the text out.
    ExtractedMetadata extract(const std::filesystem::path& from, std::stop_token stopToken) const override;
};

} // namespace quillbrae
