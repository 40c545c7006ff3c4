#pragma once

#include "Citation/MetadataExtractor.h"

#include <cstddef>

namespace quillbrae {

// Reads a PDF's own attributes and the text of its first pages; when those pages have almost no
// text layer (a scan), the text recognised in their images instead.
class PDFTextExtractor final : public MetadataExtractor {
public:
    // Pages whose text layer is read.
    static constexpr std::size_t textPages = 5;
    // Below this many characters of trimmed text, the document counts as scanned...
    static constexpr std::size_t minimumTextCharacters = 30;
    // ...and this many pages are recognised.
    static constexpr std::size_t recognizedPages = 3;

    std::set<DocumentCategory> supportedCategories() const override;
    std::vector<UniformType> readableTypes() const override;

    // Fails with ExtractionError unreadable when the file is no readable PDF and locked when a
    // password protects it; a PDF that opens always succeeds, possibly without claims or text. A
    // title attribute that is plainly no title (isPlaceholderTitle) is not claimed, and the
    // identifiers claimed are the document's own (DocumentIdentifiers), not those it cites.
    ExtractedMetadata extract(const std::filesystem::path& from, std::stop_token stopToken) const override;
};

} // namespace quillbrae
