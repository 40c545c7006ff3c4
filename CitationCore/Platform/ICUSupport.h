#pragma once

// Shared plumbing of the platform's text files over ICU. Included by .cpp files only; the public
// headers speak UTF-8 std::string and never expose ICU types.

#include <unicode/stringpiece.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quillbrae::icusupport {

// Throws for a failed ICU call: std::bad_alloc when ICU ran out of memory, std::runtime_error
// naming the ICU error otherwise. Warnings are not failures.
void throwOnFailure(UErrorCode status, const char* operation);

// A view of the bytes for ICU, which measures strings in int32_t; longer texts throw
// std::length_error rather than being cut short.
icu::StringPiece stringPiece(std::string_view text);

// Ill-formed UTF-8 reads as U+FFFD, one per maximal ill-formed subsequence.
icu::UnicodeString unicodeFromUTF8(std::string_view text);
std::string utf8FromUnicode(const icu::UnicodeString& text);

// Reads the code point starting at byte `index` and moves `index` past it. An ill-formed
// sequence reads as U+FFFD and is skipped as a whole. Requires index < text.size().
char32_t nextCodePoint(std::string_view text, std::size_t& index);

// Appends the UTF-8 form of a Unicode scalar value.
void appendUTF8(std::string& text, char32_t codePoint);

struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};
using UTextPointer = std::unique_ptr<UText, UTextCloser>;

// A UText over the bytes of `text` (not copied, so `text` must outlive it). Its native indexes are
// byte offsets, which lets break and regex results be used directly on the UTF-8 string.
UTextPointer openUTF8(std::string_view text);

} // namespace quillbrae::icusupport
