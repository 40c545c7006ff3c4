#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// How alike two titles are, whatever their case, accents, punctuation, word order and script.
namespace TextSimilarity {

// Compatibility forms and case folded (ligatures, "ß" and full-width letters as they are spelled),
// diacritics folded, every run of characters other than letters, marks and digits of any script
// made one space, trimmed: words separated by single spaces, or the empty text.
std::string normalize(std::string_view text);

// The Jaccard index of the two titles' sets of normalised words, from 0.0 to 1.0. Titles without
// a word say nothing about each other, so a title without one scores 0.0 against any title, an
// equally empty one included. Symmetric; no stop words, no stemming.
double titleSimilarity(std::string_view lhs, std::string_view rhs);

// A title's normalised words, each once, in byte order: what titleSimilarity compares, worked out
// once for a title that is compared with many.
std::vector<std::string> titleWords(std::string_view title);

// titleSimilarity of two titles given by their titleWords.
double titleSimilarity(const std::vector<std::string>& lhsWords, const std::vector<std::string>& rhsWords);

} // namespace TextSimilarity

} // namespace quillbrae
