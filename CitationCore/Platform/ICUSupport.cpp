/*
 * Helpers that move UTF-8 text between std::string and ICU. They convert whole strings, step
 * through or append single code points, and open a UText over the bytes. Failed ICU status codes
 * become C++ exceptions through throwOnFailure, which openUTF8 also uses.
 */
#include "Platform/ICUSupport.h"

#include <unicode/utf8.h>

#include <climits>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

namespace quillbrae::icusupport {

void throwOnFailure(UErrorCode status, const char* operation)
{
    if (U_SUCCESS(status))
        return;
    // Out-of-memory keeps its standard exception type, so callers can handle it apart from other
    // ICU failures.
    if (status == U_MEMORY_ALLOCATION_ERROR)
        throw std::bad_alloc{};
    throw std::runtime_error{std::string{operation} + " failed: " + u_errorName(status)};
}

icu::StringPiece stringPiece(std::string_view text)
{
    // ICU measures lengths in int32_t, so a longer view would wrap when narrowed.
    if (text.size() > static_cast<std::size_t>(INT32_MAX))
        throw std::length_error{"text too long for ICU"};
    return icu::StringPiece{text.data(), static_cast<int32_t>(text.size())};
}

icu::UnicodeString unicodeFromUTF8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(stringPiece(text));
}

std::string utf8FromUnicode(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

char32_t nextCodePoint(std::string_view text, std::size_t& index)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int64_t>(text.size());
    auto position = static_cast<int64_t>(index);
    UChar32 codePoint = 0;
    // The positions are held as int64_t, so the macro can step through texts longer than INT32_MAX
    // bytes.
    U8_NEXT_OR_FFFD(bytes, position, length, codePoint);
    index = static_cast<std::size_t>(position);
    return static_cast<char32_t>(codePoint);
}

void appendUTF8(std::string& text, char32_t codePoint)
{
    uint8_t buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    // The buffer holds U8_MAX_LENGTH bytes, the longest UTF-8 form, so one scalar value always
    // fits.
    U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(codePoint));
    text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

UTextPointer openUTF8(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    // Passing nullptr asks ICU to allocate the UText, which the returned pointer later releases
    // with utext_close.
    UText* opened = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    throwOnFailure(status, "utext_openUTF8");
    return UTextPointer{opened};
}

} // namespace quillbrae::icusupport
