#include "Citation/AuthorParser.h"

#include "Citation/SpaceSeparatedWords.h"

#include "Platform/Text.h"
#include "Platform/TextPattern.h"

namespace quillbrae {
namespace {

// "and" separates only with white space on both sides, in any letter case; "&" with or without
// white space. The white space around either goes with the separator.
const TextPattern& separatorPattern()
{
    static const TextPattern pattern("\\s+and\\s+|\\s*&\\s*", {.caseInsensitive = true});
    return pattern;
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
            authors.push_back(parseName(piece));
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
