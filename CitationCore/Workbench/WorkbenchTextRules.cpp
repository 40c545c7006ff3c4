/*
 * Implements the shared text rules. Blank text is found by trimming white space and line breaks.
 * SHA-256 text is read one hexadecimal digit at a time into 64 lower-case ASCII digits. Relative
 * paths are split on "/" and each piece is checked.
 */
#include "Workbench/WorkbenchTextRules.h"

#include "Platform/Text.h"

namespace quillbrae {
namespace {

constexpr std::size_t kSHA256TextLength = 64;

// Reads one hexadecimal digit at `position` (ASCII or fullwidth: U+FF10-FF19, U+FF21-FF26,
// U+FF41-FF46, each three bytes in UTF-8) and advances past it. Every digit is a whole
// character on its own, so a digit followed by a combining mark fails at the mark.
std::optional<char> readHexDigit(std::string_view text, std::size_t& position)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    // Unchecked reads: callers keep position below the size, and the fullwidth branch checks that
    // three bytes remain before it reads bytes 1 and 2.
    auto byte = [&](std::size_t offset) { return static_cast<unsigned char>(text[position + offset]); };
    unsigned char first = byte(0);
    if (first >= '0' && first <= '9')
        return ++position, char(first);
    if (first >= 'a' && first <= 'f')
        return ++position, char(first);
    if (first >= 'A' && first <= 'F')
        return ++position, char(first - 'A' + 'a');
    if (first != 0xEF || position + 3 > text.size())
        return std::nullopt;
    unsigned char second = byte(1), third = byte(2);
    std::optional<char> digit;
    // For example, U+FF21 is EF BC A1, which gives kDigits[10 + 0], or 'a'. U+FF46 is EF BD 86,
    // which gives kDigits[10 + 5], or 'f'.
    if (second == 0xBC && third >= 0x90 && third <= 0x99)
        digit = kDigits[third - 0x90];
    else if (second == 0xBC && third >= 0xA1 && third <= 0xA6)
        digit = kDigits[10 + third - 0xA1];
    else if (second == 0xBD && third >= 0x81 && third <= 0x86)
        digit = kDigits[10 + third - 0x81];
    // position moves only on success; on failure the caller gives up anyway.
    if (digit)
        position += 3;
    return digit;
}

} // namespace

bool isNonBlankText(std::string_view text)
{
    return !trimmedWhitespaceAndNewlines(text).empty();
}

std::optional<std::string> normalizedSHA256Text(std::string_view text)
{
    std::string digits;
    digits.reserve(kSHA256TextLength);
    std::size_t position = 0;
    while (position < text.size()) {
        // A digit starting beyond the 64th fails at once, so over-long text is rejected without
        // reading the rest of it.
        if (digits.size() == kSHA256TextLength)
            return std::nullopt;
        auto digit = readHexDigit(text, position);
        if (!digit)
            return std::nullopt;
        digits.push_back(*digit);
    }
    // Catches text that runs out early, for example 63 digits.
    if (digits.size() != kSHA256TextLength)
        return std::nullopt;
    return digits;
}

bool isSHA256Text(std::string_view text)
{
    return normalizedSHA256Text(text).has_value();
}

bool isRelativePath(std::string_view path)
{
    // A leading "/" marks an absolute path. Empty text would otherwise yield one empty piece and
    // fail in the loop.
    if (path.empty() || path.front() == '/')
        return false;
    std::size_t start = 0;
    while (true) {
        auto end = path.find('/', start);
        auto piece = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A trailing "/" or a "//" yields an empty piece. For example, "figures/" ends with an
        // empty piece and fails.
        if (piece.empty() || piece == "." || piece == "..")
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

} // namespace quillbrae
