/*
 * Converts bytes to standard Base64 text and back, using one alphabet string for encoding and a
 * 256-entry reverse table built from it at compile time. Encoding packs each three bytes into 24
 * bits and writes four 6-bit digits, padding a short tail with '='. Decoding reverses this one
 * four-character group at a time, treating trailing '=' as zero bits and dropping the bytes they
 * stand for.
 */
#include "Platform/Base64.h"

#include <array>
#include <cstdint>

namespace quillbrae {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<std::uint8_t, 256> makeDecodingTable()
{
    std::array<std::uint8_t, 256> table{};
    // Every byte outside the 64 characters, '=' included, maps to kNotInAlphabet, so decoding
    // rejects it.
    table.fill(kNotInAlphabet);
    for (std::size_t index = 0; index < kAlphabet.size(); ++index)
        table[static_cast<unsigned char>(kAlphabet[index])] = static_cast<std::uint8_t>(index);
    return table;
}

constexpr auto kDecodingTable = makeDecodingTable();

} // namespace

std::string base64Encoded(std::string_view bytes)
{
    std::string text;
    // Each started three-byte group yields four characters; 4 bytes reserve (6 / 3) * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t index = 0;
    for (; index + 3 <= bytes.size(); index += 3) {
        const std::uint32_t group = static_cast<unsigned char>(bytes[index]) << 16
            | static_cast<unsigned char>(bytes[index + 1]) << 8 | static_cast<unsigned char>(bytes[index + 2]);
        text += kAlphabet[group >> 18 & 0x3F];
        text += kAlphabet[group >> 12 & 0x3F];
        text += kAlphabet[group >> 6 & 0x3F];
        text += kAlphabet[group & 0x3F];
    }
    const std::size_t rest = bytes.size() - index;
    if (rest > 0) {
        // One leftover byte gives two digits and "==" ("f" becomes "Zg=="); two give three digits
        // and "=".
        std::uint32_t group = static_cast<unsigned char>(bytes[index]) << 16;
        if (rest == 2)
            group |= static_cast<unsigned char>(bytes[index + 1]) << 8;
        text += kAlphabet[group >> 18 & 0x3F];
        text += kAlphabet[group >> 12 & 0x3F];
        text += rest == 2 ? kAlphabet[group >> 6 & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::string> base64Decoded(std::string_view text)
{
    // Rejected before any scan, so "Zg=" fails here.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;

    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t index = 0; index < text.size(); index += 4) {
        const bool last = index + 4 == text.size();
        // Only the last group skips its padded positions; '=' anywhere else fails the lookup.
        const std::size_t digits = last ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (std::size_t offset = 0; offset < 4; ++offset) {
            std::uint8_t value = 0;
            if (offset < digits) {
                value = kDecodingTable[static_cast<unsigned char>(text[index + offset])];
                if (value == kNotInAlphabet)
                    return std::nullopt;
            }
            // Padded positions shift in zero bits, so the group stays aligned to 24 bits.
            group = group << 6 | value;
        }
        bytes += static_cast<char>(group >> 16 & 0xFF);
        // Two digits give one byte, three give two, and four give three.
        if (digits > 2)
            bytes += static_cast<char>(group >> 8 & 0xFF);
        if (digits > 3)
            bytes += static_cast<char>(group & 0xFF);
    }
    return bytes;
}

} // namespace quillbrae
