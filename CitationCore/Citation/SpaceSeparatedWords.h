#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// The words of a text split at the space character U+0020 alone, empty words dropped: tabs and
// other white space stay inside a word.
std::vector<std::string_view> spaceSeparatedWords(std::string_view text);

// The words joined with one space character between each two.
std::string spaceJoinedWords(std::span<const std::string_view> words);

} // namespace quillbrae
