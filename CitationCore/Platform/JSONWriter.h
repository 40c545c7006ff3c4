#pragma once

#include "Platform/ReferenceDate.h"
#include "Platform/UUID.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// Writing JSON failed: a string in the value holds invalid UTF-8, which is never written out, or
// a number is infinite or NaN, which JSON cannot express.
class JSONWriteError final : public std::exception {
public:
    enum class Kind { invalidUTF8, nonFiniteNumber };

    explicit JSONWriteError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
};

// Compact JSON with the keys in the order they were set: records build an ordered_json in field
// order. Non-ASCII text is written as UTF-8 and "/" is never escaped.
std::string encodeJSON(const nlohmann::ordered_json& value);

// Canonical JSON, used wherever bytes are hashed or compared: keys sorted by their UTF-8 bytes at
// every level, compact, "/" unescaped, non-ASCII text as UTF-8.
std::string encodeCanonicalJSON(const nlohmann::json& value);
std::string encodeCanonicalJSON(const nlohmann::ordered_json& value);

// Canonical JSON pretty-printed: one member or element per line, nested levels indented by two
// spaces, "key": value.
std::string encodePrettyCanonicalJSON(const nlohmann::json& value);
std::string encodePrettyCanonicalJSON(const nlohmann::ordered_json& value);

// A double as stored formats write numbers: an integral value within the 64-bit integer range as
// an integer (2.0 as 2, -0.0 as 0), any other value in the shortest form that reads back to the
// same double (2.5, 1e+300). Reading the text back gives the same double. Infinity and NaN throw
// JSONWriteError(nonFiniteNumber) instead of turning into null.
nlohmann::json jsonNumber(double value);

// Absent optional fields are left out, never written as null (in an ordered_json or a json).
template <typename BasicJSON, typename T>
void setIfPresent(BasicJSON& object, std::string_view key, const std::optional<T>& value)
{
    if (value)
        object[std::string(key)] = *value;
}

// The objects of records that write themselves (`toJSON()`), as an array in the records' order.
template <typename BasicJSON = nlohmann::ordered_json, typename Record>
BasicJSON jsonArrayOf(const std::vector<Record>& records)
{
    BasicJSON array = BasicJSON::array();
    for (const Record& record : records)
        array.push_back(record.toJSON());
    return array;
}

} // namespace quillbrae

namespace nlohmann {

// Stored records write UUIDs as upper-case canonical text.
template <>
struct adl_serializer<quillbrae::UUID> {
    template <typename BasicJSON>
    static void to_json(BasicJSON& json, const quillbrae::UUID& uuid)
    {
        json = uuid.uuidString();
    }
};

// Stored records write moments as seconds since 2001-01-01T00:00:00Z.
template <>
struct adl_serializer<std::chrono::system_clock::time_point> {
    template <typename BasicJSON>
    static void to_json(BasicJSON& json, std::chrono::system_clock::time_point moment)
    {
        json = quillbrae::ReferenceDate::secondsSinceEpoch(moment);
    }
};

} // namespace nlohmann
