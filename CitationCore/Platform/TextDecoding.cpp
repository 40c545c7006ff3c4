/*
 * Turns file bytes into UTF-8 by trying encodings in a fixed order. A UTF-8 byte-order mark
 * decides the encoding outright, and invalid bytes after it are replaced. Any other Unicode mark
 * picks its encoding first; if that fails, the fallback list is tried on the whole bytes, mark
 * included, and the first encoding that decodes wins. Strict decoding gives nullopt at unmapped or
 * cut-off sequences so the next encoding gets its turn. decodeFileTextPrefix first drops a final
 * character cut short, and decodeCodePage substitutes U+FFFD instead of failing.
 */
#include "Platform/TextDecoding.h"

#include "Platform/ICUSupport.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <string>

namespace quillbrae {
namespace {

// Lets unique_ptr close the converter on every exit, including the throws below.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// Decodes with an ICU converter that stops at the first byte sequence the encoding does not map,
// so that the next encoding in line gets its turn.
std::optional<std::string> decodeStrictly(std::string_view bytes, const char* converterName)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter{ucnv_open(converterName, &status)};
    icusupport::throwOnFailure(status, "ucnv_open");
    // With the stop callback, conversion ends with an error status at the first sequence it cannot
    // map.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    icusupport::throwOnFailure(status, "ucnv_setToUCallBack");

    const icu::StringPiece source = icusupport::stringPiece(bytes);
    // Every encoding here yields at most one UTF-16 unit per byte, plus room for the terminator.
    icu::UnicodeString decoded;
    // getBuffer must be followed by releaseBuffer before the string is read.
    UChar* buffer = decoded.getBuffer(source.length() + 1);
    if (buffer == nullptr)
        throw std::bad_alloc{};
    const int32_t length =
        ucnv_toUChars(converter.get(), buffer, source.length() + 1, source.data(), source.length(), &status);
    // A failed conversion releases with length 0, discarding partial output.
    decoded.releaseBuffer(U_SUCCESS(status) ? length : 0);
    // These three statuses mean an unmappable, illegal or truncated input sequence, as with an odd
    // byte count in UTF-16, so the encoding is simply rejected; any other failure goes to
    // throwOnFailure.
    if (status == U_ILLEGAL_CHAR_FOUND || status == U_INVALID_CHAR_FOUND || status == U_TRUNCATED_CHAR_FOUND)
        return std::nullopt;
    icusupport::throwOnFailure(status, "ucnv_toUChars");
    return icusupport::utf8FromUnicode(decoded);
}

// ICU's Windows-1252 table maps the five bytes that code page leaves undefined to C1 controls;
// text holding them is not Windows-1252 and goes on to ISO Latin-1.
bool hasUndefinedWindows1252Byte(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char byte) {
        const auto value = static_cast<unsigned char>(byte);
        return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
    });
}

// ICU's own substitute is U+001A for some single-byte pages; text readers expect U+FFFD.
void substituteReplacementCharacter(const void*, UConverterToUnicodeArgs* arguments, const char*, int32_t,
                                    UConverterCallbackReason reason, UErrorCode* status)
{
    // Reasons above UCNV_IRREGULAR are reset, close and clone events, which carry no bytes to
    // replace.
    if (reason > UCNV_IRREGULAR)
        return;
    constexpr UChar replacementCharacter = 0xFFFD;
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(arguments, &replacementCharacter, 1, 0, status);
}

std::optional<std::string> decode(std::string_view bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::utf8:
        // Validated without ICU and, when valid, copied unchanged.
        if (!isValidUTF8(bytes))
            return std::nullopt;
        return std::string{bytes};
    case TextEncoding::utf16LittleEndian:
        return decodeStrictly(bytes, "UTF-16LE");
    case TextEncoding::utf16BigEndian:
        return decodeStrictly(bytes, "UTF-16BE");
    case TextEncoding::utf32LittleEndian:
        return decodeStrictly(bytes, "UTF-32LE");
    case TextEncoding::utf32BigEndian:
        return decodeStrictly(bytes, "UTF-32BE");
    case TextEncoding::windows1252:
        if (hasUndefinedWindows1252Byte(bytes))
            return std::nullopt;
        return decodeStrictly(bytes, "windows-1252");
    case TextEncoding::isoLatin1:
        return decodeStrictly(bytes, "ISO-8859-1");
    case TextEncoding::macOSRoman:
        return decodeStrictly(bytes, "macintosh");
    }
    // Reached only for a value outside the listed cases.
    return std::nullopt;
}

struct ByteOrderMark {
    std::string_view bytes;
    TextEncoding encoding;
};

// UTF-32 LE first: its mark begins with the UTF-16 LE mark.
constexpr ByteOrderMark kUnicodeByteOrderMarks[] = {
    {{"\xFF\xFE\x00\x00", 4}, TextEncoding::utf32LittleEndian},
    {{"\x00\x00\xFE\xFF", 4}, TextEncoding::utf32BigEndian},
    {{"\xFF\xFE", 2}, TextEncoding::utf16LittleEndian},
    {{"\xFE\xFF", 2}, TextEncoding::utf16BigEndian},
};

// decodeFileText tries these in this order on the unmarked bytes and keeps the first success.
constexpr TextEncoding kFallbackEncodings[] = {
    TextEncoding::utf8,
    TextEncoding::windows1252,
    TextEncoding::isoLatin1,
    TextEncoding::macOSRoman,
};

// The length of the prefix that ends on a whole character of the encoding the byte-order mark names
// (UTF-8 when there is none).
std::size_t wholeCharactersLength(std::string_view bytes)
{
    // A mark names a Unicode encoding, so the cut falls on a whole code unit. For UTF-32 the
    // remainder after the mark is dropped: a 4-byte mark plus 10 bytes keeps 12. For UTF-16 an odd
    // byte is dropped, and so is a trailing high surrogate whose low half was cut off. For
    // example, FF FE 41 00 3D D8 is cut to 4 bytes.
    for (const ByteOrderMark& mark : kUnicodeByteOrderMarks) {
        if (!bytes.starts_with(mark.bytes))
            continue;
        const bool utf32 =
            mark.encoding == TextEncoding::utf32LittleEndian || mark.encoding == TextEncoding::utf32BigEndian;
        if (utf32)
            return bytes.size() - (bytes.size() - mark.bytes.size()) % 4;
        std::size_t length = bytes.size() - (bytes.size() - mark.bytes.size()) % 2;
        if (length >= mark.bytes.size() + 2) {
            const bool littleEndian = mark.encoding == TextEncoding::utf16LittleEndian;
            const auto high = static_cast<unsigned char>(bytes[length - (littleEndian ? 1 : 2)]);
            if (high >= 0xD8 && high <= 0xDB)
                length -= 2;
        }
        return length;
    }

    // A UTF-8 lead byte among the last three whose sequence runs past the end.
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        // A byte below 0xC0 that is not a continuation byte is ASCII, a complete one-byte
        // sequence.
        const std::size_t sequenceLength = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return sequenceLength > back ? bytes.size() - back : bytes.size();
    }
    // Reached for an empty input or when the last three bytes are all continuation bytes.
    return bytes.size();
}

} // namespace

bool isValidUTF8(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int64_t>(bytes.size());
    for (int64_t index = 0; index < length;) {
        UChar32 codePoint = 0;
        // U8_NEXT yields a negative code point for any ill-formed sequence, including surrogates
        // and overlong forms.
        U8_NEXT(data, index, length, codePoint);
        if (codePoint < 0)
            return false;
    }
    return true;
}

std::string replacingInvalidUTF8(std::string_view bytes)
{
    if (isValidUTF8(bytes))
        return std::string{bytes};
    std::string repaired;
    repaired.reserve(bytes.size());
    // Re-encodes code point by code point, so each ill-formed sequence is replaced by whatever
    // nextCodePoint reads for it.
    for (std::size_t index = 0; index < bytes.size();)
        icusupport::appendUTF8(repaired, icusupport::nextCodePoint(bytes, index));
    return repaired;
}

std::optional<DecodedText> decodeFileText(std::string_view bytes)
{
    constexpr std::string_view utf8ByteOrderMark{"\xEF\xBB\xBF"};
    // Never fails: bad bytes after a UTF-8 mark are replaced rather than handing the text to
    // another encoding.
    if (bytes.starts_with(utf8ByteOrderMark))
        return DecodedText{replacingInvalidUTF8(bytes.substr(utf8ByteOrderMark.size())), TextEncoding::utf8};

    for (const ByteOrderMark& mark : kUnicodeByteOrderMarks) {
        if (!bytes.starts_with(mark.bytes))
            continue;
        // Only the first mark that matches is tried, which is why UTF-32 LE comes before UTF-16 LE
        // in the table; on failure, the loop is left for the fallback list.
        if (std::optional<std::string> text = decode(bytes.substr(mark.bytes.size()), mark.encoding))
            return DecodedText{std::move(*text), mark.encoding};
        break;
    }

    for (const TextEncoding encoding : kFallbackEncodings) {
        if (std::optional<std::string> text = decode(bytes, encoding))
            return DecodedText{std::move(*text), encoding};
    }
    return std::nullopt;
}

std::optional<DecodedText> decodeFileTextPrefix(std::string_view bytes)
{
    // Lets a prefix read from a larger file decode even when the read ended inside a character.
    return decodeFileText(bytes.substr(0, wholeCharactersLength(bytes)));
}

std::optional<std::string> decodeCodePage(std::string_view bytes, int codePage)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter{
        ucnv_open(("windows-" + std::to_string(codePage)).c_str(), &status)};
    // A code page for which ICU has no converter gives nullopt instead of an exception.
    if (status == U_FILE_ACCESS_ERROR)
        return std::nullopt;
    icusupport::throwOnFailure(status, "ucnv_open");
    ucnv_setToUCallBack(converter.get(), substituteReplacementCharacter, nullptr, nullptr, nullptr, &status);
    icusupport::throwOnFailure(status, "ucnv_setToUCallBack");

    const icu::StringPiece source = icusupport::stringPiece(bytes);
    // A byte yields at most two UTF-16 units (a supplementary character of a multi-byte page).
    icu::UnicodeString decoded;
    UChar* buffer = decoded.getBuffer(2 * source.length() + 1);
    if (buffer == nullptr)
        throw std::bad_alloc{};
    const int32_t length =
        ucnv_toUChars(converter.get(), buffer, 2 * source.length() + 1, source.data(), source.length(), &status);
    decoded.releaseBuffer(U_SUCCESS(status) ? length : 0);
    // The substituting callback keeps unmapped bytes from failing, so any status left here is a
    // real error.
    icusupport::throwOnFailure(status, "ucnv_toUChars");
    return icusupport::utf8FromUnicode(decoded);
}

} // namespace quillbrae
