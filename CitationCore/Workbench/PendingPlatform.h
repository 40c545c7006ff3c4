/*
 * Declares a UUID that is just sixteen bytes. It is ordered byte by byte through the defaulted
 * three-way comparison and hashed by viewing the same sixteen bytes as characters for the standard
 * string hash, so it can key unordered sets and maps.
 */
#pragma once
// Stand-in until the platform layer lands; replaced by Platform/UUID.h.
#include <array>
#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <string_view>

namespace quillbrae {

class UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;
    explicit constexpr UUID(const Bytes& bytes) noexcept : bytes_(bytes) {}
    const Bytes& bytes() const noexcept { return bytes_; }
    friend constexpr auto operator<=>(const UUID&, const UUID&) noexcept = default;

private:
    Bytes bytes_;
};

} // namespace quillbrae

template <>
struct std::hash<quillbrae::UUID> {
    std::size_t operator()(const quillbrae::UUID& u) const noexcept
    {
        return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(u.bytes().data()), 16));
    }
};
