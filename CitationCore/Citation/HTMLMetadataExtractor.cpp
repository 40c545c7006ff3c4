#include "Citation/HTMLMetadataExtractor.h"

#include "Citation/ExtractionError.h"
#include "Citation/FileTextReader.h"
#include "Citation/IdentifierParser.h"
#include "Platform/Text.h"
#include "Platform/TextPattern.h"

#include <algorithm>
#include <optional>
#include <string>

namespace quillbrae {
namespace {

constexpr TextPatternOptions kMarkupOptions{.caseInsensitive = true, .dotMatchesLineSeparators = true};

const TextPattern& titleElementPattern()
{
    static const TextPattern pattern{"<title[^>]*>(.*?)</title>", kMarkupOptions};
    return pattern;
}

const TextPattern& metaElementPattern()
{
    static const TextPattern pattern{"<meta\\b[^>]*>", kMarkupOptions};
    return pattern;
}

const TextPattern& nameAttributePattern()
{
    static const TextPattern pattern{"name\\s*=\\s*[\"']([^\"']+)[\"']", kMarkupOptions};
    return pattern;
}

// A value ends at the quotation mark that opened it, so an apostrophe inside double quotation
// marks ("Alzheimer's Disease") stays part of it; group 1 holds a double-quoted value, group 2 a
// single-quoted one.
const TextPattern& contentAttributePattern()
{
    static const TextPattern pattern{"content\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')", kMarkupOptions};
    return pattern;
}

const TextPattern& yearPattern()
{
    static const TextPattern pattern{"(\\d{4})"};
    return pattern;
}

enum class MetaClaim { text, year, identifiers };

struct MetaRule {
    std::string_view name;
    CitationField field;
    MetaClaim claim;
    double confidence;
};

constexpr MetaRule kMetaRules[] = {
    {"citation_title", CitationField::title, MetaClaim::text, 0.85},
    {"dc.title", CitationField::title, MetaClaim::text, 0.6},
    {"citation_author", CitationField::author, MetaClaim::text, 0.85},
    {"dc.creator", CitationField::author, MetaClaim::text, 0.85},
    {"author", CitationField::author, MetaClaim::text, 0.5},
    {"citation_date", CitationField::year, MetaClaim::year, 0.8},
    {"dc.date", CitationField::year, MetaClaim::year, 0.8},
    // The identifier parser names the fields and gives the confidence of its claims.
    {"citation_doi", CitationField::doi, MetaClaim::identifiers, 1.0},
    {"citation_publisher", CitationField::publisher, MetaClaim::text, 0.7},
    {"dc.publisher", CitationField::publisher, MetaClaim::text, 0.7},
};

std::optional<std::string> contentOf(std::string_view element)
{
    const std::optional<TextMatch> match = contentAttributePattern().firstMatch(element);
    if (!match)
        return std::nullopt;
    std::optional<std::string> value = match->group(1);
    if (!value)
        value = match->group(2);
    return trimmedWhitespaceAndNewlines(*value);
}

void appendMetaClaims(std::string_view element, std::vector<ExtractionEvidence>& evidence)
{
    const std::optional<TextMatch> nameMatch = nameAttributePattern().firstMatch(element);
    if (!nameMatch)
        return;
    const std::string name = lowercased(*nameMatch->group(1));
    const std::optional<std::string> content = contentOf(element);
    if (!content || content->empty())
        return;
    const auto rule = std::find_if(std::begin(kMetaRules), std::end(kMetaRules),
                                   [&](const MetaRule& candidate) { return candidate.name == name; });
    if (rule == std::end(kMetaRules))
        return;

    switch (rule->claim) {
    case MetaClaim::text:
        evidence.emplace_back(rule->field, *content, EvidenceSource::htmlMeta, name, rule->confidence);
        break;
    case MetaClaim::year:
        if (const std::optional<TextMatch> year = yearPattern().firstMatch(*content))
            evidence.emplace_back(rule->field, *year->group(1), EvidenceSource::htmlMeta, name, rule->confidence);
        break;
    case MetaClaim::identifiers:
        for (ExtractionEvidence& identifier : IdentifierParser::evidence(*content))
            evidence.push_back(std::move(identifier));
        break;
    }
}

} // namespace

std::set<DocumentCategory> HTMLMetadataExtractor::supportedCategories() const
{
    return {DocumentCategory::web};
}

std::vector<UniformType> HTMLMetadataExtractor::readableTypes() const
{
    return {UniformType::html()};
}

ExtractedMetadata HTMLMetadataExtractor::extract(const std::filesystem::path& from, std::stop_token stopToken) const
{
    ExtractedMetadata metadata = parse(FileTextReader::readText(from, stopToken));
    if (metadata.evidence.empty())
        throw ExtractionError{ExtractionError::Kind::empty};
    return metadata;
}

ExtractedMetadata HTMLMetadataExtractor::parse(std::string_view html)
{
    ExtractedMetadata metadata;
    if (const std::optional<TextMatch> title = titleElementPattern().firstMatch(html)) {
        std::string text = trimmedWhitespaceAndNewlines(*title->group(1));
        if (!text.empty())
            metadata.evidence.emplace_back(CitationField::title, std::move(text), EvidenceSource::htmlMeta, "title",
                                           0.4);
    }
    for (const TextMatch& element : metaElementPattern().allMatches(html))
        appendMetaClaims(element.whole().text, metadata.evidence);
    return metadata;
}

} // namespace quillbrae
