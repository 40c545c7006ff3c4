#pragma once

#include "Citation/MetadataExtractor.h"

#include <string_view>

namespace quillbrae {

// Reads a saved web page: the bibliographic meta elements that publishers put in page heads, and
// the title element. The page's visible text is not searched.
class HTMLMetadataExtractor final : public MetadataExtractor {
public:
    std::set<DocumentCategory> supportedCategories() const override;
    std::vector<UniformType> readableTypes() const override;

    // The page's claims (no full text). Fails with ExtractionError unreadable when the file cannot be
    // read as text and empty when the page yields no claim.
    ExtractedMetadata extract(const std::filesystem::path& from, std::stop_token stopToken) const override;

    // The claims of the page's text, in the order: the title element, then each usable meta element
    // in document order. Never fails; malformed markup only leaves claims out.
    static ExtractedMetadata parse(std::string_view html);
};

} // namespace quillbrae
