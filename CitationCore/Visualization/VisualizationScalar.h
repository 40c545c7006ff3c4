#pragma once

#include "Platform/RawValues.h"
#include "Tabular/TabularValue.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace quillbrae {

class JSONReader;

// The value a filter compares a cell with.
class VisualizationScalar {
public:
    enum class Kind { string, integer, double_, boolean, null };
    using Storage = std::variant<std::string, std::int64_t, double, bool, std::monostate>;

    VisualizationScalar() : storage_(std::monostate{}) { }

    static VisualizationScalar string(std::string text) { return VisualizationScalar{Storage{std::move(text)}}; }
    static VisualizationScalar integer(std::int64_t value) { return VisualizationScalar{Storage{value}}; }
    static VisualizationScalar double_(double value) { return VisualizationScalar{Storage{value}}; }
    static VisualizationScalar boolean(bool value) { return VisualizationScalar{Storage{value}}; }
    static VisualizationScalar null() { return VisualizationScalar{}; }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    const Storage& storage() const { return storage_; }

    // The cell holding the same value, for comparing the scalar with cells.
    TabularValue tabularValue() const;

    // {"<case>": {"_0": payload}}, {"null": {}} for null. A double that is infinite or NaN cannot be
    // written and throws JSONWriteError(nonFiniteNumber).
    static VisualizationScalar fromJSON(const JSONReader& reader);
    nlohmann::ordered_json toJSON() const;

    // Same case and equal payloads; doubles by floating-point equality (NaN equals nothing).
    friend bool operator==(const VisualizationScalar&, const VisualizationScalar&) = default;

private:
    explicit VisualizationScalar(Storage storage) : storage_(std::move(storage)) { }

    Storage storage_;
};

template <>
struct RawValues<VisualizationScalar::Kind> {
    static constexpr std::array<std::string_view, 5> names{"string", "integer", "double", "boolean", "null"};
};

} // namespace quillbrae
