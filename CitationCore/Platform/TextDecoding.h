#pragma once

// Turning bytes from files and peers into UTF-8 text.

#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

enum class TextEncoding {
    utf8,
    utf16LittleEndian,
    utf16BigEndian,
    utf32LittleEndian,
    utf32BigEndian,
    windows1252,
    isoLatin1,
    macOSRoman,
};

struct DecodedText {
    std::string text;
    TextEncoding encoding = TextEncoding::utf8;

    friend bool operator==(const DecodedText&, const DecodedText&) = default;
};

// True when the bytes are well-formed UTF-8 (no stray continuation bytes, overlong forms,
// surrogates or code points beyond U+10FFFF).
bool isValidUTF8(std::string_view bytes);

// The bytes as UTF-8 with each maximal ill-formed sequence replaced by U+FFFD.
std::string replacingInvalidUTF8(std::string_view bytes);

// Decodes the bytes of a text file, in this order:
// 1. A UTF-8 byte-order mark: the rest is UTF-8, ill-formed sequences replaced by U+FFFD.
// 2. A UTF-32 or UTF-16 byte-order mark: the rest in that encoding, if it decodes.
// 3. The first of UTF-8, Windows-1252, ISO Latin-1 and Mac OS Roman that decodes all the bytes.
// A byte-order mark is not part of the text. Absent when no encoding decodes the bytes.
std::optional<DecodedText> decodeFileText(std::string_view bytes);

// Decodes the first bytes of a longer file as decodeFileText does, after dropping a character that
// the cut split: a UTF-8 sequence missing its last bytes, or a partial UTF-16 or UTF-32 unit or
// surrogate pair after a byte-order mark. Without this, a cut inside one character would make
// valid UTF-8 fail and fall through to a single-byte encoding.
std::optional<DecodedText> decodeFileTextPrefix(std::string_view bytes);

// Decodes bytes in the Windows code page with the given number (1252, 1251, 932, 10000 for Mac OS
// Roman, ...), as rich-text documents name their encoding; a byte sequence the code page does not
// map reads as U+FFFD. Absent when this computer has no table for the code page.
std::optional<std::string> decodeCodePage(std::string_view bytes, int codePage);

} // namespace quillbrae
