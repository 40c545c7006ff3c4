#pragma once

#include "Platform/JSONReadError.h"
#include "Platform/RawValues.h"
#include "Platform/ReferenceDate.h"
#include "Platform/UUID.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillbrae {

// The bounds of every JSON document read from outside: arrays and objects nested at most this
// deep, and a parsed form (with the parser's own buffers) of at most this many bytes of memory per
// byte of text, above a fixed allowance that lets any small document through.
inline constexpr std::size_t maximumJSONNesting = 512;
inline constexpr std::size_t maximumJSONMemoryPerTextByte = 8;
inline constexpr std::size_t jsonMemoryAllowanceBytes = 1 << 20;

// Parses JSON text, in time and memory in proportion to its length. Malformed text, and strings
// holding invalid UTF-8, fail with JSONReadError::Kind::malformedJSON; a number literal beyond the
// double range (1e400) fails with numberOutOfRange, so that callers can tell it apart. Text past
// the bounds above fails with nestingTooDeep or tooLarge as soon as it gets there, so a hostile
// document costs no more than its bound: many tiny values ("[[],[],...]") cost far more memory
// than their text.
nlohmann::json parseJSON(std::string_view text);

// As parseJSON, and an object that names one key twice fails with duplicateKey at that key's path,
// where parseJSON would keep the last value. For stored records whose bytes must mean one thing
// only: a reader of the same bytes elsewhere may well keep the first value instead.
nlohmann::json parseJSONWithUniqueKeys(std::string_view text);

class JSONReader;

// A record reads itself from its object through `static T fromJSON(const JSONReader&)`.
// (Left as written: clang-format 14 takes requirement braces apart.)
// clang-format off
template <typename T>
concept JSONReadableRecord = requires(const JSONReader& reader) {
    { T::fromJSON(reader) } -> std::same_as<T>;
};
// clang-format on

// A type that holds any JSON value, null included, reads itself through
// `static T fromJSONValue(const nlohmann::json&)`; a null then reaches it instead of counting as
// absent (except for an optional key, where null still means absent).
// (Left as written: clang-format 14 takes requirement braces apart.)
// clang-format off
template <typename T>
concept JSONReadableValue = requires(const nlohmann::json& value) {
    { T::fromJSONValue(value) } -> std::same_as<T>;
};
// clang-format on

// Typed access to the keys of one JSON object. A missing key or null gives an absent optional
// value; a missing required key, a value of the wrong JSON type or one that cannot be the field's
// value fails the read with JSONReadError naming the key path. Keys the reader is not asked for
// are ignored unless the record is read strictly (requireExactKeys).
//
// Readable types: std::string, bool, integers (range-checked; an integral JSON float is accepted),
// double, UUID (canonical text in either case), std::chrono::system_clock::time_point (seconds
// since 2001-01-01), records (JSONReadableRecord), any-value types (JSONReadableValue),
// std::vector of any of these, and std::map from string keys to any of these (a JSON object).
// Array elements may be std::optional, so that a null element reads as absent instead of failing
// the read.
//
// The reader refers to the parsed document, which must outlive it.
class JSONReader {
public:
    // Fails with typeMismatch when the value is not an object.
    explicit JSONReader(const nlohmann::json& object, std::string path = {});

    template <typename T>
    T required(std::string_view key) const;

    template <typename T>
    std::optional<T> optional(std::string_view key) const;

    // True when the object has the key, whatever its value (null included).
    bool contains(std::string_view key) const;

    // A reader of the object under a required key, for records that read a nested object key by
    // key. A missing key fails with keyNotFound, null with valueNotFound, another value with
    // typeMismatch.
    JSONReader requiredObject(std::string_view key) const;

    // Readers of the objects in the array under a required key, for records that read their
    // elements with state of their own (a tree that counts its nodes as it reads them). Fails as
    // required<std::vector<Record>> does, and an array of more than `maximumCount` elements fails
    // with invalidValue at the key's path before any element is looked at.
    std::vector<JSONReader> requiredObjects(std::string_view key, std::size_t maximumCount) const;

    // Fails with unknownOrMissingKeys, at this object's path, unless the object's keys are exactly
    // the given ones (compared as sets, letter case included).
    void requireExactKeys(std::initializer_list<std::string_view> expectedKeys) const;

    // The path of one of this object's keys, for errors raised by the record itself
    // (an enumeration's unknown raw value, for instance).
    std::string keyPath(std::string_view key) const;
    const std::string& path() const noexcept { return path_; }

private:
    const nlohmann::json* find(std::string_view key) const;

    const nlohmann::json* object_;
    std::string path_;
};

namespace detail {

template <typename T>
struct IsVector : std::false_type {
};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {
};

template <typename T>
struct IsOptional : std::false_type {
};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {
};

template <typename T>
struct IsStringMap : std::false_type {
};
template <typename T, typename Compare>
struct IsStringMap<std::map<std::string, T, Compare>> : std::true_type {
};

template <std::integral T>
T readInteger(const nlohmann::json& value, const std::string& path)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (!std::in_range<T>(number))
            throw JSONReadError(JSONReadError::Kind::invalidValue, path);
        return static_cast<T>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (!std::in_range<T>(number))
            throw JSONReadError(JSONReadError::Kind::invalidValue, path);
        return static_cast<T>(number);
    }
    if (value.is_number_float()) {
        // 2^63: the first double beyond the int64 range.
        constexpr double kLimit = 9223372036854775808.0;
        const double number = value.get<double>();
        if (std::trunc(number) != number)
            throw JSONReadError(JSONReadError::Kind::typeMismatch, path);
        if (!(number >= -kLimit && number < kLimit))
            throw JSONReadError(JSONReadError::Kind::invalidValue, path);
        const auto whole = static_cast<std::int64_t>(number);
        if (!std::in_range<T>(whole))
            throw JSONReadError(JSONReadError::Kind::invalidValue, path);
        return static_cast<T>(whole);
    }
    throw JSONReadError(JSONReadError::Kind::typeMismatch, path);
}

template <typename T>
T readValue(const nlohmann::json& value, const std::string& path)
{
    using Kind = JSONReadError::Kind;
    if constexpr (JSONReadableValue<T>) {
        return T::fromJSONValue(value);
    } else if constexpr (IsOptional<T>::value) {
        if (value.is_null())
            return std::nullopt;
        return readValue<typename T::value_type>(value, path);
    } else if (value.is_null()) {
        throw JSONReadError(Kind::valueNotFound, path);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string())
            throw JSONReadError(Kind::typeMismatch, path);
        return value.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean())
            throw JSONReadError(Kind::typeMismatch, path);
        return value.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        return readInteger<T>(value, path);
    } else if constexpr (std::is_same_v<T, double>) {
        if (!value.is_number())
            throw JSONReadError(Kind::typeMismatch, path);
        return value.get<double>();
    } else if constexpr (std::is_same_v<T, UUID>) {
        if (!value.is_string())
            throw JSONReadError(Kind::typeMismatch, path);
        auto uuid = UUID::parse(value.get_ref<const std::string&>());
        if (!uuid)
            throw JSONReadError(Kind::invalidValue, path);
        return *uuid;
    } else if constexpr (std::is_same_v<T, std::chrono::system_clock::time_point>) {
        if (!value.is_number())
            throw JSONReadError(Kind::typeMismatch, path);
        auto moment = ReferenceDate::moment(value.get<double>());
        if (!moment)
            throw JSONReadError(Kind::invalidValue, path);
        return *moment;
    } else if constexpr (IsVector<T>::value) {
        if (!value.is_array())
            throw JSONReadError(Kind::typeMismatch, path);
        T elements;
        elements.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i)
            elements.push_back(readValue<typename T::value_type>(value[i], path + "[" + std::to_string(i) + "]"));
        return elements;
    } else if constexpr (IsStringMap<T>::value) {
        if (!value.is_object())
            throw JSONReadError(Kind::typeMismatch, path);
        T members;
        for (const auto& [key, member] : value.items())
            members.emplace(key, readValue<typename T::mapped_type>(member, path.empty() ? key : path + "." + key));
        return members;
    } else if constexpr (JSONReadableRecord<T>) {
        return T::fromJSON(JSONReader(value, path));
    } else {
        static_assert(sizeof(T) == 0, "JSONReader cannot read this type");
    }
}

} // namespace detail

template <typename T>
T JSONReader::required(std::string_view key) const
{
    const nlohmann::json* value = find(key);
    if (value == nullptr)
        throw JSONReadError(JSONReadError::Kind::keyNotFound, keyPath(key));
    return detail::readValue<T>(*value, keyPath(key));
}

template <typename T>
std::optional<T> JSONReader::optional(std::string_view key) const
{
    const nlohmann::json* value = find(key);
    if (value == nullptr || value->is_null())
        return std::nullopt;
    return detail::readValue<T>(*value, keyPath(key));
}

// The case of a raw-valued enumeration (Platform/RawValues.h) named by a text read at `path`; a
// text that names no case fails the read as an invalid value.
template <RawValueEnum Enum>
Enum rawValueCase(std::string_view text, const std::string& path)
{
    if (const auto value = fromRawValue<Enum>(text))
        return *value;
    throw JSONReadError(JSONReadError::Kind::invalidValue, path);
}

template <RawValueEnum Enum>
Enum requiredRawValue(const JSONReader& reader, std::string_view key)
{
    return rawValueCase<Enum>(reader.required<std::string>(key), reader.keyPath(key));
}

template <RawValueEnum Enum>
std::optional<Enum> optionalRawValue(const JSONReader& reader, std::string_view key)
{
    const auto text = reader.optional<std::string>(key);
    if (!text)
        return std::nullopt;
    return rawValueCase<Enum>(*text, reader.keyPath(key));
}

template <RawValueEnum Enum>
std::vector<Enum> requiredRawValues(const JSONReader& reader, std::string_view key)
{
    const auto texts = reader.required<std::vector<std::string>>(key);
    std::vector<Enum> values;
    values.reserve(texts.size());
    for (std::size_t index = 0; index < texts.size(); ++index)
        values.push_back(rawValueCase<Enum>(texts[index], reader.keyPath(key) + "[" + std::to_string(index) + "]"));
    return values;
}

} // namespace quillbrae
