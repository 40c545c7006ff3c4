#include "Catalogs/TextSimilarity.h"

#include "Platform/ICUSupport.h"
#include "Platform/Text.h"
#include "Platform/TextPattern.h"

#include <unicode/normalizer2.h>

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

// Compatibility decomposition with case folding (NFKC_Casefold): "ﬁ" reads "fi", "ß" reads
// "ss", "Ａ" reads "a".
std::string foldedCompatibilityAndCase(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* folding = icu::Normalizer2::getNFKCCasefoldInstance(status);
    icusupport::throwOnFailure(status, "Normalizer2::getNFKCCasefoldInstance");
    const icu::UnicodeString folded = folding->normalize(icusupport::unicodeFromUTF8(text), status);
    icusupport::throwOnFailure(status, "Normalizer2::normalize");
    return icusupport::utf8FromUnicode(folded);
}

} // namespace

std::string normalize(std::string_view text)
{
    static const TextPattern separators("[^\\p{L}\\p{M}\\p{N}]+");
    return trimmedWhitespaceAndNewlines(
        separators.replacingAll(foldedDiacritics(foldedCompatibilityAndCase(text)), " "));
}

double titleSimilarity(std::string_view lhs, std::string_view rhs)
{
    const auto left = words(lhs);
    const auto right = words(rhs);
    if (left.empty() || right.empty())
        return 0.0;
    std::vector<std::string> shared;
    std::ranges::set_intersection(left, right, std::back_inserter(shared));
    const std::size_t either = left.size() + right.size() - shared.size();
    return static_cast<double>(shared.size()) / static_cast<double>(either);
}

} // namespace quillbrae::TextSimilarity
