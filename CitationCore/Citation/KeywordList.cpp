/*
 * Splits a comma-separated keyword list into trimmed, non-empty pieces.
 */
#include "Citation/KeywordList.h"

#include "Platform/Text.h"

#include <algorithm>

namespace quillbrae {

std::vector<std::string> splitKeywordList(std::string_view list)
{
    std::vector<std::string> keywords;
    std::size_t start = 0;
    // The loop also runs when start equals the size, which handles the last piece. find gives npos
    // after the last comma, and min clamps it to the size: "a," gives "a", then an empty piece
    // that is dropped.
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        if (std::string keyword = trimmedSpacesAndTabs(list.substr(start, comma - start)); !keyword.empty())
            keywords.push_back(std::move(keyword));
        start = comma + 1;
    }
    return keywords;
}

} // namespace quillbrae
