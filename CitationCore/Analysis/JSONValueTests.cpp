#include "Analysis/JSONValue.h"

#include "Analysis/TalvikContractError.h"
#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillbrae {
namespace {

TEST(JSONValue, ReadsEveryCaseAndHoldsIntegersAsNumbers)
{
    const JSONValue value = JSONValue::fromJSONValue(
        parseJSON(R"({"b":true,"n":3,"d":2.5,"s":"a/b","a":[null,1],"o":{"k":null}})"));
    ASSERT_EQ(value.kind(), JSONValue::Kind::object);
    const JSONValue::Object& members = *value.objectValue();
    EXPECT_EQ(members.at("b").booleanValue(), true);
    EXPECT_EQ(members.at("n").kind(), JSONValue::Kind::number);
    EXPECT_EQ(members.at("n").numberValue(), 3.0);
    EXPECT_EQ(members.at("d"), JSONValue::number(2.5));
    EXPECT_EQ(*members.at("s").stringValue(), "a/b");
    EXPECT_EQ(members.at("a"), JSONValue::array({JSONValue(), JSONValue::number(1)}));
    EXPECT_TRUE(members.at("o").objectValue()->at("k").isNull());
    // A case asked for with another accessor gives nothing.
    EXPECT_EQ(members.at("s").numberValue(), std::nullopt);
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
    const std::string text = encodeCanonicalJSON(value.toJSON());
    EXPECT_EQ(text, R"({"count":3,"list":[false,"x"],"mean":2.5,"none":null,"zero":0})");
    EXPECT_EQ(JSONValue::fromJSONValue(parseJSON(text)), value);
}

TEST(JSONValue, RefusesNumbersThatAreNotFinite)
{
    for (const double number : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        try {
            JSONValue::number(number);
            ADD_FAILURE() << "held " << number;
        } catch (const TalvikContractError& error) {
            EXPECT_EQ(error.kind(), TalvikContractError::Kind::nonFiniteNumber);
        }
    }
    // A value built in code (not parsed) may carry infinity; reading it refuses it as well.
    EXPECT_THROW(JSONValue::fromJSONValue(nlohmann::json(std::numeric_limits<double>::infinity())), TalvikContractError);
}

} // namespace
} // namespace quillbrae
