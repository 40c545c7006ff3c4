#include "Citation/ExtractorRegistry.h"

#include "Citation/ExtractionError.h"
#include "Citation/HTMLMetadataExtractor.h"
#include "Citation/ImageMetadataExtractor.h"
#include "Citation/OfficeDocumentExtractor.h"
#include "Citation/PDFTextExtractor.h"
#include "Citation/PlainTextExtractor.h"
#include "Platform/Cancellation.h"

#include <algorithm>

namespace quillbrae {

ExtractorRegistry::ExtractorRegistry(std::vector<std::shared_ptr<const MetadataExtractor>> extractors)
    : extractors_(std::move(extractors))
{
}

const ExtractorRegistry& ExtractorRegistry::standard()
{
    // One line per extractor; for a category claimed twice, the earlier line wins.
    static const ExtractorRegistry registry{std::vector<std::shared_ptr<const MetadataExtractor>>{
        std::make_shared<PlainTextExtractor>(),
        std::make_shared<HTMLMetadataExtractor>(),
        std::make_shared<PDFTextExtractor>(),
        std::make_shared<ImageMetadataExtractor>(),
        std::make_shared<OfficeDocumentExtractor>(),
    }};
    return registry;
}

ExtractedMetadata ExtractorRegistry::extract(const std::filesystem::path& from, DocumentCategory category,
                                             std::stop_token stopToken) const
{
    const auto chosen = std::find_if(extractors_.begin(), extractors_.end(), [category](const auto& extractor) {
        return extractor->supportedCategories().contains(category);
    });
    if (chosen == extractors_.end())
        throw ExtractionError{ExtractionError::Kind::unsupported};
    throwIfCancelled(stopToken);
    try {
        return (*chosen)->extract(from, stopToken);
    } catch (const ExtractionError&) {
        throw;
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        // The boundary where any reader's own failure (a platform or library error) becomes the
        // one answer callers handle for a document that cannot be read.
        throw ExtractionError{ExtractionError::Kind::unreadable};
    }
}

} // namespace quillbrae
