/*
 * Reads an office or rich-text file through OfficeDocumentReader and turns its attributes,
 * identifiers and text into evidence. The evidence comes in order: title, author, then each
 * identifier found in the text.
 */
#include "Citation/OfficeDocumentExtractor.h"

#include "Citation/ExtractionError.h"
#include "Citation/IdentifierParser.h"
#include "Citation/OfficeDocumentReader.h"
#include "Platform/Text.h"

namespace quillbrae {

std::set<DocumentCategory> OfficeDocumentExtractor::supportedCategories() const
{
    return {DocumentCategory::richDocument};
}

std::vector<UniformType> OfficeDocumentExtractor::readableTypes() const
{
    // RTF, Office Open XML and OpenDocument text; not the binary Word format of before 2007.
    return {UniformType::rtf(), UniformType::fromIdentifier("org.openxmlformats.wordprocessingml.document").value(),
            UniformType::fromIdentifier("org.oasis-open.opendocument.text").value()};
}

ExtractedMetadata OfficeDocumentExtractor::extract(const std::filesystem::path& from, std::stop_token stopToken) const
{
    OfficeDocument document = OfficeDocumentReader::read(from, stopToken);
    // A title attribute that is present, even when empty, lets blank text through; an author alone
    // does not.
    if (!document.title && trimmedWhitespaceAndNewlines(document.text).empty())
        throw ExtractionError(ExtractionError::Kind::empty);

    ExtractedMetadata metadata;
    // Empty attributes are not claimed. A title weighs 0.8 and an author 0.7.
    if (document.title && !document.title->empty())
        metadata.evidence.emplace_back(CitationField::title, *document.title, EvidenceSource::documentAttribute,
                                       "title", 0.8);
    if (document.author && !document.author->empty())
        metadata.evidence.emplace_back(CitationField::author, *document.author, EvidenceSource::documentAttribute,
                                       "author", 0.7);
    for (ExtractionEvidence& identifier : IdentifierParser::evidence(document.text))
        metadata.evidence.push_back(std::move(identifier));
    // Text that is whitespace only but not empty is still kept as full text when a title let it
    // through.
    if (!document.text.empty())
        metadata.fullText = std::move(document.text);
    return metadata;
}

} // namespace quillbrae
