#pragma once

#include <string>
#include <string_view>

namespace quillbrae {

// How alike two titles are, whatever their case, accents, punctuation and word order.
namespace TextSimilarity {

// Diacritics folded, lower-cased, every run of characters other than a-z and 0-9 made one space,
// trimmed: words of ASCII letters and digits separated by single spaces, or the empty text.
std::string normalize(std::string_view text);

// The Jaccard index of the two titles' sets of normalised words, from 0.0 to 1.0; 1.0 when
// neither has a word. Symmetric; no stop words, no stemming.
double titleSimilarity(std::string_view lhs, std::string_view rhs);

} // namespace TextSimilarity

} // namespace quillbrae
