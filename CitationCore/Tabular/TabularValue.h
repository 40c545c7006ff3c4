#pragma once

#include "Platform/RawValues.h"

#include <nlohmann/json_fwd.hpp>

#include <array>

#include <cstdint>
#include <string>
#include <variant>

namespace quillbrae {

class JSONReader;

// One cell of a table. An integer never equals a double, whatever the values, because the kind is
// part of the value: a column of years stays a column of integers through every round trip.
class TabularValue {
public:
    enum class Kind { string, integer, double_, boolean, null };
    using Storage = std::variant<std::string, std::int64_t, double, bool, std::monostate>;

    TabularValue() : storage_(std::monostate{}) { }

    static TabularValue string(std::string text) { return TabularValue{Storage{std::move(text)}}; }
    static TabularValue integer(std::int64_t value) { return TabularValue{Storage{value}}; }
    static TabularValue double_(double value) { return TabularValue{Storage{value}}; }
    static TabularValue boolean(bool value) { return TabularValue{Storage{value}}; }
    static TabularValue null() { return TabularValue{}; }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNull() const { return kind() == Kind::null; }
    const Storage& storage() const { return storage_; }

    const std::string& stringValue() const { return std::get<std::string>(storage_); }
    std::int64_t integerValue() const { return std::get<std::int64_t>(storage_); }
    double doubleValue() const { return std::get<double>(storage_); }
    bool booleanValue() const { return std::get<bool>(storage_); }

    // {"type": tag, "value": payload}, without "value" for null. On reading, "type" must be one of
    // the five tags (else JSONReadError::Kind::invalidValue) and "value", for the four cases with a
    // payload, must be present and of the payload's JSON kind; a null's "value" is ignored.
    static TabularValue fromJSON(const JSONReader& reader);
    nlohmann::ordered_json toJSON() const;

    // Same kind and equal payloads; texts compare by canonical equivalence, doubles by
    // floating-point equality (so NaN equals nothing).
    friend bool operator==(const TabularValue& lhs, const TabularValue& rhs);

private:
    explicit TabularValue(Storage storage) : storage_(std::move(storage)) { }

    Storage storage_;
};

// The tags of the cell kinds in JSON.
template <>
struct RawValues<TabularValue::Kind> {
    static constexpr std::array<std::string_view, 5> names{"string", "integer", "double", "boolean", "null"};
};

} // namespace quillbrae
