#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace quillbrae {

// Numbers column names in the order they are first seen, treating canonically equivalent spellings
// ("é" precomposed or as "e" and a combining accent) as one name, as every text comparison of the
// system does. Names that differ in any other way, surrounding spaces included, stay distinct.
class ColumnNameIndex {
public:
    // The name's number, and whether it was new.
    std::pair<std::size_t, bool> insert(std::string_view name);
    std::optional<std::size_t> find(std::string_view name) const;
    std::size_t size() const { return indices_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> indices_;
};

} // namespace quillbrae
