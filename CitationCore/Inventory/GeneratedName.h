#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillbrae {

// The rules every file and folder name built from a citation follows.
namespace GeneratedName {

// A file name of at most this many UTF-8 bytes still fits NAME_MAX (255) after a numbering
// " (1000)" and a sidecar suffix ".citation.json" are added.
constexpr std::size_t kFileNameByteLimit = 255 - 7 - 14;
// A folder name gets no suffix.
constexpr std::size_t kFolderNameByteLimit = 255;

// Canonical composition; slash, colon, question mark, line feed, carriage return, tab and the
// bidirectional controls (U+202A-U+202E, U+2066-U+2069, U+200E, U+200F, U+061C) deleted; every
// run of white space made one space; the remaining control characters (NUL among them) deleted;
// white space trimmed from both ends.
std::string cleaned(std::string_view text);

// Without the dots at its start, then without the white space left at its start, so that a name
// is never hidden, "." or "..".
std::string withoutLeadingDots(std::string_view text);

} // namespace GeneratedName

} // namespace quillbrae
