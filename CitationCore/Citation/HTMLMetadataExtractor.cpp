#include "Citation/HTMLMetadataExtractor.h"

#include "Citation/ExtractionError.h"
#include "Citation/FileTextReader.h"
#include "Citation/IdentifierParser.h"
#include "Platform/Text.h"
#include "Platform/TextPattern.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

constexpr TextPatternOptions kMarkupOptions{.caseInsensitive = true, .dotMatchesLineSeparators = true};

// Where `tag` (ASCII, lower-case) next begins at or after `from`, in any letter case.
std::size_t findTag(std::string_view html, std::string_view tag, std::size_t from)
{
    for (std::size_t at = html.find('<', from); at != std::string_view::npos; at = html.find('<', at + 1)) {
        if (html.size() - at >= tag.size()
            && std::equal(tag.begin(), tag.end(), html.begin() + static_cast<std::ptrdiff_t>(at),
                          [](char wanted, char found) {
                              return found == wanted || (wanted >= 'a' && wanted <= 'z' && found == wanted - 'a' + 'A');
                          }))
            return at;
    }
    return std::string_view::npos;
}

// The content of the first title element, as "<title[^>]*>(.*?)</title>" (any letter case) finds
// it, in one pass: that pattern, with no end tag after the first start tag, tried again from every
// later one, which took time in the square of the page's length.
std::optional<std::string_view> titleElementContent(std::string_view html)
{
    const std::size_t start = findTag(html, "<title", 0);
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::size_t startTagEnd = html.find('>', start);
    if (startTagEnd == std::string_view::npos)
        return std::nullopt;
    const std::size_t end = findTag(html, "</title>", startTagEnd + 1);
    if (end == std::string_view::npos)
        return std::nullopt;
    return html.substr(startTagEnd + 1, end - startTagEnd - 1);
}

// Whether the "<meta" at `start` ends a word there, as "\b" decides: an ASCII character after it
// is judged at once, any other on the few bytes from there.
bool startsMetaTag(std::string_view html, std::size_t start)
{
    constexpr std::string_view kTag = "<meta";
    constexpr std::size_t kTagStartBytes = 16;
    static const TextPattern tagStart{"^<meta\\b", kMarkupOptions};
    const std::size_t next = start + kTag.size();
    if (next == html.size())
        return true;
    const char following = html[next];
    if (static_cast<unsigned char>(following) < 0x80)
        return !((following >= 'a' && following <= 'z') || (following >= 'A' && following <= 'Z')
                 || (following >= '0' && following <= '9') || following == '_');
    return tagStart.firstMatch(html.substr(start, kTagStartBytes)).has_value();
}

// Every meta element, as "<meta\b[^>]*>" finds them, in one pass: an element ends at the next
// ">", and where none follows, none follows any later "<meta" either.
std::vector<std::string_view> metaElements(std::string_view html)
{
    std::vector<std::string_view> elements;
    for (std::size_t start = findTag(html, "<meta", 0); start != std::string_view::npos;) {
        if (!startsMetaTag(html, start)) {
            start = findTag(html, "<meta", start + 1);
            continue;
        }
        const std::size_t end = html.find('>', start);
        if (end == std::string_view::npos)
            break;
        elements.push_back(html.substr(start, end - start + 1));
        start = findTag(html, "<meta", end + 1);
    }
    return elements;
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
    if (const std::optional<std::string_view> title = titleElementContent(html)) {
        std::string text = trimmedWhitespaceAndNewlines(*title);
        if (!text.empty())
            metadata.evidence.emplace_back(CitationField::title, std::move(text), EvidenceSource::htmlMeta, "title",
                                           0.4);
    }
    for (const std::string_view element : metaElements(html))
        appendMetaClaims(element, metadata.evidence);
    return metadata;
}

} // namespace quillbrae
