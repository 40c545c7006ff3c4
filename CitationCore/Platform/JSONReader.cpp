#include "Platform/JSONReader.h"

#include <algorithm>

namespace quillbrae {

nlohmann::json parseJSON(std::string_view text)
{
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error&) {
        throw JSONReadError(JSONReadError::Kind::malformedJSON, {});
    } catch (const nlohmann::json::out_of_range& error) {
        // 406: a literal that overflows a double; the parser raises no other range error.
        if (error.id != 406)
            throw;
        throw JSONReadError(JSONReadError::Kind::numberOutOfRange, {});
    }
}

JSONReader::JSONReader(const nlohmann::json& object, std::string path)
    : object_(&object)
    , path_(std::move(path))
{
    if (!object.is_object())
        throw JSONReadError(object.is_null() ? JSONReadError::Kind::valueNotFound : JSONReadError::Kind::typeMismatch, path_);
}

void JSONReader::requireExactKeys(std::initializer_list<std::string_view> expectedKeys) const
{
    std::vector<std::string_view> expected(expectedKeys);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    // Object keys are unique and come in ascending byte order, as the sorted list does.
    const bool same = object_->size() == expected.size()
        && std::equal(expected.begin(), expected.end(), object_->items().begin(), object_->items().end(),
            [](std::string_view key, const auto& item) { return key == item.key(); });
    if (!same)
        throw JSONReadError(JSONReadError::Kind::unknownOrMissingKeys, path_);
}

std::string JSONReader::keyPath(std::string_view key) const
{
    if (path_.empty())
        return std::string(key);
    std::string path = path_;
    path += '.';
    path += key;
    return path;
}

bool JSONReader::contains(std::string_view key) const
{
    return find(key) != nullptr;
}

JSONReader JSONReader::requiredObject(std::string_view key) const
{
    const nlohmann::json* value = find(key);
    if (value == nullptr)
        throw JSONReadError(JSONReadError::Kind::keyNotFound, keyPath(key));
    return JSONReader(*value, keyPath(key));
}

const nlohmann::json* JSONReader::find(std::string_view key) const
{
    const auto it = object_->find(key);
    return it == object_->end() ? nullptr : &*it;
}

} // namespace quillbrae
