#include "Citation/PDFTextExtractor.h"

#include "Citation/ExtractionError.h"
#include "Citation/IdentifierParser.h"
#include "Citation/KeywordList.h"
#include "Platform/Cancellation.h"
#include "Platform/PDFDocumentReader.h"
#include "Platform/Text.h"

#include <map>
#include <string>

namespace quillbrae {
namespace {

void appendKeywordClaims(std::string_view keywords, std::vector<ExtractionEvidence>& evidence)
{
    for (std::string& keyword : splitKeywordList(keywords))
        evidence.emplace_back(CitationField::keyword, std::move(keyword), EvidenceSource::pdfAttribute, "Keywords",
                              0.6);
}

} // namespace

std::set<DocumentCategory> PDFTextExtractor::supportedCategories() const
{
    return {DocumentCategory::pdf};
}

std::vector<UniformType> PDFTextExtractor::readableTypes() const
{
    return {UniformType::pdf()};
}

ExtractedMetadata PDFTextExtractor::extract(const std::filesystem::path& from, std::stop_token stopToken) const
{
    const std::unique_ptr<PDFDocumentReader> reader = PDFDocumentReader::open(from);
    if (!reader || reader->isLocked())
        throw ExtractionError{ExtractionError::Kind::unreadable};

    const std::map<std::string, std::string> attributes = reader->attributes();
    std::string text = reader->text(textPages);
    throwIfCancelled(stopToken);
    if (graphemeCount(trimmedWhitespaceAndNewlines(text)) < minimumTextCharacters) {
        std::string recognized = reader->recognizedText(recognizedPages, stopToken);
        if (!recognized.empty())
            text = std::move(recognized);
    }

    ExtractedMetadata metadata;
    auto& evidence = metadata.evidence;
    if (const auto title = attributes.find("title"); title != attributes.end())
        evidence.emplace_back(CitationField::title, title->second, EvidenceSource::pdfAttribute, "Title", 0.8);
    if (const auto author = attributes.find("author"); author != attributes.end())
        evidence.emplace_back(CitationField::author, author->second, EvidenceSource::pdfAttribute, "Author", 0.7);
    if (const auto year = attributes.find("year"); year != attributes.end())
        evidence.emplace_back(CitationField::year, year->second, EvidenceSource::pdfAttribute, "CreationDate", 0.4);
    if (const auto keywords = attributes.find("keywords"); keywords != attributes.end())
        appendKeywordClaims(keywords->second, evidence);
    for (ExtractionEvidence& identifier : IdentifierParser::evidence(text))
        evidence.push_back(std::move(identifier));
    if (!text.empty())
        metadata.fullText = std::move(text);
    return metadata;
}

} // namespace quillbrae
