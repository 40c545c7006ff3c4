/*
 * Exercises the JSON writers: field order and absent optionals in encodeJSON, key sorting and
 * indentation in the canonical encoders, and refusal of invalid UTF-8 and non-finite numbers. It
 * also checks the number form jsonNumber picks. Several tests read the written text back through
 * parseJSON or JSONReader, so they also pin that writing and reading agree for UUIDs, moments and
 * doubles.
 */
#include "Platform/JSONWriter.h"

#include "Platform/JSONReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

TEST(JSONWriter, WritesFieldsInTheOrderTheyWereSetAndLeavesAbsentOnesOut)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["title"] = "On Sets";
    // The empty optional leaves no "year" key at all, and "doi" lands between "title" and
    // "authors" because ordered_json keeps the order of insertion.
    setIfPresent(object, "year", std::optional<int>{});
    setIfPresent(object, "doi", std::optional<std::string>{"10.1/abc"});
    object["authors"] = nlohmann::ordered_json::array();
    EXPECT_EQ(encodeJSON(object), R"({"title":"On Sets","doi":"10.1/abc","authors":[]})");
}

struct Point {
    int x;
    int y;
    // y is set before x, so the expected text shows that jsonArrayOf keeps each record's own
    // member order as well as the order of the records.
    nlohmann::ordered_json toJSON() const { return {{"y", y}, {"x", x}}; }
};

TEST(JSONWriter, WritesRecordsAsAnArrayInTheirOrder)
{
    EXPECT_EQ(encodeJSON(jsonArrayOf(std::vector<Point>{{1, 2}, {3, 4}})), R"([{"y":2,"x":1},{"y":4,"x":3}])");
    // An empty vector still gives "[]" rather than null, since jsonArrayOf starts from
    // BasicJSON::array().
    EXPECT_EQ(encodeJSON(jsonArrayOf(std::vector<Point>{})), "[]");
}

TEST(JSONWriter, CanonicalJSONSortsKeysAtEveryLevelAndKeepsSlashesAndUTF8)
{
    nlohmann::ordered_json object;
    object["url"] = "https://example.org/a/b";
    object["b"] = {{"d", 1}, {"c", "M\xc3\xbcller"}};
    object["a"] = nlohmann::ordered_json::array({nlohmann::ordered_json{{"y", 1}, {"x", 2.5}}});
    // Upper-case "B" must sort before "a" because byte order puts upper-case ASCII first, and the
    // object inside the array must come out as x then y.
    object["B"] = true;
    // The expected text is split so the two UTF-8 bytes of the non-ASCII letter stand as raw
    // bytes, showing they are written as they are and not escaped.
    const std::string expected = R"({"B":true,"a":[{"x":2.5,"y":1}],"b":{"c":"M)"
                                 "\xc3\xbc"
                                 R"(ller","d":1},"url":"https://example.org/a/b"})";
    EXPECT_EQ(encodeCanonicalJSON(object), expected);
    // The plain json overload must give the same bytes, since its std::map already sorts the keys.
    EXPECT_EQ(encodeCanonicalJSON(nlohmann::json(object)), expected);
}

TEST(JSONWriter, PrettyCanonicalJSONPutsOneMemberPerLineIndentedByTwoSpaces)
{
    nlohmann::ordered_json object;
    object["title"] = "A/B";
    object["author"] = nlohmann::ordered_json::array({nlohmann::ordered_json{{"given", "Jane"}, {"family", "Doe"}}});
    object["issued"] = {{"date-parts", nlohmann::ordered_json::array({nlohmann::ordered_json::array({2020})})}};
    object["tags"] = nlohmann::ordered_json::array();
    EXPECT_EQ(encodePrettyCanonicalJSON(object),
              "{\n"
              "  \"author\": [\n"
              "    {\n"
              "      \"family\": \"Doe\",\n"
              "      \"given\": \"Jane\"\n"
              "    }\n"
              "  ],\n"
              "  \"issued\": {\n"
              "    \"date-parts\": [\n"
              "      [\n"
              "        2020\n"
              "      ]\n"
              "    ]\n"
              "  },\n"
              "  \"tags\": [],\n"
              "  \"title\": \"A/B\"\n"
              "}");
    // An empty container stays "[]" even when pretty-printed, as "tags" shows inside the object.
    EXPECT_EQ(encodePrettyCanonicalJSON(nlohmann::json::array()), "[]");
}

// Pairs a name with an encoder so one loop can run the same bad inputs through all three encoders
// and report which one failed.
struct EncoderCase {
    const char* name;
    std::function<std::string(const nlohmann::ordered_json&)> encode;
};

TEST(JSONWriter, InvalidUTF8NeverReachesTheOutput)
{
    const EncoderCase encoders[] = {
        {"encodeJSON", [](const nlohmann::ordered_json& v) { return encodeJSON(v); }},
        {"encodeCanonicalJSON", [](const nlohmann::ordered_json& v) { return encodeCanonicalJSON(v); }},
        {"encodePrettyCanonicalJSON", [](const nlohmann::ordered_json& v) { return encodePrettyCanonicalJSON(v); }},
    };
    // "caf" followed by a lone lead byte with no continuation bytes is invalid UTF-8; badKey puts
    // the same text in a key, so keys are checked as well as values.
    const nlohmann::ordered_json badValue = {{"title", "caf\xe9"}};
    const nlohmann::ordered_json badKey = {{"caf\xe9", 1}};
    for (const EncoderCase& c : encoders) {
        for (const auto* value : {&badValue, &badKey}) {
            try {
                c.encode(*value);
                // Reaching this line means the encoder returned text instead of throwing.
                ADD_FAILURE() << c.name << " wrote invalid UTF-8";
            } catch (const JSONWriteError& error) {
                EXPECT_EQ(error.kind(), JSONWriteError::Kind::invalidUTF8) << c.name;
            }
        }
    }
}

TEST(JSONWriter, WritesUUIDsUpperCaseAndMomentsAsSecondsSince2001)
{
    const UUID id = *UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    // 1500 ms after ReferenceDate::epoch must be written as 1.5 seconds, a fractional number
    // rather than whole seconds.
    const std::chrono::system_clock::time_point moment = ReferenceDate::epoch + std::chrono::milliseconds{1500};
    nlohmann::ordered_json object;
    object["id"] = id;
    setIfPresent(object, "added", std::optional{moment});
    EXPECT_EQ(encodeJSON(object), R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","added":1.5})");

    // Parsing the text back and reading it through JSONReader checks that the upper-case UUID and
    // the fractional seconds give back the same values.
    const nlohmann::json readBack = parseJSON(encodeJSON(object));
    const JSONReader reader(readBack);
    EXPECT_EQ(reader.required<UUID>("id"), id);
    EXPECT_EQ(reader.required<std::chrono::system_clock::time_point>("added"), moment);
}

struct NumberCase {
    double value;
    std::string_view text;
};

TEST(JSONWriter, WritesIntegralDoublesAsIntegersAndOthersInTheirShortestForm)
{
    // 9007199254740993.0 has no exact double and rounds to 9007199254740992, which is what gets
    // written. -2^63 lies inside kLimit's range and is written as an integer, while +2^63 fails
    // value < kLimit and takes the floating form. -0.0 is integral, becomes int64 0 and is written
    // "0"; reading "0" back gives 0.0, which compares equal to -0.0.
    const NumberCase cases[] = {
        {1.0, "1"},
        {-0.0, "0"},
        {42.0, "42"},
        {-7.0, "-7"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {1e-7, "1e-07"},
        {9007199254740993.0, "9007199254740992"},
        {-9223372036854775808.0, "-9223372036854775808"},
        {9223372036854775808.0, "9.223372036854776e+18"},
        {1e300, "1e+300"},
    };
    for (const NumberCase& c : cases) {
        const std::string text = encodeCanonicalJSON(jsonNumber(c.value));
        EXPECT_EQ(text, c.text) << c.value;
        // Each text must read back to the same double, so the shortest form loses no precision.
        EXPECT_EQ(parseJSON(text).get<double>(), c.value) << c.text;
    }
}

TEST(JSONWriter, RefusesNumbersThatJSONCannotExpress)
{
    // Both infinities and a quiet NaN must throw nonFiniteNumber rather than turning into null.
    for (const double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()}) {
        try {
            jsonNumber(value);
            ADD_FAILURE() << "wrote " << value;
        } catch (const JSONWriteError& error) {
            EXPECT_EQ(error.kind(), JSONWriteError::Kind::nonFiniteNumber);
        }
    }
}

} // namespace
} // namespace quillbrae
