/*
 * Percent-encodes URL parts byte by byte. ASCII letters, digits and a punctuation set chosen per
 * component pass through, and every other byte becomes "%XX". The path encoder works segment by
 * segment around '/'. Both path encoders escape every dot of a segment made only of dots.
 */
#include "Platform/PercentEncoding.h"

#include <algorithm>

namespace quillbrae {
namespace {

bool isASCIIAlphanumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void appendEscape(std::string& out, unsigned char byte)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    // The high nibble comes first: 0xC3 gives "%C3".
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

std::string encoded(std::string_view value, std::string_view allowedPunctuation)
{
    std::string out;
    // The input size is a lower bound for the output, since each byte yields one or three
    // characters.
    out.reserve(value.size());
    for (const char c : value) {
        if (isASCIIAlphanumeric(c) || allowedPunctuation.find(c) != std::string_view::npos)
            out += c;
        else
            appendEscape(out, static_cast<unsigned char>(c));
    }
    return out;
}

bool isDotSegment(std::string_view segment)
{
    // An empty segment is not a dot segment, so "a//b" keeps its empty segment as it is.
    return !segment.empty() && std::ranges::all_of(segment, [](char c) { return c == '.'; });
}

} // namespace

std::string percentEncodedPath(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    std::size_t start = 0;
    while (true) {
        // "10.1000/../x" splits into "10.1000", ".." and "x". The middle one becomes "%2E%2E", and
        // the slashes are put back between the segments.
        const std::size_t slash = value.find('/', start);
        const std::string_view segment =
            value.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Dot segments get no allowed punctuation, so every dot is escaped.
        out += isDotSegment(segment) ? encoded(segment, "") : encoded(segment, "!$&'()*+,-.:=@_~");
        if (slash == std::string_view::npos)
            break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

std::string percentEncodedQueryComponent(std::string_view value)
{
    return encoded(value, "!$'()*,-./:?@_~");
}

std::string percentEncodedPathSegment(std::string_view value)
{
    return isDotSegment(value) ? encoded(value, "") : encoded(value, "-._~");
}

} // namespace quillbrae
