#pragma once

#include "Citation/MetadataExtractor.h"

namespace quillbrae {

// Reads a plain-text, Markdown or LaTeX file: a heading or LaTeX title, a LaTeX author line, the
// identifiers in the text, and the text itself.
class PlainTextExtractor final : public MetadataExtractor {
public:
    std::set<DocumentCategory> supportedCategories() const override;
    std::vector<UniformType> readableTypes() const override;

    // Fails with ExtractionError unreadable when the file cannot be read as text and empty when the
    // text is blank.
    ExtractedMetadata extract(const std::filesystem::path& from, std::stop_token stopToken) const override;
};

} // namespace quillbrae
