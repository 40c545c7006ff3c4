/*
 * Exercises JSONValue against parsed and native JSON. The tests read every case from text, write
 * values through the canonical encoder and read them back equal, refuse infinite and NaN numbers
 * whether built directly or read from a native value, and refuse nesting past maximumNesting while
 * accepting exactly that depth. Input text goes through parseJSON, except in the nesting test,
 * which uses the library's own parser so that a value deeper than parseJSON allows can exist at
 * all.
 */
#include "Analysis/JSONValue.h"

#include "Analysis/TalvikContractError.h"
#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace quillbrae {
namespace {

TEST(JSONValue, ReadsEveryCaseAndHoldsIntegersAsNumbers)
{
    // The integer 3 in the text is read as the number 3.0, and every member is checked for both
    // its case and its payload.
    const JSONValue value =
        JSONValue::fromJSONValue(parseJSON(R"({"b":true,"n":3,"d":2.5,"s":"a/b","a":[null,1],"o":{"k":null}})"));
    ASSERT_EQ(value.kind(), JSONValue::Kind::object);
    const JSONValue::Object& members = *value.objectValue();
    EXPECT_EQ(members.at("b").booleanValue(), true);
    EXPECT_EQ(members.at("n").kind(), JSONValue::Kind::number);
    EXPECT_EQ(members.at("n").numberValue(), 3.0);
    EXPECT_EQ(members.at("d"), JSONValue::number(2.5));
    EXPECT_EQ(*members.at("s").stringValue(), "a/b");
    // JSONValue() is the null case, so [null,1] read from text equals this array built in code.
    EXPECT_EQ(members.at("a"), JSONValue::array({JSONValue(), JSONValue::number(1)}));
    EXPECT_TRUE(members.at("o").objectValue()->at("k").isNull());
    // A case asked for with another accessor gives nothing.
    EXPECT_EQ(members.at("s").numberValue(), std::nullopt);
    // Asking a number for its string gives a null pointer rather than throwing.
    EXPECT_EQ(members.at("n").stringValue(), nullptr);
}

TEST(JSONValue, WritesIntegralNumbersWithoutFractionAndReadsBackEqual)
{
    const JSONValue value = JSONValue::object({
        {"count", JSONValue::number(3)},
        {"mean", JSONValue::number(2.5)},
        {"zero", JSONValue::number(-0.0)},
        {"none", JSONValue()},
        {"list", JSONValue::array({JSONValue::boolean(false), JSONValue::string("x")})},
    });
    // The canonical form sorts the keys ("count" before "list"), writes 3.0 as 3 and writes -0.0
    // as 0.
    const std::string text = encodeCanonicalJSON(value.toJSON());
    EXPECT_EQ(text, R"({"count":3,"list":[false,"x"],"mean":2.5,"none":null,"zero":0})");
    // -0.0 reads back as 0, and the two compare equal as doubles, so the whole object round-trips
    // equal.
    EXPECT_EQ(JSONValue::fromJSONValue(parseJSON(text)), value);
}

TEST(JSONValue, RefusesNumbersThatAreNotFinite)
{
    for (const double number : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        try {
            JSONValue::number(number);
            // Reached only when number() accepted the value instead of throwing.
            ADD_FAILURE() << "held " << number;
        } catch (const TalvikContractError& error) {
            EXPECT_EQ(error.kind(), TalvikContractError::Kind::nonFiniteNumber);
        }
    }
    // A value built in code (not parsed) may carry infinity; reading it refuses it as well.
    EXPECT_THROW(JSONValue::fromJSONValue(nlohmann::json(std::numeric_limits<double>::infinity())),
                 TalvikContractError);
}

// `depth` arrays or objects around a number: [[[1]]] or {"a":{"a":{"a":1}}}.
std::string nestedText(std::size_t depth, bool objects)
{
    // Example: depth 2 with objects gives {"a":{"a":1}}, and depth 2 with arrays gives [[1]].
    std::string text;
    for (std::size_t level = 0; level < depth; ++level)
        text += objects ? R"({"a":)" : "[";
    text += "1";
    for (std::size_t level = 0; level < depth; ++level)
        text += objects ? '}' : ']';
    return text;
}

struct NestingCase {
    std::string_view name;
    std::size_t depth;
    bool objects;
};

// A value is read recursively, so nesting past the bound must fail before it exhausts the stack.
TEST(JSONValue, RefusesValuesNestedDeeperThanTheBound)
{
    // One level past the bound shows where the refusal starts; 100,000 levels shows it comes
    // before the recursive read goes deep.
    const NestingCase cases[] = {
        {"one array past the bound", JSONValue::maximumNesting + 1, false},
        {"one object past the bound", JSONValue::maximumNesting + 1, true},
        {"100,000 nested arrays", 100'000, false},
        {"100,000 nested objects", 100'000, true},
    };
    for (const NestingCase& c : cases) {
        try {
            // Built by the library's own parser: parseJSON refuses such depths before any value exists.
            JSONValue::fromJSONValue(nlohmann::json::parse(nestedText(c.depth, c.objects)));
            // Reached only when the read did not throw.
            ADD_FAILURE() << "read: " << c.name;
        } catch (const TalvikContractError& error) {
            // Too deep a value is reported as malformed, not as a separate kind.
            EXPECT_EQ(error.kind(), TalvikContractError::Kind::malformed) << c.name;
        }
    }
    // Exactly maximumNesting levels of arrays, and likewise of objects, is accepted and converts
    // back to the same native JSON.
    for (const bool objects : {false, true}) {
        const nlohmann::json deepest = parseJSON(nestedText(JSONValue::maximumNesting, objects));
        EXPECT_EQ(JSONValue::fromJSONValue(deepest).toJSON(), deepest) << objects;
    }
}

} // namespace
} // namespace quillbrae
