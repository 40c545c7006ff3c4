#pragma once

#include "Providers/CorvaneExcerpt.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae::CorvaneExcerptBuilder {

inline constexpr std::size_t defaultHeadChars = 4000;
inline constexpr std::size_t defaultTailChars = 2000;

// Cuts a document's text, trimmed of white space and line breaks, into what a model is shown:
// nothing for an absent or blank text, one "full" excerpt when the text has no more than
// headChars + tailChars characters, else its first headChars characters ("head") and its last
// tailChars characters ("tail"), leaving out what lies between. Characters are user-perceived
// characters and are never split.
std::vector<CorvaneExcerpt> excerpts(const std::optional<std::string>& text, std::size_t headChars = defaultHeadChars,
                                     std::size_t tailChars = defaultTailChars);

} // namespace quillbrae::CorvaneExcerptBuilder
