#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

class JSONReader;

// The user's choice of folder layout inside the library folder.
class FolderScheme {
public:
    enum Kind { none, author, year, authorYear, journal, collection };

    // A scheme without a payload; `collection` needs a name and is made with collectionNamed.
    static FolderScheme of(Kind kind);
    static FolderScheme collectionNamed(std::string name);

    Kind kind() const { return kind_; }
    // The collection folder's name; empty for the other kinds.
    const std::string& collectionName() const { return collectionName_; }

    std::string_view displayName() const;

    // The folder below the library folder, components joined by "/", no "/" at either end; absent
    // when the file goes straight into the library folder. Every component is a cleaned name that
    // does not begin with a dot and fits NAME_MAX.
    std::optional<std::string> relativePath(const std::optional<std::string>& authorText,
                                            std::optional<std::int64_t> yearValue,
                                            const std::optional<std::string>& journalTitle) const;

    // {"<case name>": {}} or {"collection": {"_0": "<name>"}}. Reading requires exactly one known
    // case key (keys that name no case are ignored) and fails with typeMismatch otherwise.
    static FolderScheme fromJSON(const JSONReader& reader);

    friend bool operator==(const FolderScheme&, const FolderScheme&) = default;

private:
    FolderScheme(Kind kind, std::string collectionName) : kind_(kind), collectionName_(std::move(collectionName)) { }

    Kind kind_;
    std::string collectionName_;
};

void to_json(nlohmann::ordered_json& json, const FolderScheme& scheme);

} // namespace quillbrae

template <>
struct std::hash<quillbrae::FolderScheme> {
    std::size_t operator()(const quillbrae::FolderScheme& scheme) const noexcept
    {
        return std::hash<int>{}(static_cast<int>(scheme.kind()))
            ^ (std::hash<std::string>{}(scheme.collectionName()) << 1);
    }
};
