#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// An enumeration whose cases are stored and sent as text. Each such enumeration specialises
// RawValues with `names`: the text of every case, in declaration order. Stored files and wire
// records hold these texts, so the tables are the one place they are named.
//   template <> struct RawValues<WorkbenchRoute> { static constexpr std::array names{...}; };
template <typename Enum>
struct RawValues;

template <typename Enum>
concept RawValueEnum = requires
{
    RawValues<Enum>::names;
};

template <RawValueEnum Enum>
constexpr std::string_view rawValue(Enum value)
{
    return RawValues<Enum>::names[static_cast<std::size_t>(value)];
}

// The case whose text is exactly `text`, or nothing when no case has it.
template <RawValueEnum Enum>
constexpr std::optional<Enum> fromRawValue(std::string_view text)
{
    const auto& names = RawValues<Enum>::names;
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (names[index] == text)
            return static_cast<Enum>(index);
    }
    return std::nullopt;
}

// Every case, in declaration order.
template <RawValueEnum Enum>
constexpr auto allCases()
{
    std::array<Enum, RawValues<Enum>::names.size()> cases{};
    for (std::size_t index = 0; index < cases.size(); ++index)
        cases[index] = static_cast<Enum>(index);
    return cases;
}

// The texts of the values, in order, for writing a list.
template <RawValueEnum Enum>
std::vector<std::string> rawValues(const std::vector<Enum>& values)
{
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const Enum value : values)
        texts.emplace_back(rawValue(value));
    return texts;
}

} // namespace quillbrae
