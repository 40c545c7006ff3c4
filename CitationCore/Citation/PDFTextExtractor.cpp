#include "Citation/PDFTextExtractor.h"

#include "Citation/DocumentIdentifiers.h"
#include "Citation/ExtractionError.h"
#include "Citation/IdentifierParser.h"
#include "Citation/KeywordList.h"
#include "Citation/PlaceholderTitle.h"
#include "Citation/PrintedYear.h"
#include "Citation/YearText.h"
#include "Platform/Cancellation.h"
#include "Platform/PDFDocumentReader.h"
#include "Platform/Text.h"

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

void appendKeywordClaims(std::string_view keywords, std::vector<ExtractionEvidence>& evidence)
{
    for (std::string& keyword : splitKeywordList(keywords))
        evidence.emplace_back(CitationField::keyword, std::move(keyword), EvidenceSource::pdfAttribute, "Keywords",
                              0.6);
}

// The texts of the pages that have one, joined by line breaks.
std::string joinedText(const std::vector<std::string>& pages)
{
    std::string joined;
    for (const std::string& page : pages) {
        if (page.empty())
            continue;
        if (!joined.empty())
            joined += '\n';
        joined += page;
    }
    return joined;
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
    if (!reader)
        throw ExtractionError{ExtractionError::Kind::unreadable};
    if (reader->isLocked())
        throw ExtractionError{ExtractionError::Kind::locked};

    const std::map<std::string, std::string> attributes = reader->attributes();
    // Page by page, so that identifiers are told by where they stand on their page; uncut.
    std::vector<std::string> pages;
    for (PDFPageText& page : reader->pageTexts(textPages, std::numeric_limits<std::size_t>::max()))
        pages.push_back(std::move(page.text));
    std::string text = joinedText(pages);
    throwIfCancelled(stopToken);
    if (graphemeCount(trimmedWhitespaceAndNewlines(text)) < minimumTextCharacters) {
        std::string recognized = reader->recognizedText(recognizedPages, stopToken);
        if (!recognized.empty()) {
            // Recognition gives no page breaks: its text counts as one page.
            text = std::move(recognized);
            pages = {text};
        }
    }

    ExtractedMetadata metadata;
    auto& evidence = metadata.evidence;
    // A title that is plainly none is left out, so review shows it missing and the catalogs can
    // fill it in from the identifiers.
    if (const auto title = attributes.find("title"); title != attributes.end() && !isPlaceholderTitle(title->second))
        evidence.emplace_back(CitationField::title, title->second, EvidenceSource::pdfAttribute, "Title", 0.8);
    if (const auto author = attributes.find("author"); author != attributes.end())
        evidence.emplace_back(CitationField::author, author->second, EvidenceSource::pdfAttribute, "Author", 0.7);
    if (const auto year = attributes.find("year"); year != attributes.end())
        evidence.emplace_back(CitationField::year, year->second, EvidenceSource::pdfAttribute, "CreationDate", 0.4);
    // The year the first page prints outranks the creation date, which is often that of a scan or
    // a conversion made years after the work appeared.
    if (const auto printed = PrintedYear::find(pages))
        evidence.emplace_back(CitationField::year, yearText(*printed), EvidenceSource::pdfText, "printed", 0.6);
    if (const auto keywords = attributes.find("keywords"); keywords != attributes.end())
        appendKeywordClaims(keywords->second, evidence);
    for (ExtractionEvidence& identifier : IdentifierParser::evidence(DocumentIdentifiers::find(pages)))
        evidence.push_back(std::move(identifier));
    if (!text.empty())
        metadata.fullText = std::move(text);
    return metadata;
}

} // namespace quillbrae
