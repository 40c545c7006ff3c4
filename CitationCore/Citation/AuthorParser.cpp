#include "Citation/AuthorParser.h"

#include "Citation/SpaceSeparatedWords.h"

#include "Platform/ICUSupport.h"
#include "Platform/Text.h"
#include "Platform/TextPattern.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>

namespace quillbrae {
namespace {

// "and" separates only with white space on both sides, in any letter case; "&" with or without
// white space. The white space around either goes with the separator.
const TextPattern& separatorPattern()
{
    static const TextPattern pattern("\\s+and\\s+|\\s*&\\s*", {.caseInsensitive = true});
    return pattern;
}

// An initial, as in "J.", "J.-P." or the "JA" of "Smith JA".
bool isInitials(std::string_view word)
{
    if (word.find('.') != std::string_view::npos)
        return true;
    std::size_t letters = 0;
    for (std::size_t index = 0; index < word.size(); ++letters) {
        if (!u_isupper(static_cast<UChar32>(icusupport::nextCodePoint(word, index))))
            return false;
    }
    return letters <= 2;
}

// A person's whole name written given names first: two words or more, the first not beginning with
// a lower-case letter (as the particle of "de la Cruz" does) and the last no initial (as in
// "Smith JA").
bool isWholeName(std::string_view text)
{
    const auto words = spaceSeparatedWords(text);
    if (words.size() < 2)
        return false;
    std::size_t index = 0;
    return !u_islower(static_cast<UChar32>(icusupport::nextCodePoint(words.front(), index)))
        && !isInitials(words.back());
}

// The names of one piece of an author list. "Ann Lee, Bo Chen" lists two people, as PDFs often
// write their authors; a piece whose comma parts are not all whole names is one name inverted
// ("Lee, Ann", "Smith, J., Doe, J.").
std::vector<CitationAuthor> namesInPiece(std::string_view piece)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= piece.size()) {
        const std::size_t comma = std::min(piece.find(',', start), piece.size());
        std::string part = trimmedWhitespace(piece.substr(start, comma - start));
        if (!part.empty())
            parts.push_back(std::move(part));
        start = comma + 1;
    }
    if (parts.size() < 2 || !std::ranges::all_of(parts, [](const std::string& part) { return isWholeName(part); }))
        return {AuthorParser::parseName(piece)};
    std::vector<CitationAuthor> names;
    for (const std::string& part : parts)
        names.push_back(AuthorParser::parseName(part));
    return names;
}

} // namespace

std::vector<CitationAuthor> AuthorParser::parse(std::string_view text)
{
    const std::string trimmed = trimmedWhitespaceAndNewlines(text);
    if (trimmed.empty())
        return {};
    const std::string separated = separatorPattern().replacingAll(trimmed, ";");

    std::vector<CitationAuthor> authors;
    std::size_t start = 0;
    while (start <= separated.size()) {
        std::size_t end = separated.find(';', start);
        if (end == std::string::npos)
            end = separated.size();
        const std::string piece = trimmedWhitespaceAndNewlines(std::string_view(separated).substr(start, end - start));
        if (!piece.empty())
            std::ranges::move(namesInPiece(piece), std::back_inserter(authors));
        start = end + 1;
    }
    return authors;
}

CitationAuthor AuthorParser::parseName(std::string_view name)
{
    if (const auto comma = name.find(','); comma != std::string_view::npos) {
        std::string given = trimmedWhitespace(name.substr(comma + 1));
        std::optional<std::string> presentGiven;
        if (!given.empty())
            presentGiven = std::move(given);
        return {trimmedWhitespace(name.substr(0, comma)), std::move(presentGiven)};
    }
    const auto words = spaceSeparatedWords(name);
    if (words.size() < 2)
        return {std::string(name)};
    std::string given;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (i > 0)
            given += ' ';
        given += words[i];
    }
    return {std::string(words.back()), std::move(given)};
}

} // namespace quillbrae
