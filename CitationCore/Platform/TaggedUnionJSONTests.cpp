/*
 * Checks the tagged-union helpers against a two-case enumeration. Reading must accept exactly one
 * key that names a case and fail with typeMismatch at the object's own path otherwise. The reader
 * it hands back must sit on the payload object, and writing must give a one-key object.
 */
#include "Platform/TaggedUnionJSON.h"

#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

namespace quillbrae {

// The RawValues specialization below supplies the case names that requiredSingleCase looks for as
// keys; they are matched byte for byte, so "Circle" names no case.
enum class Shape { circle, square };

template <>
struct RawValues<Shape> {
    static constexpr std::array<std::string_view, 2> names{"circle", "square"};
};

namespace {

struct SingleCaseExample {
    std::string_view json;
    std::optional<Shape> expected; // absent: fails with typeMismatch
};

TEST(TaggedUnionJSON, ReadsExactlyOneCaseKeyAndIgnoresOtherKeys)
{
    // Rows 1–2 hold one case key each ("note" is not a case, so it is skipped); rows 3–6 hold two,
    // zero, zero and zero case keys, so each must throw.
    const SingleCaseExample cases[] = {
        {R"({"circle":{"_0":1}})", Shape::circle},
        {R"({"square":{},"note":"ignored"})", Shape::square},
        {R"({"circle":{},"square":{}})", std::nullopt},
        {R"({"note":{}})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"Circle":{}})", std::nullopt},
    };
    for (const SingleCaseExample& c : cases) {
        const auto json = parseJSON(c.json);
        const JSONReader reader(json, "shape");
        if (c.expected) {
            EXPECT_EQ(requiredSingleCase<Shape>(reader).first, *c.expected) << c.json;
            continue;
        }
        // A failing row must report the reader's path "shape", the object itself, not any of its
        // members.
        try {
            requiredSingleCase<Shape>(reader);
            ADD_FAILURE() << "read: " << c.json;
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), JSONReadError::Kind::typeMismatch) << c.json;
            EXPECT_EQ(error.path(), "shape") << c.json;
        }
    }
}

TEST(TaggedUnionJSON, HandsOverThePayloadObject)
{
    const auto json = parseJSON(R"({"circle":{"_0":2.5}})");
    const auto [shape, payload] = requiredSingleCase<Shape>(JSONReader(json));
    EXPECT_EQ(payload.required<double>("_0"), 2.5);
    // The outer reader is built without a path here, so the payload reader's path is the case key
    // alone.
    EXPECT_EQ(payload.path(), "circle");

    const auto notAnObject = parseJSON(R"({"square":5})");
    // A payload of 5 is not an object, so requiredObject throws.
    EXPECT_THROW(requiredSingleCase<Shape>(JSONReader(notAnObject)), JSONReadError);
}

TEST(TaggedUnionJSON, WritesTheCaseNameAsTheOnlyKey)
{
    EXPECT_EQ(encodeJSON(taggedCase("square", nlohmann::ordered_json::object())), R"({"square":{}})");
    EXPECT_EQ(encodeJSON(taggedCase("circle", {{"_0", 1}})), R"({"circle":{"_0":1}})");
}

} // namespace
} // namespace quillbrae
