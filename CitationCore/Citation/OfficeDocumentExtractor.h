#pragma once

#include "Citation/MetadataExtractor.h"

namespace quillbrae {

// Reads office and rich-text documents (RTF, .docx, .odt): their title and author attributes, the
// identifiers in their text, and the text.
class OfficeDocumentExtractor final : public MetadataExtractor {
public:
    std::set<DocumentCategory> supportedCategories() const override;
    std::vector<UniformType> readableTypes() const override;

    // Fails with ExtractionError empty when the text is blank and the document has no title
    // attribute at all (an empty one counts); passes on the reader's errors (OfficeDocumentReader).
    ExtractedMetadata extract(const std::filesystem::path& from, std::stop_token stopToken) const override;
};

} // namespace quillbrae
