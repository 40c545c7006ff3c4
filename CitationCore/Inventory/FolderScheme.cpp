/*
 * Turns a folder-layout choice into the relative folder path for a citation's file, and reads and
 * writes that choice as JSON with exactly one case key. relativePath picks its components by kind:
 * the first author's family name, the year text, the journal title or the stored collection name.
 * It passes each component through folderName, drops the ones that leave nothing, and joins the
 * rest with "/". kCaseNames is indexed by Kind's enumerator values, so fromJSON and to_json map
 * keys to kinds by position. Only collection carries a payload, under "_0".
 */
#include "Inventory/FolderScheme.h"

#include "Citation/AuthorParser.h"
#include "Citation/YearText.h"
#include "Inventory/GeneratedName.h"
#include "Platform/JSONReadError.h"
#include "Platform/JSONReader.h"
#include "Platform/Text.h"

#include <array>
#include <vector>

namespace quillbrae {
namespace {

// The order must match the Kind enum: index i is the key for Kind value i, since fromJSON casts
// the index to Kind and to_json indexes by kind.
constexpr std::array<std::string_view, 6> kCaseNames{"none", "author", "year", "authorYear", "journal", "collection"};

// The object under a case key without a payload.
struct EmptyPayload {
    // Nothing is read from it; passing it to required still makes the case key's value go through
    // the reader's checks.
    static EmptyPayload fromJSON(const JSONReader&) { return {}; }
};

struct CollectionPayload {
    std::string name;
    // A missing "_0" or a non-string value makes required throw, keyNotFound or typeMismatch as
    // the tests expect.
    static CollectionPayload fromJSON(const JSONReader& reader) { return {reader.required<std::string>("_0")}; }
};

// One folder level, or nothing when the text leaves no name.
std::optional<std::string> folderName(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    // Cleaning runs before dot stripping, so "/Journal: of Things/" becomes "Journal of Things"
    // and "...hidden" becomes "hidden".
    const std::string name = GeneratedName::withoutLeadingDots(GeneratedName::cleaned(*text));
    // The grapheme limit is the name's own byte size, so only the 255-byte folder limit cuts; for
    // example 400 'j' bytes become 255. Trimming drops a space the cut may leave at the end.
    std::string fitted =
        trimmedWhitespace(graphemePrefixFitting(name, name.size(), GeneratedName::kFolderNameByteLimit));
    // "/:?" cleans to nothing and ".." strips to nothing; either gives no folder level.
    if (fitted.empty())
        return std::nullopt;
    return fitted;
}

std::optional<std::string> firstFamilyName(const std::optional<std::string>& authorText)
{
    // Absent author text parses as an empty string; only the first parsed author counts, so "Jane
    // Smith and John Doe" gives "Smith".
    const auto authors = AuthorParser::parse(authorText.value_or(std::string{}));
    if (authors.empty())
        return std::nullopt;
    return authors.front().family;
}

} // namespace

FolderScheme FolderScheme::of(Kind kind)
{
    return FolderScheme{kind, {}};
}

FolderScheme FolderScheme::collectionNamed(std::string name)
{
    return FolderScheme{collection, std::move(name)};
}

std::string_view FolderScheme::displayName() const
{
    switch (kind_) {
    case none:
        return "No folders";
    case author:
        return "Author";
    case year:
        return "Year";
    case authorYear:
        return "Author/Year";
    case journal:
        return "Journal";
    case collection:
        return "Collection";
    }
    // Reached only for a kind value outside the enumerators.
    return {};
}

std::optional<std::string> FolderScheme::relativePath(const std::optional<std::string>& authorText,
                                                      std::optional<std::int64_t> yearValue,
                                                      const std::optional<std::string>& journalTitle) const
{
    // Computed once before the switch because both year and authorYear use it.
    const std::optional<std::string> yearComponent = yearValue ? std::optional{yearText(*yearValue)} : std::nullopt;
    std::vector<std::optional<std::string>> components;
    switch (kind_) {
    case none:
        // Returns before the loop, so the file goes straight into the library folder.
        return std::nullopt;
    case author:
        components = {firstFamilyName(authorText)};
        break;
    case year:
        components = {yearComponent};
        break;
    case authorYear:
        components = {firstFamilyName(authorText), yearComponent};
        break;
    case journal:
        components = {journalTitle};
        break;
    case collection:
        components = {collectionName_};
        break;
    }
    std::string path;
    // A missing component is skipped rather than ending the path: authorYear with no author gives
    // "2020".
    for (const auto& component : components) {
        const auto name = folderName(component);
        if (!name)
            continue;
        if (!path.empty())
            path += '/';
        path += *name;
    }
    // When every component vanished the result is absent, the same as for none.
    if (path.empty())
        return std::nullopt;
    return path;
}

FolderScheme FolderScheme::fromJSON(const JSONReader& reader)
{
    std::optional<Kind> found;
    int count = 0;
    // Every case name is checked instead of stopping at the first match, so two case keys are
    // counted and rejected; keys that name no case are never counted.
    for (std::size_t index = 0; index < kCaseNames.size(); ++index) {
        if (reader.contains(kCaseNames[index])) {
            found = static_cast<Kind>(index);
            ++count;
        }
    }
    // Zero or several case keys are reported as typeMismatch at the reader's path.
    if (count != 1)
        throw JSONReadError(JSONReadError::Kind::typeMismatch, reader.path());
    if (*found == collection)
        return collectionNamed(reader.required<CollectionPayload>(kCaseNames[*found]).name);
    // The result is discarded; the call only makes required check the key's value.
    reader.required<EmptyPayload>(kCaseNames[*found]);
    return of(*found);
}

void to_json(nlohmann::ordered_json& json, const FolderScheme& scheme)
{
    // The payload starts as an empty object, so kinds without a payload encode as {} and read back
    // through EmptyPayload.
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    if (scheme.kind() == FolderScheme::collection)
        payload["_0"] = scheme.collectionName();
    json = nlohmann::ordered_json::object();
    // Replaces whatever json held with a single-key object.
    json[std::string{kCaseNames[scheme.kind()]}] = std::move(payload);
}

} // namespace quillbrae
