/*
 * Picks the extractor for a document category by scanning the list in order and taking the first
 * one that claims the category. Both reads() and extract() go through that scan, so they always
 * agree on which extractor answers. extract() first checks that an extractor exists, then checks
 * for cancellation, then runs the extractor. It rethrows ExtractionError and CancellationError as
 * they are and turns any other exception into unreadable.
 */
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

const MetadataExtractor* ExtractorRegistry::chosenExtractor(DocumentCategory category) const
{
    // Linear scan in list order, so the position in the list decides between two extractors that
    // claim the same category; an empty list always gives null.
    const auto chosen = std::ranges::find_if(
        extractors_, [category](const auto& extractor) { return extractor->supportedCategories().contains(category); });
    return chosen == extractors_.end() ? nullptr : chosen->get();
}

bool ExtractorRegistry::reads(const UniformType& type, DocumentCategory category) const
{
    const MetadataExtractor* chosen = chosenExtractor(category);
    // conformsTo lets a descendant type match a listed parent type; an extractor with no readable
    // types reads nothing.
    return chosen && std::ranges::any_of(chosen->readableTypes(), [&type](const UniformType& readable) {
               return type.conformsTo(readable);
           });
}

ExtractedMetadata ExtractorRegistry::extract(const std::filesystem::path& from, DocumentCategory category,
                                             std::stop_token stopToken) const
{
    const MetadataExtractor* chosen = chosenExtractor(category);
    // Unsupported is reported before the stop token is looked at, so an unclaimed category gives
    // unsupported even on a stopped call.
    if (!chosen)
        throw ExtractionError{ExtractionError::Kind::unsupported};
    // Checked before the extractor runs, so a call that is already stopped starts no work.
    throwIfCancelled(stopToken);
    try {
        return chosen->extract(from, stopToken);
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
