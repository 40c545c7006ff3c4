/*
 * Reads typed members from nlohmann::json objects and throws std::runtime_error with a short
 * message when the shape is wrong. A member holding null reads the same as one that is absent, so
 * optional readers return nullopt and required readers throw "missing".
 */
#pragma once
// Stand-in until the platform JSON layer lands; deleted then.
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <cstdint>
namespace quillbrae::tmpjson {
// Throws when `o` is no object; returns a pointer into `o`, valid only while `o` lives unchanged.
inline const nlohmann::json* member(const nlohmann::json& o, const char* key) {
    if (!o.is_object()) throw std::runtime_error("not an object");
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return nullptr;
    return &*it;
}
inline std::optional<std::string> optionalString(const nlohmann::json& o, const char* key) {
    auto* v = member(o, key); if (!v) return std::nullopt;
    if (!v->is_string()) throw std::runtime_error("type");
    return v->get<std::string>();
}
inline std::string requiredString(const nlohmann::json& o, const char* key) {
    // A missing string and a null string both fail as "missing"; a non-string value fails as
    // "type".
    auto v = optionalString(o, key); if (!v) throw std::runtime_error("missing");
    return *v;
}
inline std::optional<std::int64_t> optionalInt64(const nlohmann::json& o, const char* key) {
    auto* v = member(o, key); if (!v) return std::nullopt;
    // is_number_integer accepts signed and unsigned integers but rejects floating-point numbers
    // such as 1.0.
    if (!v->is_number_integer()) throw std::runtime_error("type");
    return v->get<std::int64_t>();
}
inline const nlohmann::json& requiredArray(const nlohmann::json& o, const char* key) {
    auto* v = member(o, key); if (!v) throw std::runtime_error("missing");
    if (!v->is_array()) throw std::runtime_error("type");
    return *v;
}
// Indents by two spaces. The default nlohmann::json keeps object keys in a std::map, so they come
// out in sorted order.
inline std::string prettySorted(const nlohmann::json& j) { return j.dump(2); }
}
