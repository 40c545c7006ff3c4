#include "Platform/JSONReader.h"

#include <algorithm>
#include <set>

namespace quillbrae {

namespace {

template <typename Parse>
nlohmann::json parsedOrReadError(Parse parse)
{
    try {
        return parse();
    } catch (const nlohmann::json::parse_error&) {
        throw JSONReadError(JSONReadError::Kind::malformedJSON, {});
    } catch (const nlohmann::json::out_of_range& error) {
        // 406: a literal that overflows a double; the parser raises no other range error.
        if (error.id != 406)
            throw;
        throw JSONReadError(JSONReadError::Kind::numberOutOfRange, {});
    }
}

// Follows the parser through the open objects and arrays, so that a repeated key can be named by
// its path ("pages[2].text"). The path is put together only for the error: keeping each open
// container's whole path would cost memory in the square of the nesting depth.
class KeyUniquenessCheck {
public:
    bool operator()(int /*depth*/, nlohmann::json::parse_event_t event, const nlohmann::json& parsed)
    {
        using Event = nlohmann::json::parse_event_t;
        switch (event) {
        case Event::object_start:
        case Event::array_start:
            countElement();
            containers_.push_back(Container{.isObject = event == Event::object_start});
            break;
        case Event::object_end:
        case Event::array_end:
            containers_.pop_back();
            break;
        case Event::key: {
            Container& object = containers_.back();
            object.key = parsed.get<std::string>();
            if (!object.keys.insert(object.key).second)
                throw JSONReadError(JSONReadError::Kind::duplicateKey, currentPath());
            break;
        }
        case Event::value:
            countElement();
            break;
        }
        return true;
    }

private:
    struct Container {
        bool isObject = false;
        std::set<std::string> keys;
        std::string key;
        std::size_t elementCount = 0;
    };

    // A value that starts or ends now inside an array is its next element.
    void countElement()
    {
        if (!containers_.empty() && !containers_.back().isObject)
            ++containers_.back().elementCount;
    }

    // The path of the value being read: each object's current key, each array's latest element.
    std::string currentPath() const
    {
        std::string path;
        for (const Container& container : containers_) {
            if (!container.isObject) {
                path += "[" + std::to_string(container.elementCount - 1) + "]";
                continue;
            }
            if (!path.empty())
                path += '.';
            path += container.key;
        }
        return path;
    }

    std::vector<Container> containers_;
};

} // namespace

nlohmann::json parseJSON(std::string_view text)
{
    return parsedOrReadError([text] { return nlohmann::json::parse(text); });
}

nlohmann::json parseJSONWithUniqueKeys(std::string_view text)
{
    return parsedOrReadError([text] {
        KeyUniquenessCheck check;
        return nlohmann::json::parse(text,
                                     [&check](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
                                         return check(depth, event, parsed);
                                     });
    });
}

JSONReader::JSONReader(const nlohmann::json& object, std::string path) : object_(&object), path_(std::move(path))
{
    if (!object.is_object())
        throw JSONReadError(object.is_null() ? JSONReadError::Kind::valueNotFound : JSONReadError::Kind::typeMismatch,
                            path_);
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

std::vector<JSONReader> JSONReader::requiredObjects(std::string_view key, std::size_t maximumCount) const
{
    const nlohmann::json* value = find(key);
    const std::string path = keyPath(key);
    if (value == nullptr)
        throw JSONReadError(JSONReadError::Kind::keyNotFound, path);
    if (value->is_null())
        throw JSONReadError(JSONReadError::Kind::valueNotFound, path);
    if (!value->is_array())
        throw JSONReadError(JSONReadError::Kind::typeMismatch, path);
    if (value->size() > maximumCount)
        throw JSONReadError(JSONReadError::Kind::invalidValue, path);
    std::vector<JSONReader> elements;
    elements.reserve(value->size());
    for (std::size_t i = 0; i < value->size(); ++i)
        elements.emplace_back((*value)[i], path + "[" + std::to_string(i) + "]");
    return elements;
}

const nlohmann::json* JSONReader::find(std::string_view key) const
{
    const auto it = object_->find(key);
    return it == object_->end() ? nullptr : &*it;
}

} // namespace quillbrae
