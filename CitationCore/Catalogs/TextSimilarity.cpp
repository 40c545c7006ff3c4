#include "Catalogs/TextSimilarity.h"

#include "Platform/Text.h"
#include "Platform/TextPattern.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace quillbrae::TextSimilarity {
namespace {

std::set<std::string, std::less<>> words(std::string_view title)
{
    const std::string normalized = normalize(title);
    std::set<std::string, std::less<>> words;
    std::size_t start = 0;
    while (start < normalized.size()) {
        const std::size_t space = std::min(normalized.find(' ', start), normalized.size());
        if (space > start)
            words.emplace(normalized.substr(start, space - start));
        start = space + 1;
    }
    return words;
}

} // namespace

std::string normalize(std::string_view text)
{
    static const TextPattern separators("[^a-z0-9]+");
    return trimmedWhitespaceAndNewlines(separators.replacingAll(lowercased(foldedDiacritics(text)), " "));
}

double titleSimilarity(std::string_view lhs, std::string_view rhs)
{
    const auto left = words(lhs);
    const auto right = words(rhs);
    if (left.empty() && right.empty())
        return 1.0;
    std::vector<std::string> shared;
    std::ranges::set_intersection(left, right, std::back_inserter(shared));
    const std::size_t either = left.size() + right.size() - shared.size();
    return static_cast<double>(shared.size()) / static_cast<double>(either);
}

} // namespace quillbrae::TextSimilarity
