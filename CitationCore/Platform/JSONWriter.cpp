#include "Platform/JSONWriter.h"

#include <cmath>
#include <cstdint>

namespace quillbrae {
namespace {

constexpr int kCompact = -1;
constexpr int kPrettyIndent = 2;

template <typename BasicJSON>
std::string dump(const BasicJSON& value, int indent)
{
    try {
        // Strict handling: invalid UTF-8 throws rather than being replaced or passed through.
        return value.dump(indent, ' ', false, BasicJSON::error_handler_t::strict);
    } catch (const typename BasicJSON::type_error&) {
        // The only type error dump raises is the one for invalid UTF-8.
        throw JSONWriteError(JSONWriteError::Kind::invalidUTF8);
    }
}

} // namespace

const char* JSONWriteError::what() const noexcept
{
    switch (kind_) {
    case Kind::invalidUTF8:
        return "JSONWriteError.invalidUTF8";
    case Kind::nonFiniteNumber:
        return "JSONWriteError.nonFiniteNumber";
    }
    return "JSONWriteError";
}

nlohmann::json jsonNumber(double value)
{
    if (!std::isfinite(value))
        throw JSONWriteError(JSONWriteError::Kind::nonFiniteNumber);
    // 2^63: the first double beyond the int64 range; every integral double below it is exact.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::trunc(value) == value && value >= -kLimit && value < kLimit)
        return static_cast<std::int64_t>(value);
    return value;
}

std::string encodeJSON(const nlohmann::ordered_json& value)
{
    return dump(value, kCompact);
}

// nlohmann::json keeps object members in a std::map, so its keys are already in byte order.
std::string encodeCanonicalJSON(const nlohmann::json& value)
{
    return dump(value, kCompact);
}

std::string encodeCanonicalJSON(const nlohmann::ordered_json& value)
{
    return dump(nlohmann::json(value), kCompact);
}

std::string encodePrettyCanonicalJSON(const nlohmann::json& value)
{
    return dump(value, kPrettyIndent);
}

std::string encodePrettyCanonicalJSON(const nlohmann::ordered_json& value)
{
    return dump(nlohmann::json(value), kPrettyIndent);
}

} // namespace quillbrae
