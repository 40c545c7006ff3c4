#pragma once
// Stand-ins until the platform layer lands; replaced by its UUID and date types.
#include <array>
#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

class Uuid {
public:
    static Uuid fromBytes(std::array<std::uint8_t, 16> bytes) { Uuid u; u.bytes_ = bytes; return u; }
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
    friend bool operator==(const Uuid&, const Uuid&) = default;
private:
    std::array<std::uint8_t, 16> bytes_{};
};

using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

} // namespace quillbrae

template <>
struct std::hash<quillbrae::Uuid> {
    std::size_t operator()(const quillbrae::Uuid& u) const noexcept
    {
        return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(u.bytes().data()), 16));
    }
};
