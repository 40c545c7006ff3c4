/*
 * Splits text into views of its space-separated words and joins views back with single spaces. The
 * returned views point into the given text, which must outlive them.
 */
#include "Citation/SpaceSeparatedWords.h"

namespace quillbrae {

std::vector<std::string_view> spaceSeparatedWords(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            words.push_back(text.substr(start, end - start));
        // Stepping past the space means two spaces in a row give end == start, so "a  b" yields
        // "a" and "b" with no empty word.
        start = end + 1;
    }
    return words;
}

std::string spaceJoinedWords(std::span<const std::string_view> words)
{
    // An empty span gives an empty string; no space leads or trails.
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += words[i];
    }
    return text;
}

} // namespace quillbrae
