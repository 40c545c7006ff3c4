#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

// The text rules that every workbench validator shares.

// True when the text holds a character that is neither white space nor a line break.
bool isNonBlankText(std::string_view text);

// The SHA-256 text rule: exactly 64 characters, each a hexadecimal digit in ASCII or fullwidth
// form, letter case free. Gives the same digits as 64 ASCII lower-case characters, or nothing
// when the text breaks the rule.
std::optional<std::string> normalizedSHA256Text(std::string_view text);
bool isSHA256Text(std::string_view text);

// The relative-path rule: not empty, not absolute, and every "/"-separated piece is a real name
// (neither empty, "." nor ".."). Any other character is ordinary and nothing is normalised.
bool isRelativePath(std::string_view path);

} // namespace quillbrae
