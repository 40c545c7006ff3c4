#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quillbrae {

// Any JSON value, for the open-ended content of a Talvik contract. Every number is held as a
// double (an integer included), and only finite numbers are ever held: reading or writing an
// infinite or NaN number throws TalvikContractError(nonFiniteNumber).
class JSONValue {
public:
    using Array = std::vector<JSONValue>;
    using Object = std::map<std::string, JSONValue>;

    // The cases, in this order.
    enum class Kind { boolean, number, string, array, object, null };

    // null
    JSONValue() noexcept = default;

    static JSONValue boolean(bool value) { return JSONValue(std::in_place_index<0>, value); }
    // Throws TalvikContractError(nonFiniteNumber) for infinity and NaN.
    static JSONValue number(double value);
    static JSONValue string(std::string value) { return JSONValue(std::in_place_index<2>, std::move(value)); }
    static JSONValue array(Array elements) { return JSONValue(std::in_place_index<3>, std::move(elements)); }
    static JSONValue object(Object members) { return JSONValue(std::in_place_index<4>, std::move(members)); }

    Kind kind() const noexcept { return static_cast<Kind>(storage_.index()); }
    bool isNull() const noexcept { return kind() == Kind::null; }

    // The payload when the value has that case; otherwise nothing (or a null pointer).
    std::optional<bool> booleanValue() const;
    std::optional<double> numberValue() const;
    const std::string* stringValue() const;
    const Array* arrayValue() const;
    const Object* objectValue() const;

    // The most arrays and objects a value nests, counting its own. Values are read, compared,
    // written and freed recursively, so a deeper one is never held.
    static constexpr std::size_t maximumNesting = 256;

    // Reads a parsed JSON value; a number that is not finite throws nonFiniteNumber, a value
    // nested deeper than maximumNesting throws malformed. Integers are held as the nearest double.
    static JSONValue fromJSONValue(const nlohmann::json& value);

    // The native JSON value; numbers in the stored number form (jsonNumber: 3.0 as 3).
    nlohmann::json toJSON() const;

    // Same case and equal payloads; numbers compare as doubles.
    friend bool operator==(const JSONValue&, const JSONValue&) = default;

private:
    // Reads a value inside `enclosingContainers` arrays and objects.
    static JSONValue read(const nlohmann::json& value, std::size_t enclosingContainers);

    using Storage = std::variant<bool, double, std::string, Array, Object, std::nullptr_t>;

    template <std::size_t Index, typename Payload>
    JSONValue(std::in_place_index_t<Index> index, Payload&& payload) : storage_(index, std::forward<Payload>(payload))
    {
    }

    Storage storage_{std::in_place_index<5>, nullptr};
};

} // namespace quillbrae
