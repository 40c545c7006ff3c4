#include "Platform/JSONReader.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace quillbrae {

namespace {

using Kind = JSONReadError::Kind;

// What one allocation of `bytes` takes from the C library's allocator on this platform: a header
// word, rounded up to 16 bytes, at least 32.
constexpr std::size_t allocatedBytes(std::size_t bytes)
{
    return bytes == 0 ? 0 : std::max<std::size_t>(32, (bytes + sizeof(std::size_t) + 15) & ~std::size_t{15});
}

// The heap parts of the parsed form, as the standard library lays them out.
constexpr std::size_t kStringBytes = allocatedBytes(sizeof(nlohmann::json::string_t));
constexpr std::size_t kArrayBytes = allocatedBytes(sizeof(nlohmann::json::array_t));
constexpr std::size_t kObjectBytes = allocatedBytes(sizeof(nlohmann::json::object_t));
// One member of an object: the tree node with its key and value.
constexpr std::size_t kMemberBytes =
    allocatedBytes(4 * sizeof(void*) + sizeof(nlohmann::json::string_t) + sizeof(nlohmann::json));
// The library takes a document apart without recursion, moving its values onto a list that grows
// like an array: room for every value, twice over while the list grows.
constexpr std::size_t kTakingApartBytes = 2 * sizeof(nlohmann::json);
// Text up to this length lives inside the string itself.
constexpr std::size_t kInlineTextBytes = 15;

std::size_t textBytes(const std::string& text)
{
    return text.size() > kInlineTextBytes ? allocatedBytes(text.size() + 1) : 0;
}

// Builds the document from the parser's events, as the library's own builder does, while it keeps
// count of the nesting and of the memory the document and the parser hold, and stops the parse
// at the first event past a bound. Optionally refuses an object that names one key twice, naming
// its path ("pages[2].text").
class BoundedDocumentBuilder {
public:
    using json = nlohmann::json;

    BoundedDocumentBuilder(std::size_t textSize, bool uniqueKeys)
        : budget_(textSize * maximumJSONMemoryPerTextByte + jsonMemoryAllowanceBytes), uniqueKeys_(uniqueKeys)
    {
    }

    json takeDocument() { return std::move(document_); }

    bool null() { return place(nullptr); }
    bool boolean(bool value) { return place(value); }
    bool number_integer(json::number_integer_t value) { return place(value); }
    bool number_unsigned(json::number_unsigned_t value) { return place(value); }
    bool number_float(json::number_float_t value, const json::string_t& literal)
    {
        noteToken(literal);
        return place(value);
    }
    bool binary(json::binary_t&) { throw JSONReadError(Kind::malformedJSON, {}); }

    bool string(json::string_t& text)
    {
        noteToken(text);
        charge(kStringBytes + textBytes(text));
        return place(text);
    }

    bool start_object(std::size_t) { return open(json::value_t::object, kObjectBytes); }
    bool start_array(std::size_t) { return open(json::value_t::array, kArrayBytes); }

    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& name)
    {
        noteToken(name);
        Container& object = open_.back();
        auto& members = object.value->get_ref<json::object_t&>();
        const auto [member, added] = members.try_emplace(name);
        object.key = &member->first;
        if (added) {
            charge(kMemberBytes + textBytes(name));
        } else if (uniqueKeys_) {
            throw JSONReadError(Kind::duplicateKey, currentPath());
        }
        // A repeated key keeps the last value, as the library's own parser does.
        object.member = &member->second;
        *object.member = nullptr;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error)
    {
        // 406: a literal that overflows a double; the parser raises no other range error.
        throw JSONReadError(error.id == 406 ? Kind::numberOutOfRange : Kind::malformedJSON, {});
    }

private:
    struct Container {
        json* value;
        const std::string* key = nullptr; // objects: the key of the member being read
        json* member = nullptr; // objects: where that member's value goes
    };

    // Where the next value goes: the document itself, the end of the open array, or the member
    // whose key came last.
    json* slot()
    {
        charge(kTakingApartBytes);
        if (open_.empty())
            return &document_;
        Container& container = open_.back();
        if (container.value->is_object())
            return container.member;
        auto& elements = container.value->get_ref<json::array_t&>();
        if (elements.size() == elements.capacity()) {
            // The array grows into a new block twice the size while the old one is still held.
            const std::size_t grown = std::max<std::size_t>(1, 2 * elements.capacity());
            const std::size_t held = allocatedBytes(elements.capacity() * sizeof(json));
            charge(allocatedBytes(grown * sizeof(json)));
            elements.reserve(grown);
            used_ -= held;
        }
        return &elements.emplace_back();
    }

    template <typename Value>
    bool place(Value&& value)
    {
        *slot() = json(std::forward<Value>(value));
        return true;
    }

    bool open(json::value_t type, std::size_t bytes)
    {
        if (open_.size() == maximumJSONNesting)
            throw JSONReadError(Kind::nestingTooDeep, {});
        charge(bytes);
        json* value = slot();
        *value = json(type);
        open_.push_back({value});
        return true;
    }

    bool close()
    {
        open_.pop_back();
        return true;
    }

    // The parser reads each string or number into two buffers of its own (the value, and the raw
    // text for its messages) that it keeps, each grown to up to twice the longest token.
    void noteToken(const std::string& token)
    {
        if (token.size() <= longestToken_)
            return;
        charge(4 * (token.size() - longestToken_));
        longestToken_ = token.size();
    }

    void charge(std::size_t bytes)
    {
        used_ += bytes;
        if (used_ > budget_)
            throw JSONReadError(Kind::tooLarge, {});
    }

    // The path of the value being read: each object's current key, each array's latest element.
    std::string currentPath() const
    {
        std::string path;
        for (const Container& container : open_) {
            if (container.value->is_array()) {
                path += "[" + std::to_string(container.value->size() - 1) + "]";
                continue;
            }
            if (!path.empty())
                path += '.';
            path += *container.key;
        }
        return path;
    }

    json document_;
    std::vector<Container> open_;
    std::size_t used_ = 0;
    std::size_t longestToken_ = 0;
    const std::size_t budget_;
    const bool uniqueKeys_;
};

nlohmann::json parseBounded(std::string_view text, bool uniqueKeys)
{
    BoundedDocumentBuilder builder(text.size(), uniqueKeys);
    nlohmann::json::sax_parse(text, &builder);
    return builder.takeDocument();
}

} // namespace

nlohmann::json parseJSON(std::string_view text)
{
    return parseBounded(text, false);
}

nlohmann::json parseJSONWithUniqueKeys(std::string_view text)
{
    return parseBounded(text, true);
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
