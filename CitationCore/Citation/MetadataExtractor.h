#pragma once

#include "Citation/DocumentCategory.h"
#include "Citation/ExtractedMetadata.h"
#include "Platform/UniformType.h"

#include <filesystem>
#include <set>
#include <stop_token>
#include <vector>

namespace quillbrae {

// Reads one kind of document on this computer and reports evidence about its citation. An
// implementation is stateless, so one instance serves any number of documents at once.
class MetadataExtractor {
public:
    virtual ~MetadataExtractor() = default;

    // The document kinds this extractor reads.
    virtual std::set<DocumentCategory> supportedCategories() const = 0;

    // The content types whose files it reads; a type that descends from one of them counts too.
    // A folder scan takes a file only when the extractor chosen for its category reads its type.
    virtual std::vector<UniformType> readableTypes() const = 0;

    // Blocks while reading the file at `from`. Fails with ExtractionError for the failures the
    // extractor knows, or with whatever its reader raised; throws CancellationError when stopped.
    virtual ExtractedMetadata extract(const std::filesystem::path& from, std::stop_token stopToken) const = 0;
};

} // namespace quillbrae
