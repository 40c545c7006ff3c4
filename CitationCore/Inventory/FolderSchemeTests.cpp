/*
 * Checks FolderScheme through table-driven cases: the paths relativePath builds for every kind,
 * the 255-byte cap on a folder name, display names and equality, JSON round trips through to_json
 * and fromJSON, and the errors fromJSON raises. Each loop streams its inputs with the failing
 * expectation, so a failure names its row. The JSON tests compare exact encoded text, which pins
 * both the key order and the compact form.
 */
#include "Inventory/FolderScheme.h"

#include "Platform/JSONReadError.h"
#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillbrae {
namespace {

using ::testing::PrintToString;

// One row: a scheme, the three inputs relativePath takes, and the expected path, absent when none
// is expected.
struct PathCase {
    FolderScheme scheme;
    std::optional<std::string> author;
    std::optional<std::int64_t> year;
    std::optional<std::string> journal;
    std::optional<std::string> expected;
};

// The rows trace the cleaning rules: slashes and colons are deleted, ". . .x" needs repeated dot
// stripping because trimming bares another dot, and " . . " leaves nothing. The NUL string is
// built with an explicit length of 3 so that the NUL is kept; it is deleted as a control
// character, giving "ab". The authorYear rows show a missing author or year dropped rather than
// left as an empty level.
const PathCase kPathCases[] = {
    {FolderScheme::of(FolderScheme::none), "Jane Smith", 2020, "Nature", std::nullopt},
    {FolderScheme::of(FolderScheme::author), "Jane Smith and John Doe", 2020, std::nullopt, "Smith"},
    {FolderScheme::of(FolderScheme::author), std::nullopt, 2020, std::nullopt, std::nullopt},
    {FolderScheme::of(FolderScheme::year), "Jane Smith", 2020, std::nullopt, "2020"},
    {FolderScheme::of(FolderScheme::year), "Jane Smith", std::nullopt, std::nullopt, std::nullopt},
    {FolderScheme::of(FolderScheme::authorYear), "Smith, Jane", 2020, std::nullopt, "Smith/2020"},
    {FolderScheme::of(FolderScheme::authorYear), std::nullopt, 2020, std::nullopt, "2020"},
    {FolderScheme::of(FolderScheme::authorYear), "Smith", std::nullopt, std::nullopt, "Smith"},
    {FolderScheme::of(FolderScheme::journal), std::nullopt, std::nullopt, "Nature", "Nature"},
    {FolderScheme::of(FolderScheme::journal), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {FolderScheme::of(FolderScheme::journal), std::nullopt, std::nullopt, "/:?", std::nullopt},
    {FolderScheme::of(FolderScheme::journal), std::nullopt, std::nullopt, "/Journal: of Things/", "Journal of Things"},
    {FolderScheme::of(FolderScheme::journal), std::nullopt, std::nullopt, "...hidden", "hidden"},
    {FolderScheme::of(FolderScheme::journal), std::nullopt, std::nullopt, "..", std::nullopt},
    {FolderScheme::of(FolderScheme::journal), std::nullopt, std::nullopt, ". . .x", "x"},
    {FolderScheme::collectionNamed("Reading list"), std::nullopt, std::nullopt, std::nullopt, "Reading list"},
    {FolderScheme::collectionNamed(" . . "), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {FolderScheme::collectionNamed(std::string("a\0b", 3)), std::nullopt, std::nullopt, std::nullopt, "ab"},
};

TEST(FolderScheme, BuildsRelativeFolderPaths)
{
    for (const auto& c : kPathCases) {
        // The display name and inputs identify which row failed.
        EXPECT_EQ(c.scheme.relativePath(c.author, c.year, c.journal), c.expected)
            << c.scheme.displayName() << " " << PrintToString(c.author) << " " << PrintToString(c.journal);
    }
}

TEST(FolderScheme, FolderNamesFitNameMax)
{
    // A single 400-byte component; with one level the whole path is that name, cut to exactly 255
    // bytes.
    const auto path =
        FolderScheme::of(FolderScheme::journal).relativePath(std::nullopt, std::nullopt, std::string(400, 'j'));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->size(), 255u);
}

TEST(FolderScheme, DisplayNamesAndEquality)
{
    EXPECT_EQ(FolderScheme::of(FolderScheme::none).displayName(), "No folders");
    EXPECT_EQ(FolderScheme::of(FolderScheme::author).displayName(), "Author");
    EXPECT_EQ(FolderScheme::of(FolderScheme::year).displayName(), "Year");
    EXPECT_EQ(FolderScheme::of(FolderScheme::authorYear).displayName(), "Author/Year");
    EXPECT_EQ(FolderScheme::of(FolderScheme::journal).displayName(), "Journal");
    EXPECT_EQ(FolderScheme::collectionNamed("x").displayName(), "Collection");
    // Equality is defaulted, so it compares the collection name as well as the kind.
    EXPECT_EQ(FolderScheme::collectionNamed("a"), FolderScheme::collectionNamed("a"));
    EXPECT_NE(FolderScheme::collectionNamed("a"), FolderScheme::collectionNamed("b"));
    EXPECT_NE(FolderScheme::of(FolderScheme::year), FolderScheme::of(FolderScheme::author));
}

TEST(FolderScheme, EncodesAsOneCaseKey)
{
    // The collection name keeps its "/" in JSON because cleaning happens only in relativePath.
    const std::pair<FolderScheme, std::string_view> cases[] = {
        {FolderScheme::of(FolderScheme::none), R"({"none":{}})"},
        {FolderScheme::of(FolderScheme::author), R"({"author":{}})"},
        {FolderScheme::of(FolderScheme::year), R"({"year":{}})"},
        {FolderScheme::of(FolderScheme::authorYear), R"({"authorYear":{}})"},
        {FolderScheme::of(FolderScheme::journal), R"({"journal":{}})"},
        {FolderScheme::collectionNamed("Reading/list"), R"({"collection":{"_0":"Reading/list"}})"},
    };
    for (const auto& [scheme, json] : cases) {
        // An exact string comparison, so the encoding must be compact with no spaces.
        EXPECT_EQ(encodeJSON(nlohmann::ordered_json(scheme)), json);
        const nlohmann::json parsed = parseJSON(json);
        // Decodes the expected text back and requires the same scheme, closing the round trip.
        EXPECT_EQ(FolderScheme::fromJSON(JSONReader(parsed)), scheme) << json;
    }
}

TEST(FolderScheme, DecodingNeedsExactlyOneCaseKey)
{
    // The empty object and two case keys fail the count check, and a lone unknown key counts as
    // zero. A collection without "_0" fails in required with keyNotFound, and a non-string "_0" or
    // an array as a case value fails with typeMismatch.
    const std::pair<std::string_view, JSONReadError::Kind> failures[] = {
        {R"({})", JSONReadError::Kind::typeMismatch},
        {R"({"none":{},"year":{}})", JSONReadError::Kind::typeMismatch},
        {R"({"bogus":{}})", JSONReadError::Kind::typeMismatch},
        {R"({"collection":{}})", JSONReadError::Kind::keyNotFound},
        {R"({"collection":{"_0":7}})", JSONReadError::Kind::typeMismatch},
        {R"({"year":[]})", JSONReadError::Kind::typeMismatch},
    };
    for (const auto& [json, kind] : failures) {
        const nlohmann::json parsed = parseJSON(json);
        try {
            FolderScheme::fromJSON(JSONReader(parsed));
            // Reached only when decoding did not throw; any exception other than JSONReadError
            // escapes and fails the test.
            ADD_FAILURE() << "decoded " << json;
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), kind) << json;
        }
    }
    // Keys that name no case are not counted.
    const nlohmann::json withExtra = parseJSON(R"({"year":{},"extra":1})");
    // "extra" is ignored, leaving exactly one case key.
    EXPECT_EQ(FolderScheme::fromJSON(JSONReader(withExtra)), FolderScheme::of(FolderScheme::year));
}

} // namespace
} // namespace quillbrae
