/*
 * Writes JSON scalars straight into the caller's string, with bytes that match the platform
 * encoder. Strings are copied in unescaped runs broken only at escaped bytes, integers go through
 * std::to_chars, and doubles go through the encoder's own formatter. Structure comes from raw().
 */
#include "Platform/JSONTextWriter.h"

#include "Platform/JSONWriter.h"
#include "Platform/TextDecoding.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>

namespace quillbrae {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool needsEscape(unsigned char byte)
{
    // Only control bytes, the quote and the backslash are escaped. '/' and bytes of 0x80 and above
    // are copied as they are.
    return byte < 0x20 || byte == '"' || byte == '\\';
}

void appendEscaped(std::string& out, unsigned char byte)
{
    switch (byte) {
    case '"':
        out.append("\\\"");
        return;
    case '\\':
        out.append("\\\\");
        return;
    case '\b':
        out.append("\\b");
        return;
    case '\t':
        out.append("\\t");
        return;
    case '\n':
        out.append("\\n");
        return;
    case '\f':
        out.append("\\f");
        return;
    case '\r':
        out.append("\\r");
        return;
    default:
        out.append("\\u00");
        out.push_back(kHexDigits[byte >> 4]);
        out.push_back(kHexDigits[byte & 0x0F]);
    }
}

// The encoder's own double formatting (shortest round trip, "2.0" for integral values, exponent
// form beyond 15 digits), used directly so that the text equals the encoder's in every case.
char* appendNumberText(char* first, char* last, double value)
{
    return nlohmann::detail::to_chars(first, last, value);
}

} // namespace

void JSONTextWriter::string(std::string_view text)
{
    // Stays true while every byte is below 0x80, so the UTF-8 check runs only on non-ASCII text.
    bool ascii = true;
    out_.push_back('"');
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        ascii = ascii && byte < 0x80;
        if (!needsEscape(byte))
            continue;
        // Appends the unescaped run before this byte, then its escape, and moves runStart past the
        // byte.
        out_.append(text.substr(runStart, i - runStart));
        appendEscaped(out_, byte);
        runStart = i + 1;
    }
    // Checked after the loop, so the escaped runs are already in out_ when this throws.
    if (!ascii && !isValidUTF8(text))
        throw JSONWriteError(JSONWriteError::Kind::invalidUTF8);
    out_.append(text.substr(runStart));
    out_.push_back('"');
}

void JSONTextWriter::integer(std::int64_t value)
{
    // 24 bytes hold any int64. Its longest text, the minimum, has 20 characters.
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out_.append(buffer.data(), result.ptr);
}

void JSONTextWriter::number(double value)
{
    std::array<char, 64> buffer{};
    out_.append(buffer.data(), appendNumberText(buffer.data(), buffer.data() + buffer.size(), value));
}

void JSONTextWriter::boolean(bool value)
{
    out_.append(value ? "true" : "false");
}

void JSONTextWriter::null()
{
    out_.append("null");
}

std::string JSONTextWriter::numberText(double value)
{
    std::string text;
    // Writes into a fresh string so that the caller can compare one number's text with the
    // encoder's.
    JSONTextWriter{text}.number(value);
    return text;
}

} // namespace quillbrae
