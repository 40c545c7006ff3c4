/*
 * normalize folds compatibility forms and case with ICU's NFKC_Casefold, then folds diacritics,
 * turns every run of characters other than letters, marks and digits into one space, and trims.
 * titleWords splits that text into a sorted list of words, each kept once. titleSimilarity walks
 * two such lists together to count the shared words and returns the Jaccard index.
 */
#include "Catalogs/TextSimilarity.h"

#include "Platform/ICUSupport.h"
#include "Platform/Text.h"
#include "Platform/TextPattern.h"

#include <unicode/normalizer2.h>

#include <algorithm>

namespace quillbrae::TextSimilarity {
namespace {

// Compatibility decomposition with case folding (NFKC_Casefold): "ﬁ" reads "fi", "ß" reads
// "ss", "Ａ" reads "a".
std::string foldedCompatibilityAndCase(std::string_view text)
{
    // An ICU failure, in getting the normaliser or in normalising, throws through throwOnFailure
    // instead of returning partial text.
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
    // Compiled once and reused on every call.
    static const TextPattern separators("[^\\p{L}\\p{M}\\p{N}]+");
    // Case and compatibility folding come first, so that the diacritic fold and the separator
    // pattern see "ﬁ" as "fi" and "Ｌ" as "l".
    return trimmedWhitespaceAndNewlines(
        separators.replacingAll(foldedDiacritics(foldedCompatibilityAndCase(text)), " "));
}

double titleSimilarity(std::string_view lhs, std::string_view rhs)
{
    return titleSimilarity(titleWords(lhs), titleWords(rhs));
}

std::vector<std::string> titleWords(std::string_view title)
{
    const std::string normalized = normalize(title);
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < normalized.size()) {
        // find gives npos after the last space, and min clamps that to the end, so the final word
        // is still taken.
        const std::size_t space = std::min(normalized.find(' ', start), normalized.size());
        if (space > start)
            words.push_back(normalized.substr(start, space - start));
        start = space + 1;
    }
    // The merge below needs sorted lists without repeats; removing repeats also counts each word
    // once, so "a a b" and "a b" score 1.0.
    std::ranges::sort(words);
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

double titleSimilarity(const std::vector<std::string>& lhsWords, const std::vector<std::string>& rhsWords)
{
    if (lhsWords.empty() || rhsWords.empty())
        return 0.0;
    std::size_t shared = 0;
    // Walks both sorted lists in step and counts the words they share, in linear time.
    for (auto left = lhsWords.begin(), right = rhsWords.begin(); left != lhsWords.end() && right != rhsWords.end();) {
        if (*left < *right) {
            ++left;
        } else if (*right < *left) {
            ++right;
        } else {
            ++shared;
            ++left;
            ++right;
        }
    }
    // Both lists are non-empty here, so the divisor is at least 1. For {alpha, beta, gamma}
    // against {alpha, delta}: shared 1, either 3+2-1=4, score 0.25.
    const std::size_t either = lhsWords.size() + rhsWords.size() - shared;
    return static_cast<double>(shared) / static_cast<double>(either);
}

} // namespace quillbrae::TextSimilarity
