#include "Citation/PlainTextExtractor.h"

#include "Citation/ExtractionError.h"
#include "Citation/FileTextReader.h"
#include "Citation/IdentifierParser.h"
#include "Platform/Text.h"
#include "Platform/TextPattern.h"

#include <optional>
#include <string>

namespace quillbrae {
namespace {

// A Markdown heading: "(?m)^\s{0,3}#\s+(.+?)\s*#*\s*$", with its tail "\s*#*\s*" written as
// "\s*(?:#+\s*)?". Both accept the same texts, so the lazy group ends at the same place, but the
// literal form tries every split of a run of white space between its two "\s*" at every step
// of the lazy group: cubic work that a heading line with thousands of spaces turns into a stall
// until the time limit, losing the title. ("\s" also matches line breaks.)
const TextPattern& markdownHeadingPattern()
{
    static const TextPattern pattern{"(?m)^\\s{0,3}#\\s+(.+?)\\s*(?:#+\\s*)?$"};
    return pattern;
}

const TextPattern& latexTitlePattern()
{
    static const TextPattern pattern{"\\\\title\\s*\\{([^}]*)\\}"};
    return pattern;
}

const TextPattern& latexAuthorPattern()
{
    static const TextPattern pattern{"\\\\author\\s*\\{([^}]*)\\}"};
    return pattern;
}

// Capture group 1 of the first match, trimmed of spaces and tabs.
std::optional<std::string> firstCapture(const TextPattern& pattern, std::string_view text)
{
    const std::optional<TextMatch> match = pattern.firstMatch(text);
    if (!match)
        return std::nullopt;
    return trimmedSpacesAndTabs(*match->group(1));
}

} // namespace

std::set<DocumentCategory> PlainTextExtractor::supportedCategories() const
{
    return {DocumentCategory::text};
}

std::vector<UniformType> PlainTextExtractor::readableTypes() const
{
    return {UniformType::text()};
}

ExtractedMetadata PlainTextExtractor::extract(const std::filesystem::path& from, std::stop_token stopToken) const
{
    std::string text = FileTextReader::readText(from, stopToken);
    if (trimmedWhitespaceAndNewlines(text).empty())
        throw ExtractionError{ExtractionError::Kind::empty};

    ExtractedMetadata metadata;
    std::optional<std::string> title = firstCapture(markdownHeadingPattern(), text);
    if (!title)
        title = firstCapture(latexTitlePattern(), text);
    // A LaTeX title counts as a heading too; an empty one is claimed, and `best` passes over it.
    if (title)
        metadata.evidence.emplace_back(CitationField::title, std::move(*title), EvidenceSource::plainText, "heading",
                                       0.5);
    if (std::optional<std::string> author = firstCapture(latexAuthorPattern(), text))
        metadata.evidence.emplace_back(CitationField::author, std::move(*author), EvidenceSource::plainText, "latex",
                                       0.5);
    for (ExtractionEvidence& identifier : IdentifierParser::evidence(text))
        metadata.evidence.push_back(std::move(identifier));
    metadata.fullText = std::move(text);
    return metadata;
}

} // namespace quillbrae
