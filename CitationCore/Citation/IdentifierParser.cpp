#include "Citation/IdentifierParser.h"

#include "Platform/ICUSupport.h"
#include "Platform/Text.h"
#include "Platform/TextPattern.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace quillbrae {

namespace {

const TextPatternOptions kIgnoringCase{.caseInsensitive = true};

std::vector<char32_t> codePoints(std::string_view text)
{
    std::vector<char32_t> result;
    for (std::size_t index = 0; index < text.size();)
        result.push_back(icusupport::nextCodePoint(text, index));
    return result;
}

// The value of a decimal digit of any script (the characters "\d" matches), else -1.
int decimalValue(char32_t character)
{
    return u_isdigit(static_cast<UChar32>(character)) ? u_charDigitValue(static_cast<UChar32>(character)) : -1;
}

// The sum of each character's value times its weight, for a text of exactly `length` characters
// that are all decimal digits, but for a last upper-case "X" worth 10 where `finalXIsTen`.
template <typename Weight>
std::optional<int> weightedDigitSum(std::string_view text, std::size_t length, Weight weight, bool finalXIsTen)
{
    const auto characters = codePoints(text);
    if (characters.size() != length)
        return std::nullopt;
    int sum = 0;
    for (std::size_t index = 0; index < length; ++index) {
        const bool isTen = finalXIsTen && index + 1 == length && characters[index] == U'X';
        const int value = isTen ? 10 : decimalValue(characters[index]);
        if (value < 0)
            return std::nullopt;
        sum += value * weight(index);
    }
    return sum;
}

// Legacy DOIs hold parentheses and angle brackets, which also enclose DOIs in running text.
const TextPattern& doiPattern()
{
    static const TextPattern pattern{R"(10\.\d{4,9}/[-._;()/:A-Za-z0-9<>]+)", kIgnoringCase};
    return pattern;
}

std::size_t count(std::string_view text, char c)
{
    return static_cast<std::size_t>(std::ranges::count(text, c));
}

// Sentence punctuation after a DOI is admitted by the pattern but is no part of it, nor is a
// closing bracket the DOI does not open itself. The match begins with "10.", so only its end can
// carry any.
std::string normalizedDOI(std::string_view match)
{
    std::string doi = lowercased(match);
    for (;;) {
        const char last = doi.empty() ? '\0' : doi.back();
        if (last == '.' || last == ',' || (last == ')' && count(doi, '(') < count(doi, ')'))
            || (last == '>' && count(doi, '<') < count(doi, '>')))
            doi.pop_back();
        else
            return doi;
    }
}

std::optional<std::string> findDOI(std::string_view text)
{
    const auto match = doiPattern().firstMatch(text);
    if (!match)
        return std::nullopt;
    return normalizedDOI(match->whole().text);
}

// A label or link right before the DOI on its line: "DOI:", "doi ", "https://doi.org/".
bool isLabelled(std::string_view text, std::size_t begin)
{
    static const TextPattern label{R"((?:\bdoi\s*:?\s*|doi\.org/)$)", kIgnoringCase};
    constexpr std::size_t kLookBehind = 32;
    std::string_view before = text.substr(0, begin);
    if (const std::size_t lineBreak = before.rfind('\n'); lineBreak != std::string_view::npos)
        before.remove_prefix(lineBreak + 1);
    if (before.size() > kLookBehind)
        before.remove_prefix(before.size() - kLookBehind);
    return label.firstMatch(before).has_value();
}

std::optional<std::string> findArXivIdentifier(std::string_view text)
{
    // The version suffix is matched so that it is not mistaken for part of the number, and dropped.
    static const TextPattern newForm{R"(arXiv:\s*(\d{4}\.\d{4,5})(v\d+)?)", kIgnoringCase};
    static const TextPattern oldForm{R"(arXiv:\s*([a-z-]+(?:\.[A-Z]{2})?/\d{7}))", kIgnoringCase};
    if (const auto match = newForm.firstMatch(text))
        return match->group(1);
    if (const auto match = oldForm.firstMatch(text))
        return match->group(1);
    return std::nullopt;
}

std::optional<std::string> findPMID(std::string_view text)
{
    // The closing word boundary keeps a longer number from being read as a shorter, different PMID.
    static const TextPattern pattern{R"((?:PMID|PubMed\s*ID):?\s*(\d{1,8})\b)", kIgnoringCase};
    const auto match = pattern.firstMatch(text);
    return match ? match->group(1) : std::nullopt;
}

std::optional<std::string> findISBN(std::string_view text)
{
    // Word boundaries keep ten or thirteen digits inside a longer number from counting as an ISBN.
    static const TextPattern pattern{R"(\b(?:97[89][-\s]?)?(?:\d[-\s]?){9}[\dXx]\b)", kIgnoringCase};
    static const TextPattern separator{R"([-\s])", kIgnoringCase};
    for (const auto& match : pattern.allMatches(text)) {
        const auto candidate = uppercased(separator.replacingAll(match.whole().text, ""));
        if (IdentifierParser::isValidISBN13(candidate) || IdentifierParser::isValidISBN10(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> findORCID(std::string_view text)
{
    static const TextPattern pattern{R"(\d{4}-\d{4}-\d{4}-\d{3}[\dX])", kIgnoringCase};
    const auto match = pattern.firstMatch(text);
    if (!match || !IdentifierParser::isValidORCID(match->whole().text))
        return std::nullopt;
    return match->whole().text;
}

} // namespace

ParsedIdentifiers IdentifierParser::parse(std::string_view text)
{
    return {.doi = findDOI(text),
            .arxiv = findArXivIdentifier(text),
            .pmid = findPMID(text),
            .isbn = findISBN(text),
            .orcid = findORCID(text)};
}

std::vector<IdentifierParser::FoundDOI> IdentifierParser::allDOIs(std::string_view text)
{
    std::vector<FoundDOI> found;
    for (const auto& match : doiPattern().allMatches(text)) {
        const TextCapture& whole = match.whole();
        found.push_back({normalizedDOI(whole.text), whole.begin, whole.end, isLabelled(text, whole.begin)});
    }
    return found;
}

std::vector<ExtractionEvidence> IdentifierParser::evidence(std::string_view text)
{
    return evidence(parse(text));
}

std::vector<ExtractionEvidence> IdentifierParser::evidence(const ParsedIdentifiers& identifiers)
{
    std::vector<ExtractionEvidence> result;
    for (const auto& [field, value] :
         {std::pair{CitationField::doi, &identifiers.doi}, std::pair{CitationField::arxiv, &identifiers.arxiv},
          std::pair{CitationField::pmid, &identifiers.pmid}, std::pair{CitationField::isbn, &identifiers.isbn},
          std::pair{CitationField::orcid, &identifiers.orcid}}) {
        if (*value)
            result.emplace_back(field, **value, EvidenceSource::identifierParse, std::nullopt, 1.0);
    }
    return result;
}

bool IdentifierParser::isValidISBN13(std::string_view text)
{
    const auto sum = weightedDigitSum(
        text, 13, [](std::size_t index) { return index % 2 == 0 ? 1 : 3; }, false);
    return sum && *sum % 10 == 0;
}

bool IdentifierParser::isValidISBN10(std::string_view text)
{
    const auto sum = weightedDigitSum(
        text, 10, [](std::size_t index) { return static_cast<int>(10 - index); }, true);
    return sum && *sum % 11 == 0;
}

bool IdentifierParser::isValidORCID(std::string_view text)
{
    std::vector<char32_t> characters;
    for (const char32_t character : codePoints(text)) {
        if (character != U'-')
            characters.push_back(character);
    }
    if (characters.size() != 16)
        return false;
    int total = 0;
    for (std::size_t index = 0; index < 15; ++index) {
        const int digit = decimalValue(characters[index]);
        if (digit < 0)
            return false;
        total = (total + digit) * 2;
    }
    const int result = (12 - total % 11) % 11;
    const char32_t expected = result == 10 ? U'X' : static_cast<char32_t>(U'0' + result);
    return characters[15] == expected;
}

} // namespace quillbrae
