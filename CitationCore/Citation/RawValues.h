#pragma once

#include "Platform/JSONReader.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace quillbrae {

// An enumeration whose cases carry text raw values. Each such enumeration specialises RawValues
// with `table`: every case with its raw value, in the order of the enumeration's list of all cases.
// Stored files and wire records hold the raw values, so the tables are the one place they are named.
template <typename Enum>
struct RawValues;

template <typename Enum>
concept RawValueEnum = requires { RawValues<Enum>::table; };

// Every case, in the order of the enumeration's list of all cases.
template <RawValueEnum Enum>
constexpr auto allCases()
{
    constexpr auto& table = RawValues<Enum>::table;
    std::array<Enum, table.size()> cases{};
    for (std::size_t index = 0; index < table.size(); ++index)
        cases[index] = table[index].first;
    return cases;
}

template <RawValueEnum Enum>
constexpr std::string_view rawValue(Enum value)
{
    for (const auto& [candidate, text] : RawValues<Enum>::table) {
        if (candidate == value)
            return text;
    }
    return {};
}

// The case whose raw value is exactly `text`; any other text names no case.
template <RawValueEnum Enum>
constexpr std::optional<Enum> fromRawValue(std::string_view text)
{
    for (const auto& [candidate, raw] : RawValues<Enum>::table) {
        if (raw == text)
            return candidate;
    }
    return std::nullopt;
}

// Reads the raw value at `key`; a text that names no case fails the read as an invalid value.
template <RawValueEnum Enum>
Enum requiredRawValue(const JSONReader& reader, std::string_view key)
{
    if (const auto value = fromRawValue<Enum>(reader.required<std::string>(key)))
        return *value;
    throw JSONReadError(JSONReadError::Kind::invalidValue, reader.keyPath(key));
}

} // namespace quillbrae
