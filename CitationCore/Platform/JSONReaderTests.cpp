/*
 * Checks JSONReader and the two parse functions against the outcomes their callers rely on. Record
 * and Author read themselves through required and optional lookups. A table of documents gives,
 * for each one, either the Record it must yield or the error kind and path it must report. Further
 * tests cover integer limits, malformed and non-UTF-8 text, numbers beyond the double range,
 * repeated keys under parseJSONWithUniqueKeys, maps and AnyValue, exact key sets, nested objects,
 * counted arrays of objects and null array elements. Each failure test catches JSONReadError and
 * compares kind() and path(), so a change to the dotted, indexed path format breaks them.
 */
#include "Platform/JSONReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillbrae {
namespace {

using Kind = JSONReadError::Kind;

// A family name that must be present and non-null, and a given name that stays empty when its key
// is absent or null, as the table's Doe entry shows.
struct Author {
    std::string family;
    std::optional<std::string> given;

    // Runs once for each element when a Record's authors array is read, so a failure here reports
    // a path such as authors[1].family.
    static Author fromJSON(const JSONReader& reader)
    {
        return {reader.required<std::string>("family"), reader.optional<std::string>("given")};
    }
    // Defaulted equality lets EXPECT_EQ compare whole Records, whose authors vectors then compare
    // each Author member by member.
    friend bool operator==(const Author&, const Author&) = default;
};

// One field for each conversion the reader offers: a string, an int, a bool, a double, an array of
// objects, a UUID read from text and a time point read from a number. Only title is required.
struct Record {
    std::string title;
    std::optional<int> year;
    std::optional<bool> open;
    std::optional<double> score;
    std::optional<std::vector<Author>> authors;
    std::optional<UUID> id;
    std::optional<std::chrono::system_clock::time_point> added;

    // The braced list is evaluated left to right, so keys are read in field order and the first
    // key that fails is the one named in the error path.
    static Record fromJSON(const JSONReader& reader)
    {
        return {
            reader.required<std::string>("title"),
            reader.optional<int>("year"),
            reader.optional<bool>("open"),
            reader.optional<double>("score"),
            reader.optional<std::vector<Author>>("authors"),
            reader.optional<UUID>("id"),
            reader.optional<std::chrono::system_clock::time_point>("added"),
        };
    }
    friend bool operator==(const Record&, const Record&) = default;
};

// A Record with only its title set. This is the expected result for any document whose other keys
// are absent, null or unknown.
Record titled(std::string title)
{
    return Record{.title = std::move(title)};
}

// Parsed from uppercase text. The table reads the lowercase form and expects it to equal this
// value, so the reader accepts UUID text in either case.
const UUID kSampleID = *UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// Exactly one of expected and errorKind is set. errorPath is checked only on failure, and it is
// empty when the failure is at the document root.
struct ReadCase {
    std::string_view json;
    std::optional<Record> expected; // set when the read succeeds
    std::optional<Kind> errorKind; // set when it fails
    std::string_view errorPath;
};

const std::vector<ReadCase>& readCases()
{
    // Built once, as a static. Absent keys, null optional values and unknown keys (including the
    // differently cased "Year") all read as titled("T"). For an int, 2020.0 is accepted but
    // 2020.5, "2020" and true are type mismatches, while 4294967296 and 1e300 are invalid values
    // because they are too large for it. The UUID without hyphens counts as an invalid value, not
    // a type mismatch. Failures inside arrays name the element's index, as in authors[0].
    static const std::vector<ReadCase> cases = {
        {R"({"title":"T"})", titled("T")},
        {R"({"title":"T","year":null,"authors":null})", titled("T")},
        {R"({"title":"T","unknown":{"deep":[1,2]},"Year":"x"})", titled("T")},
        {R"({"title":"T","year":2020,"open":true,"score":2})",
         Record{.title = "T", .year = 2020, .open = true, .score = 2.0}},
        {R"({"title":"T","year":2020.0,"score":0.25})", Record{.title = "T", .year = 2020, .score = 0.25}},
        {R"({"title":"T","authors":[{"family":"Smith","given":"John"},{"family":"Doe","given":null}]})",
         Record{.title = "T", .authors = std::vector<Author>{{"Smith", "John"}, {"Doe", std::nullopt}}}},
        {R"({"title":"T","id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"})", Record{.title = "T", .id = kSampleID}},
        {R"({"title":"T","added":0})", Record{.title = "T", .added = ReferenceDate::epoch}},
        {R"({})", std::nullopt, Kind::keyNotFound, "title"},
        {R"({"Title":"T"})", std::nullopt, Kind::keyNotFound, "title"},
        {R"({"title":null})", std::nullopt, Kind::valueNotFound, "title"},
        {R"({"title":3})", std::nullopt, Kind::typeMismatch, "title"},
        {R"({"title":["T"]})", std::nullopt, Kind::typeMismatch, "title"},
        {R"({"title":"T","year":"2020"})", std::nullopt, Kind::typeMismatch, "year"},
        {R"({"title":"T","year":2020.5})", std::nullopt, Kind::typeMismatch, "year"},
        {R"({"title":"T","year":true})", std::nullopt, Kind::typeMismatch, "year"},
        {R"({"title":"T","year":4294967296})", std::nullopt, Kind::invalidValue, "year"},
        {R"({"title":"T","year":1e300})", std::nullopt, Kind::invalidValue, "year"},
        {R"({"title":"T","open":1})", std::nullopt, Kind::typeMismatch, "open"},
        {R"({"title":"T","score":"0.5"})", std::nullopt, Kind::typeMismatch, "score"},
        {R"({"title":"T","authors":{}})", std::nullopt, Kind::typeMismatch, "authors"},
        {R"({"title":"T","authors":[null]})", std::nullopt, Kind::valueNotFound, "authors[0]"},
        {R"({"title":"T","authors":[{"family":"A"},{"given":"J"}]})", std::nullopt, Kind::keyNotFound,
         "authors[1].family"},
        {R"({"title":"T","authors":[{"family":"A"},"B"]})", std::nullopt, Kind::typeMismatch, "authors[1]"},
        {R"({"title":"T","id":"E621E1F8C36C495A93FC0C247A3E6E5F"})", std::nullopt, Kind::invalidValue, "id"},
        {R"({"title":"T","id":42})", std::nullopt, Kind::typeMismatch, "id"},
        {R"({"title":"T","added":1e300})", std::nullopt, Kind::invalidValue, "added"},
        {R"({"title":"T","added":"2024-01-01T00:00:00Z"})", std::nullopt, Kind::typeMismatch, "added"},
        {R"([{"title":"T"}])", std::nullopt, Kind::typeMismatch, ""},
        {R"(null)", std::nullopt, Kind::valueNotFound, ""},
    };
    return cases;
}

// Every case text must parse, including null and a top-level array, so that only the conversion to
// Record is under test.
TEST(JSONReader, ReadsPresentValuesAndFailsOnlyOnMissingRequiredOrMistypedOnes)
{
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.json);
        const nlohmann::json document = parseJSON(c.json);
        if (c.expected) {
            EXPECT_EQ(Record::fromJSON(JSONReader(document)), *c.expected);
            continue;
        }
        try {
            // Reached only for failing cases. If the read returns, the next line records the case
            // as wrong.
            Record::fromJSON(JSONReader(document));
            ADD_FAILURE() << "read succeeded";
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), *c.errorKind);
            // A failure at the root compares equal to the empty errorPath.
            EXPECT_EQ(error.path(), c.errorPath);
        }
    }
}

// 18446744073709551615 is 2^64−1 and reads as a uint64, and INT64_MIN reads as an int64. Reading
// the uint64 maximum as an int64, or -1 as a uint32, must throw rather than wrap around.
TEST(JSONReader, ReadsTheFullIntegerRanges)
{
    const nlohmann::json document = parseJSON(R"({"max":18446744073709551615,"min":-9223372036854775808,"neg":-1})");
    const JSONReader reader(document);
    EXPECT_EQ(reader.required<std::uint64_t>("max"), 18446744073709551615ULL);
    EXPECT_EQ(reader.required<std::int64_t>("min"), INT64_MIN);
    EXPECT_THROW(reader.required<std::int64_t>("max"), JSONReadError);
    EXPECT_THROW(reader.required<std::uint32_t>("neg"), JSONReadError);
}

struct ParseCase {
    std::string_view text;
};

TEST(JSONReader, RefusesMalformedTextAndInvalidUTF8)
{
    // Each text must fail with malformedJSON: empty input, an unclosed object, a trailing comma,
    // and three byte sequences that are not valid UTF-8, the last of them inside a key.
    const ParseCase cases[] = {{""}, {"{"}, {R"({"a":1,})"}, {"\"\xff\""}, {"\"\xc3\""}, {"{\"a\xed\xa0\x80\":1}"}};
    for (const ParseCase& c : cases) {
        try {
            parseJSON(c.text);
            ADD_FAILURE() << "parsed: " << c.text;
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), Kind::malformedJSON) << c.text;
        }
    }
    // Valid multibyte UTF-8 passes through unchanged, so the refusals above come from the bad
    // bytes and not from non-ASCII text as such.
    EXPECT_EQ(parseJSON("\"M\xc3\xbcller\"").get<std::string>(), "M\xc3\xbcller");
}

TEST(JSONReader, TellsANumberBeyondTheDoubleRangeApartFromOtherMalformedText)
{
    // 1e400 is beyond the largest double in either sign and gets its own kind. By contrast, 1e-400
    // underflows and reads as 0.0 without any error.
    for (const std::string_view text : {"[1e400]", "{\"a\":-1e400}"}) {
        try {
            parseJSON(text);
            ADD_FAILURE() << "parsed: " << text;
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), Kind::numberOutOfRange) << text;
        }
    }
    EXPECT_EQ(parseJSON("[1e-400]")[0].get<double>(), 0.0);
}

struct DuplicateKeyCase {
    std::string_view text;
    std::string_view path;
};

TEST(JSONReader, ParsingWithUniqueKeysRefusesARepeatedKeyAtItsPath)
{
    // The path ends at the repeated key itself. Keys join with dots and array positions are
    // written as [n], so a root array puts a leading index first, as in [1].k.
    const DuplicateKeyCase cases[] = {
        {R"({"a":1,"a":1})", "a"},
        {R"({"a":{"b":1},"a":null})", "a"},
        {R"({"pages":[{"n":1},{"n":2,"text":"x","text":"y"}]})", "pages[1].text"},
        {R"([[1,{"x":[2,3]}],{"k":[],"k":[]}])", "[1].k"},
        {R"({"a":[{"b":{"c":1,"c":2}}]})", "a[0].b.c"},
    };
    for (const DuplicateKeyCase& c : cases) {
        try {
            parseJSONWithUniqueKeys(c.text);
            ADD_FAILURE() << "parsed: " << c.text;
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), Kind::duplicateKey) << c.text;
            EXPECT_EQ(error.path(), c.path) << c.text;
        }
    }
    // parseJSON keeps the last value.
    EXPECT_EQ(parseJSON(R"({"a":1,"a":2})"), parseJSON(R"({"a":2})"));
}

// Stored records come from outside; a deeply nested one must cost memory in proportion to its
// size (the check once kept every open container's whole path: gigabytes at 100,000 levels,
// which are now refused before that).
TEST(JSONReader, ParsingWithUniqueKeysNamesARepeatedKeyDeepInside)
{
    // The arrays and the object holding the repeated key fill the nesting bound exactly.
    constexpr std::size_t depth = maximumJSONNesting - 1;
    std::string text(depth, '[');
    text += R"({"k":1,"k":2})";
    text += std::string(depth, ']');
    // The path has one [0] for each array level, then .k for the repeated key. With a bound of 3,
    // depth is 2 and the path is [0][0].k.
    std::string expectedPath;
    for (std::size_t level = 0; level < depth; ++level)
        expectedPath += "[0]";
    expectedPath += ".k";
    try {
        parseJSONWithUniqueKeys(text);
        ADD_FAILURE() << "parsed a repeated key";
    } catch (const JSONReadError& error) {
        EXPECT_EQ(error.kind(), Kind::duplicateKey);
        EXPECT_EQ(error.path(), expectedPath);
    }
}

TEST(JSONReader, ParsingWithUniqueKeysReadsWhatParseJSONReads)
{
    // When no key repeats, the unique-key parse must give exactly what parseJSON gives. This holds
    // for the same key at several depths, for an empty key and for keys that differ only in case.
    for (const std::string_view text :
         {R"({"a":{"a":{"a":1}},"b":[{"a":1},{"a":2}]})", "[]", "3", R"({"":1,"A":2,"a":3})"})
        EXPECT_EQ(parseJSONWithUniqueKeys(text), parseJSON(text)) << text;
    // An unclosed object and an out-of-range number keep their own error kinds here instead of
    // being reported as duplicateKey.
    for (const std::string_view text : {"{\"a\":1", "[1e400]"}) {
        try {
            parseJSONWithUniqueKeys(text);
            ADD_FAILURE() << "parsed: " << text;
        } catch (const JSONReadError& error) {
            EXPECT_NE(error.kind(), Kind::duplicateKey) << text;
        }
    }
}

// Holds whatever JSON value it is given, null included.
struct AnyValue {
    nlohmann::json value;
    // Receives the raw value, null included. Null reaches it as a map value or an array element,
    // but not when an optional key holds null.
    static AnyValue fromJSONValue(const nlohmann::json& value) { return {value}; }
    friend bool operator==(const AnyValue&, const AnyValue&) = default;
};

TEST(JSONReader, ReadsObjectsAsMapsAndHandsNullToAnyValueTypes)
{
    const nlohmann::json document = parseJSON(
        R"({"ids":{"doi":"10.1/x","arxiv":"2101.1"},"bad":{"a":1},"any":{"n":null,"x":[1]},"list":[null,2]})");
    const JSONReader reader(document);
    using StringMap = std::map<std::string, std::string>;
    // The expected map is listed in sorted key order, which is std::map's order whatever the
    // document's order was.
    EXPECT_EQ(reader.required<StringMap>("ids"), (StringMap{{"arxiv", "2101.1"}, {"doi", "10.1/x"}}));
    try {
        // A mistyped map value fails at its own key's path (bad.a). An array under a map type also
        // throws.
        reader.required<StringMap>("bad");
        ADD_FAILURE() << "read a number as a string";
    } catch (const JSONReadError& error) {
        EXPECT_EQ(error.kind(), Kind::typeMismatch);
        EXPECT_EQ(error.path(), "bad.a");
    }
    EXPECT_THROW(reader.required<StringMap>("list"), JSONReadError);

    const auto any = reader.required<std::map<std::string, AnyValue>>("any");
    // A null inside a map still reaches AnyValue instead of failing with valueNotFound.
    EXPECT_EQ(any.at("n"), AnyValue{nullptr});
    EXPECT_EQ(any.at("x"), AnyValue{nlohmann::json::array({1})});
    const auto list = reader.required<std::vector<AnyValue>>("list");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], AnyValue{nullptr});
    // An optional key holding null still counts as absent.
    const nlohmann::json withNull = parseJSON(R"({"v":null})");
    EXPECT_FALSE(JSONReader(withNull).optional<AnyValue>("v").has_value());
}

struct StrictCase {
    std::string_view json;
    bool accepted;
};

TEST(JSONReader, StrictReadingWantsExactlyTheExpectedKeys)
{
    // requireExactKeys looks at key names only. Order and null values don't matter, but a missing,
    // extra or differently cased key fails.
    const StrictCase cases[] = {
        {R"({"text":"a","evidenceIDs":[]})", true},
        {R"({"evidenceIDs":[],"text":"a"})", true},
        {R"({"text":null,"evidenceIDs":null})", true}, // present keys; their values are the reader's matter
        {R"({"text":"a"})", false},
        {R"({"text":"a","evidenceIDs":[],"extra":1})", false},
        {R"({"text":"a","evidenceIds":[]})", false},
        {R"({})", false},
    };
    for (const StrictCase& c : cases) {
        // The case is placed as the second claim, after a valid one, so the reader built with path
        // claims[1] must report that path whenever the case fails.
        const nlohmann::json claims =
            parseJSON(std::string(R"({"claims":[{"text":"x","evidenceIDs":[]},)") + std::string(c.json) + "]}");
        const JSONReader claim(claims["claims"][1], "claims[1]");
        if (c.accepted) {
            EXPECT_NO_THROW(claim.requireExactKeys({"text", "evidenceIDs"})) << c.json;
            continue;
        }
        try {
            claim.requireExactKeys({"text", "evidenceIDs"});
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), Kind::unknownOrMissingKeys) << c.json;
            EXPECT_EQ(error.path(), "claims[1]") << c.json;
        }
    }
}

// contains reports a key holding null as present, and it compares key names by exact case.
TEST(JSONReader, TellsWhichKeysArePresent)
{
    const nlohmann::json object = parseJSON(R"({"present":1,"null":null})");
    const JSONReader reader(object);
    EXPECT_TRUE(reader.contains("present"));
    EXPECT_TRUE(reader.contains("null"));
    EXPECT_FALSE(reader.contains("missing"));
    EXPECT_FALSE(reader.contains("Present"));
}

TEST(JSONReader, ReadsANestedObjectUnderARequiredKey)
{
    const nlohmann::json document = parseJSON(R"({"inner":{"name":"a"},"null":null,"number":1})");
    // The reader's path acts as a prefix, so nested readers and errors start with "outer.".
    const JSONReader reader(document, "outer");
    EXPECT_EQ(reader.requiredObject("inner").required<std::string>("name"), "a");
    EXPECT_EQ(reader.requiredObject("inner").path(), "outer.inner");
    const std::pair<std::string_view, Kind> failures[] = {
        {"missing", Kind::keyNotFound},
        {"null", Kind::valueNotFound},
        {"number", Kind::typeMismatch},
    };
    // A missing key, a null value and a non-object each fail with their own kind, and each reports
    // the key's path under the parent.
    for (const auto& [key, kind] : failures) {
        try {
            reader.requiredObject(key);
            ADD_FAILURE() << "read: " << key;
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), kind) << key;
            EXPECT_EQ(error.path(), "outer." + std::string(key)) << key;
        }
    }
}

TEST(JSONReader, ReadsTheObjectsOfAnArrayUnderARequiredKeyUpToACount)
{
    // requiredObjects returns one reader for each element, with the element's index added to its
    // path. A count equal to the limit (2 of 2, or 0 for an empty array) is accepted.
    const nlohmann::json document =
        parseJSON(R"({"items":[{"name":"a"},{"name":"b"}],"empty":[],"null":null,"object":{},"mixed":[{},1]})");
    const JSONReader reader(document, "outer");
    const std::vector<JSONReader> items = reader.requiredObjects("items", 2);
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[1].required<std::string>("name"), "b");
    EXPECT_EQ(items[1].path(), "outer.items[1]");
    EXPECT_TRUE(reader.requiredObjects("empty", 0).empty());
    struct Failure {
        std::string_view key;
        std::size_t maximumCount;
        Kind kind;
        std::string_view path;
    };
    // The count is checked before the elements. With a limit of 1, "mixed" fails as invalidValue
    // at the array's own path, while with a limit of 5 it reaches element 1 and fails as
    // typeMismatch at outer.mixed[1].
    const Failure failures[] = {
        {"missing", 5, Kind::keyNotFound, "outer.missing"}, {"null", 5, Kind::valueNotFound, "outer.null"},
        {"object", 5, Kind::typeMismatch, "outer.object"},  {"mixed", 5, Kind::typeMismatch, "outer.mixed[1]"},
        {"items", 1, Kind::invalidValue, "outer.items"},    {"mixed", 1, Kind::invalidValue, "outer.mixed"},
    };
    for (const Failure& failure : failures) {
        try {
            reader.requiredObjects(failure.key, failure.maximumCount);
            ADD_FAILURE() << "read: " << failure.key;
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), failure.kind) << failure.key;
            EXPECT_EQ(error.path(), failure.path) << failure.key;
        }
    }
}

TEST(JSONReader, OptionalArrayElementsReadNullAsAbsent)
{
    // With an optional element type, null reads as nullopt inside arrays at any depth. A plain
    // element type fails on null with the element's path, and a string where an integer belongs
    // still throws.
    const nlohmann::json document = parseJSON(R"({"parts":[[2020,null,17],[]],"plain":[1,null]})");
    const JSONReader reader(document);
    using Parts = std::vector<std::vector<std::optional<std::int64_t>>>;
    EXPECT_EQ(reader.required<Parts>("parts"), (Parts{{2020, std::nullopt, 17}, {}}));
    try {
        reader.required<std::vector<int>>("plain");
        ADD_FAILURE() << "a null element of a plain array was read";
    } catch (const JSONReadError& error) {
        EXPECT_EQ(error.kind(), Kind::valueNotFound);
        EXPECT_EQ(error.path(), "plain[1]");
    }
    const nlohmann::json mistyped = parseJSON(R"({"parts":[["2020"]]})");
    EXPECT_THROW(JSONReader(mistyped).required<Parts>("parts"), JSONReadError);
}

} // namespace
} // namespace quillbrae
