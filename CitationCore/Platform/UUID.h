#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

// A 128-bit universally unique identifier. Its canonical text is 36 characters, hexadecimal
// digits in groups of 8-4-4-4-12 separated by hyphens; stored records write it upper-case, and
// ordering the texts equals ordering the bytes.
class UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    explicit constexpr UUID(const Bytes& bytes) noexcept : bytes_(bytes) { }

    // A random (version 4) identifier from the kernel's random source.
    static UUID random();

    // Reads the canonical text in either letter case; anything else gives no identifier.
    static std::optional<UUID> parse(std::string_view text) noexcept;

    // Canonical text with upper-case digits, as stored records write it.
    std::string uuidString() const;
    std::string lowercaseString() const;

    const Bytes& bytes() const noexcept { return bytes_; }

    friend constexpr auto operator<=>(const UUID&, const UUID&) noexcept = default;

private:
    Bytes bytes_;
};

} // namespace quillbrae

// Lets identifiers key hash sets and maps, as validators do to find repeated or unknown ones.
template <>
struct std::hash<quillbrae::UUID> {
    std::size_t operator()(const quillbrae::UUID& uuid) const noexcept;
};
