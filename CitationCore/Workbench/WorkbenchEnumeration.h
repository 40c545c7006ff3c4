#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quillbrae {

// Each workbench enumeration is coded as the text of its case. A specialisation lists those
// texts in declaration order:
//   template <> struct RawValues<WorkbenchRoute> { static constexpr std::array names{...}; };
template <typename Enum>
struct RawValues;

template <typename Enum>
constexpr std::string_view rawValue(Enum value)
{
    return RawValues<Enum>::names[static_cast<std::size_t>(value)];
}

// The case whose text is exactly `text`, or nothing when no case has it.
template <typename Enum>
constexpr std::optional<Enum> fromRawValue(std::string_view text)
{
    const auto& names = RawValues<Enum>::names;
    for (std::size_t index = 0; index < names.size(); ++index)
        if (names[index] == text) return static_cast<Enum>(index);
    return std::nullopt;
}

// Every case, in declaration order.
template <typename Enum>
constexpr auto allCases()
{
    std::array<Enum, RawValues<Enum>::names.size()> cases{};
    for (std::size_t index = 0; index < cases.size(); ++index) cases[index] = static_cast<Enum>(index);
    return cases;
}

} // namespace quillbrae
