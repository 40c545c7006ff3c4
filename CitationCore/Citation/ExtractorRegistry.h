#pragma once

#include "Citation/MetadataExtractor.h"

#include <memory>
#include <vector>

namespace quillbrae {

// Chooses the extractor for a document's category, runs it, and reports every failure as an
// ExtractionError. Holds no mutable state, so it is shared freely across threads.
class ExtractorRegistry {
public:
    explicit ExtractorRegistry(std::vector<std::shared_ptr<const MetadataExtractor>> extractors);

    // The registry of every extractor this system has, created once on first use.
    static const ExtractorRegistry& standard();

    const std::vector<std::shared_ptr<const MetadataExtractor>>& extractors() const { return extractors_; }

    // Runs the first extractor (in list order) that supports `category`; a failing extractor is not
    // followed by another. Throws ExtractionError (and CancellationError, untouched) only.
    ExtractedMetadata extract(const std::filesystem::path& from, DocumentCategory category,
                              std::stop_token stopToken) const;

    // Whether the extractor that extract() chooses for `category` reads files of `type`.
    bool reads(const UniformType& type, DocumentCategory category) const;

private:
    // The first extractor (in list order) that supports `category`; null when none does.
    const MetadataExtractor* chosenExtractor(DocumentCategory category) const;

    std::vector<std::shared_ptr<const MetadataExtractor>> extractors_;
};

} // namespace quillbrae
