/*
 * Tests the chart specification's JSON reading, canonical writing and size validation, together
 * with the scalar, filter and palette encodings it embeds. A fixture chart and its exact canonical
 * text anchor the round trips. Variants derived from it, by resetting members or editing the
 * canonical text, check which keys are required, how null and unknown keys are read, and which
 * JSONReadError kind each malformed input yields. Filter tests build deep or wide filters as text
 * to probe the parser's nesting and size limits. They also probe the filter's reading bound
 * against the smaller node count that validation allows.
 */
#include "Visualization/VisualizationSpec.h"

#include "JSONRecordReading.h"
#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Visualization/VisualizationSpecError.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quillbrae {
namespace {

using Kind = JSONReadError::Kind;
using Operation = VisualizationComparison;

// Serves as the dataset content hash in the fixtures and appears verbatim in every expected
// canonical text.
constexpr std::string_view kEmptyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// A bar chart of summed citation counts per venue for the years from 2000, venues that are not
// null, descending by count, at most 50 bars.
constexpr std::string_view kVenueChartJSON =
    R"({"accessibility":{"distinguishWithoutColor":true,"summary":"Accepted citations grouped and counted by venue."},)"
    R"("aggregation":{"field":"citationCount","groupBy":["venue"],"operation":"sum"},)"
    R"("datasetContentHash":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",)"
    R"("datasetVersionID":"7A0B2B1E-5C7D-4E55-9B8F-2C3D4E5F6071",)"
    R"("filters":{"all":{"_0":[{"comparison":{"field":"year","operation":"greaterThanOrEqual","value":{"integer":{"_0":2000}}}},)"
    R"({"not":{"_0":{"comparison":{"field":"venue","operation":"equal","value":{"null":{}}}}}}]}},)"
    R"("limit":50,"mappings":[{"channel":"x","field":"venue"},{"channel":"y","field":"citationCount"}],)"
    R"("palette":{"singleRoot":{"_0":"blue"}},"sort":[{"direction":"descending","field":"citationCount"}],)"
    R"("template":"bar","templateVersion":1,"title":"Publications by venue","version":1})";

// Must stay in step with kVenueChartJSON member by member, since the round-trip test compares the
// two in both directions.
VisualizationSpec venueChart()
{
    return {
        .version = 1,
        .template_ = VisualizationTemplate::bar,
        .templateVersion = 1,
        .datasetVersionID = *UUID::parse("7A0B2B1E-5C7D-4E55-9B8F-2C3D4E5F6071"),
        .datasetContentHash = std::string(kEmptyHash),
        .mappings = {{VisualizationChannel::x, "venue"}, {VisualizationChannel::y, "citationCount"}},
        .filters = VisualizationFilter::all({
            VisualizationFilter::comparison("year", Operation::greaterThanOrEqual, VisualizationScalar::integer(2000)),
            VisualizationFilter::not_(
                VisualizationFilter::comparison("venue", Operation::equal, VisualizationScalar::null())),
        }),
        .aggregation = VisualizationAggregation{VisualizationAggregationOperation::sum, "citationCount", {"venue"}},
        .sort = {{"citationCount", VisualizationSortDirection::descending}},
        .limit = 50,
        .palette = VisualizationPalette::singleRoot(VisualizationPaletteRoot::blue),
        .title = "Publications by venue",
        .subtitle = std::nullopt,
        .notes = std::nullopt,
        .accessibility = {"Accepted citations grouped and counted by venue.", std::nullopt, true},
    };
}

// Clears every optional member and empties both arrays, leaving only required keys; other tests
// derive their JSON variants from this chart's canonical text.
VisualizationSpec minimalChart()
{
    VisualizationSpec chart = venueChart();
    chart.filters.reset();
    chart.aggregation.reset();
    chart.limit.reset();
    chart.mappings.clear();
    chart.sort.clear();
    return chart;
}

TEST(VisualizationSpec, TheExampleChartEncodesAndReencodesByteForByte)
{
    // Byte equality depends on canonical output sorting keys, which is why the fixture text lists
    // them alphabetically (accessibility before aggregation).
    EXPECT_EQ(venueChart().canonicalData(), kVenueChartJSON);
    const VisualizationSpec decoded = readRecord<VisualizationSpec>(kVenueChartJSON);
    EXPECT_EQ(decoded, venueChart());
    EXPECT_EQ(decoded.canonicalData(), kVenueChartJSON);
    // Encoding the same value twice must give the same bytes.
    EXPECT_EQ(decoded.canonicalData(), decoded.canonicalData());
}

TEST(VisualizationSpec, AbsentOptionalMembersAreLeftOutAndEmptyArraysWritten)
{
    VisualizationSpec chart = minimalChart();
    chart.subtitle = "Since 2000";
    chart.notes = "Draft";
    // accessibility.details is optional as well, and the minimal text below shows it is omitted
    // when absent.
    chart.accessibility.details = "Bars are sorted by count.";
    const std::string withTexts = chart.canonicalData();
    EXPECT_NE(withTexts.find(R"("notes":"Draft")"), std::string::npos) << withTexts;
    EXPECT_NE(withTexts.find(R"("subtitle":"Since 2000")"), std::string::npos) << withTexts;
    EXPECT_NE(withTexts.find(R"("details":"Bars are sorted by count.")"), std::string::npos) << withTexts;

    const VisualizationSpec minimal = minimalChart();
    const std::string bytes = minimal.canonicalData();
    // mappings and sort appear as [], while filters, aggregation, limit, subtitle and notes are
    // gone entirely.
    EXPECT_EQ(
        bytes,
        R"({"accessibility":{"distinguishWithoutColor":true,"summary":"Accepted citations grouped and counted by venue."},)"
        R"("datasetContentHash":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",)"
        R"("datasetVersionID":"7A0B2B1E-5C7D-4E55-9B8F-2C3D4E5F6071","mappings":[],)"
        R"("palette":{"singleRoot":{"_0":"blue"}},"sort":[],"template":"bar","templateVersion":1,)"
        R"("title":"Publications by venue","version":1})");
    EXPECT_EQ(readRecord<VisualizationSpec>(bytes), minimal);
}

TEST(VisualizationSpec, ReadsOptionalMembersGivenAsNullAndIgnoresUnknownKeys)
{
    std::string json = minimalChart().canonicalData();
    // Inserted just after the opening brace so the text stays valid JSON. The reader must skip the
    // unknown key "extra" and treat each null as absent.
    json.insert(1, R"("filters":null,"aggregation":null,"limit":null,"subtitle":null,"notes":null,"extra":[1],)");
    EXPECT_EQ(readRecord<VisualizationSpec>(json), minimalChart());
}

// Removes the first occurrence of member; callers include the trailing comma so the object stays
// well formed. member must occur, because find returning npos makes erase throw std::out_of_range.
std::string withoutKey(std::string json, std::string_view member)
{
    const std::size_t start = json.find(member);
    json.erase(start, member.size());
    return json;
}

struct ReadFailureCase {
    std::string_view name;
    std::string json;
    Kind expected;
};

TEST(VisualizationSpec, RefusesMissingRequiredKeysAndUnknownRawValues)
{
    const std::string minimal = minimalChart().canonicalData();
    // Replaces the first match only, and every from string below occurs in the minimal text.
    const auto replaced = [&minimal](std::string_view from, std::string_view to) {
        std::string json = minimal;
        json.replace(json.find(from), from.size(), to);
        return json;
    };
    // Missing keys give keyNotFound. Names absent from a raw-value table give invalidValue, and
    // matching is case-sensitive. A string where an integer is required gives typeMismatch.
    const ReadFailureCase cases[] = {
        {"no sort", withoutKey(minimal, R"("sort":[],)"), Kind::keyNotFound},
        {"no mappings", withoutKey(minimal, R"("mappings":[],)"), Kind::keyNotFound},
        {"no title", withoutKey(minimal, R"("title":"Publications by venue",)"), Kind::keyNotFound},
        {"capitalised template", replaced(R"("template":"bar")", R"("template":"Bar")"), Kind::invalidValue},
        {"unknown template", replaced(R"("template":"bar")", R"("template":"pie")"), Kind::invalidValue},
        {"unknown root", replaced(R"("_0":"blue")", R"("_0":"Blue")"), Kind::invalidValue},
        {"bad identifier", replaced("7A0B2B1E-", "7A0B2B1E"), Kind::invalidValue},
        {"text version", replaced(R"("version":1})", R"("version":"1"})"), Kind::typeMismatch},
    };
    for (const ReadFailureCase& c : cases)
        EXPECT_EQ(readFailure<VisualizationSpec>(c.json), c.expected) << c.name << ": " << c.json;
}

TEST(VisualizationSpec, ReadsALowerCaseDatasetIdentifierAndWritesItUpperCase)
{
    std::string json(kVenueChartJSON);
    const std::string upper = "7A0B2B1E-5C7D-4E55-9B8F-2C3D4E5F6071";
    json.replace(json.find(upper), upper.size(), "7a0b2b1e-5c7d-4e55-9b8f-2c3d4e5f6071");
    // The lower-case identifier is accepted on reading and written back in upper case, so the
    // round trip restores the fixture text exactly.
    EXPECT_EQ(readRecord<VisualizationSpec>(json).canonicalData(), kVenueChartJSON);
}

struct ScalarCase {
    std::string_view json;
    std::optional<VisualizationScalar> expected; // absent: reading fails
    // Consulted only when expected is absent.
    std::optional<Kind> failure = std::nullopt;
};

TEST(VisualizationScalar, ReadsExactlyOneCaseKey)
{
    // A scalar is an object with exactly one known case key and its payload under "_0". Extra
    // non-case keys are ignored, while two case keys or none give typeMismatch. null's contents
    // are ignored. One past the int64 maximum gives invalidValue, and an integral number is
    // accepted as a double.
    const ScalarCase cases[] = {
        {R"({"null":{}})", VisualizationScalar::null()},
        {R"({"null":{"_0":5}})", VisualizationScalar::null()},
        {R"({"string":{"_0":"a/b"}})", VisualizationScalar::string("a/b")},
        {R"({"integer":{"_0":-9223372036854775808}})",
         VisualizationScalar::integer(std::numeric_limits<std::int64_t>::min())},
        {R"({"double":{"_0":2.5}})", VisualizationScalar::double_(2.5)},
        {R"({"double":{"_0":3}})", VisualizationScalar::double_(3)},
        {R"({"boolean":{"_0":false},"note":"ignored"})", VisualizationScalar::boolean(false)},
        {R"({"string":{"_0":"a"},"integer":{"_0":1}})", std::nullopt, Kind::typeMismatch},
        {R"({"text":{"_0":"a"}})", std::nullopt, Kind::typeMismatch},
        {R"({})", std::nullopt, Kind::typeMismatch},
        {R"({"integer":{}})", std::nullopt, Kind::keyNotFound},
        {R"({"integer":{"_0":9223372036854775808}})", std::nullopt, Kind::invalidValue},
        {R"({"integer":{"_0":"1"}})", std::nullopt, Kind::typeMismatch},
        {R"({"boolean":{"_0":1}})", std::nullopt, Kind::typeMismatch},
        {R"({"null":5})", std::nullopt, Kind::typeMismatch},
    };
    for (const ScalarCase& c : cases) {
        if (c.expected)
            EXPECT_EQ(readRecord<VisualizationScalar>(c.json), *c.expected) << c.json;
        else
            EXPECT_EQ(readFailure<VisualizationScalar>(c.json), c.failure) << c.json;
    }
}

TEST(VisualizationScalar, WritesEachCaseUnderItsName)
{
    // Each pair is checked both ways, and the "/" in a/b stays unescaped as canonical output
    // requires.
    const std::pair<VisualizationScalar, std::string_view> cases[] = {
        {VisualizationScalar::null(), R"({"null":{}})"},
        {VisualizationScalar::string("a/b"), R"({"string":{"_0":"a/b"}})"},
        {VisualizationScalar::integer(-3), R"({"integer":{"_0":-3}})"},
        {VisualizationScalar::double_(2.5), R"({"double":{"_0":2.5}})"},
        {VisualizationScalar::boolean(true), R"({"boolean":{"_0":true}})"},
    };
    for (const auto& [scalar, json] : cases) {
        EXPECT_EQ(encodeCanonicalJSON(scalar.toJSON()), json);
        EXPECT_EQ(readRecord<VisualizationScalar>(json), scalar) << json;
    }
}

TEST(VisualizationFilter, ReadsComparisonsStrictlyAndIgnoresExtraPayloadKeys)
{
    // A comparison needs field, operation and value, and an unknown operation name gives
    // invalidValue. Two case keys in one filter object give typeMismatch, as they do for scalars.
    EXPECT_EQ(readFailure<VisualizationFilter>(R"({"comparison":{"field":"a","operation":"equal"}})"),
              Kind::keyNotFound);
    EXPECT_EQ(
        readFailure<VisualizationFilter>(R"({"comparison":{"field":"a","operation":"like","value":{"null":{}}}})"),
        Kind::invalidValue);
    EXPECT_EQ(readRecord<VisualizationFilter>(
                  R"({"comparison":{"field":"a","operation":"contains","value":{"string":{"_0":"x"}},"note":1}})"),
              VisualizationFilter::comparison("a", Operation::contains, VisualizationScalar::string("x")));
    EXPECT_EQ(readFailure<VisualizationFilter>(R"({"all":{"_0":[]},"not":{"_0":{"all":{"_0":[]}}}})"),
              Kind::typeMismatch);
    // An empty any and an empty all are distinct values, even though neither holds children.
    EXPECT_EQ(readRecord<VisualizationFilter>(R"({"any":{"_0":[]}})"), VisualizationFilter::any({}));
    EXPECT_NE(readRecord<VisualizationFilter>(R"({"any":{"_0":[]}})"), VisualizationFilter::all({}));
}

// The single comparison used as the leaf or element of every generated filter.
constexpr std::string_view kYearIsNull = R"({"comparison":{"field":"year","operation":"equal","value":{"null":{}}}})";

// `depth` wrappings of `leaf`, each of them `opening` + inner filter + `closing`.
std::string nested(std::string_view opening, std::string_view closing, std::size_t depth, std::string_view leaf)
{
    std::string text;
    // Reserving the full length keeps even the 100,000-level texts to one allocation.
    text.reserve(depth * (opening.size() + closing.size()) + leaf.size());
    for (std::size_t level = 0; level < depth; ++level)
        text += opening;
    text += leaf;
    for (std::size_t level = 0; level < depth; ++level)
        text += closing;
    return text;
}

std::string nestedNot(std::size_t depth)
{
    return nested(R"({"not":{"_0":)", "}}", depth, kYearIsNull);
}

// {"all":{"_0":[element,element,...]}} with `count` elements.
std::string allOf(std::size_t count, std::string_view element)
{
    // Elements are joined by commas with none trailing; a count of 0 yields an empty all.
    std::string text = R"({"all":{"_0":[)";
    for (std::size_t index = 0; index < count; ++index) {
        if (index > 0)
            text += ',';
        text += element;
    }
    return text + "]}}";
}

struct OversizedFilterCase {
    std::string_view name;
    std::string json;
    Kind kind;
};

// Stored filters are read recursively, so a filter far over the size of any valid chart's filter
// must fail before its nesting can exhaust the stack or its nodes the memory: the JSON parser
// refuses nesting deeper than it allows and more values than the text's size allows, the filter's
// reader more nodes than its reading bound. Filters over the size a valid chart may have, but within
// those bounds, are read and left to validation.
TEST(VisualizationFilter, ReadingRefusesAFilterOverTheReadingBound)
{
    // The filter reader's node limit. An all of N comparisons has N + 1 nodes, so an all of kBound
    // comparisons is one node over it.
    constexpr std::size_t kBound = VisualizationFilter::maximumReadNodeCount;
    // Deep nesting fails in the parser before the filter reader recurses. An all over the bound
    // fails in the filter reader with invalidValue. A million empty objects fail as tooLarge
    // instead.
    const OversizedFilterCase cases[] = {
        {"100,000 nested not", nestedNot(100'000), Kind::nestingTooDeep},
        {"100,000 nested all", nested(R"({"all":{"_0":[)", "]}}", 100'000, kYearIsNull), Kind::nestingTooDeep},
        {"100,000 nested any around an empty any", nested(R"({"any":{"_0":[)", "]}}", 100'000, R"({"any":{"_0":[]}})"),
         Kind::nestingTooDeep},
        {"all of as many comparisons as the bound", allOf(kBound, kYearIsNull), Kind::invalidValue},
        // Too many to be nodes, however malformed the elements are.
        {"all of 10,000 empty objects", allOf(10'000, "{}"), Kind::invalidValue},
        {"all of 1,000,000 empty objects", allOf(1'000'000, "{}"), Kind::tooLarge},
    };
    for (const OversizedFilterCase& c : cases)
        EXPECT_EQ(readFailure<VisualizationFilter>(c.json), c.kind) << c.name;

    // A chain of 200 nodes nests within the parser's limit and is read, beyond the 100 nodes that
    // validation allows.
    VisualizationFilter chain = VisualizationFilter::comparison("year", Operation::equal, VisualizationScalar::null());
    // Starting from one comparison, 199 wraps give 200 nodes, which matches nestedNot(199).
    for (std::size_t node = 1; node < 200; ++node)
        chain = VisualizationFilter::not_(std::move(chain));
    EXPECT_EQ(readRecord<VisualizationFilter>(nestedNot(199)), chain);
    // kBound - 1 comparisons plus the all node reach exactly the bound, and a filter that size is
    // still read.
    EXPECT_EQ(readRecord<VisualizationFilter>(allOf(kBound - 1, kYearIsNull)).nodeCount(), kBound);

    // Puts filters first after the brace; substr(1) drops the minimal text's own opening brace.
    const std::string chart =
        R"({"filters":)" + allOf(kBound, kYearIsNull) + "," + minimalChart().canonicalData().substr(1);
    try {
        readRecord<VisualizationSpec>(chart);
        ADD_FAILURE() << "a chart with a filter over the reading bound was read";
    } catch (const JSONReadError& error) {
        EXPECT_EQ(error.kind(), Kind::invalidValue);
        // The path points into the filter's children, so the refusal comes from the filter reader
        // while the chart is being read.
        EXPECT_TRUE(error.path().starts_with("filters.all._0")) << error.path();
    }
}

struct StoredFilterCase {
    std::string_view name;
    std::string json;
    std::size_t nodes;
};

// A stored chart whose filter is over the size of a valid one but within the reading bound is read,
// so that validation names its fault rather than the chart being unreadable.
TEST(VisualizationSpec, AStoredFilterOverTheValidSizeIsReadAndThenRefused)
{
    // A chain of n nots around one comparison has n + 1 nodes, and so does an all of n
    // comparisons. Filters above maximumNodeCount, 100 per the earlier comment, must be read and
    // then fail validation with tooManyFilters.
    const StoredFilterCase cases[] = {
        {"100 nodes in a chain", nestedNot(99), 100},
        {"101 nodes in a chain", nestedNot(100), 101},
        {"all of 100 comparisons", allOf(100, kYearIsNull), 101},
        {"all of 150 comparisons", allOf(150, kYearIsNull), 151},
        {"all of as many nodes as the reading bound", allOf(VisualizationFilter::maximumReadNodeCount - 1, kYearIsNull),
         VisualizationFilter::maximumReadNodeCount},
    };
    // Starts from the full chart minus its filter, so with the three field names below every other
    // member passes validation and only the filter's size can fail.
    VisualizationSpec unfiltered = venueChart();
    unfiltered.filters.reset();
    const std::set<std::string> fields = {"year", "venue", "citationCount"};
    for (const StoredFilterCase& c : cases) {
        const std::string stored = R"({"filters":)" + c.json + "," + unfiltered.canonicalData().substr(1);
        const VisualizationSpec chart = readRecord<VisualizationSpec>(stored);
        ASSERT_TRUE(chart.filters) << c.name;
        EXPECT_EQ(chart.filters->nodeCount(), c.nodes) << c.name;
        std::optional<VisualizationSpecError> failure;
        try {
            chart.validate(fields);
        } catch (const VisualizationSpecError& error) {
            failure = error;
        }
        // At exactly 100 nodes validation passes, and 101 is the first count refused.
        if (c.nodes <= VisualizationFilter::maximumNodeCount)
            EXPECT_EQ(failure, std::nullopt) << c.name << ": " << failure->what();
        else
            EXPECT_EQ(failure, VisualizationSpecError::tooManyFilters()) << c.name;
    }
}

TEST(VisualizationPalette, WritesAndReadsEveryCase)
{
    using Root = VisualizationPaletteRoot;
    // Two-root palettes name their roots _0 and _1, and an empty multiCategory list is read and
    // written like any other.
    const std::pair<VisualizationPalette, std::string_view> cases[] = {
        {VisualizationPalette::singleRoot(Root::olive), R"({"singleRoot":{"_0":"olive"}})"},
        {VisualizationPalette::twoRoot(Root::gold, Root::pink), R"({"twoRoot":{"_0":"gold","_1":"pink"}})"},
        {VisualizationPalette::multiCategory({Root::orange, Root::blue}),
         R"({"multiCategory":{"_0":["orange","blue"]}})"},
        {VisualizationPalette::multiCategory({}), R"({"multiCategory":{"_0":[]}})"},
    };
    for (const auto& [palette, json] : cases) {
        EXPECT_EQ(encodeCanonicalJSON(palette.toJSON()), json);
        EXPECT_EQ(readRecord<VisualizationPalette>(json), palette) << json;
    }
    // A two-root palette missing _1 fails with keyNotFound.
    EXPECT_EQ(readFailure<VisualizationPalette>(R"({"twoRoot":{"_0":"gold"}})"), Kind::keyNotFound);
}

TEST(VisualizationPalette, EqualPalettesHashAlike)
{
    using Root = VisualizationPaletteRoot;
    const std::hash<VisualizationPalette> hash;
    // Key order in the input changes neither the read value nor its hash, while swapping the two
    // roots does change the hash.
    EXPECT_EQ(hash(VisualizationPalette::twoRoot(Root::gold, Root::pink)),
              hash(readRecord<VisualizationPalette>(R"({"twoRoot":{"_1":"pink","_0":"gold"}})")));
    EXPECT_NE(hash(VisualizationPalette::twoRoot(Root::gold, Root::pink)),
              hash(VisualizationPalette::twoRoot(Root::pink, Root::gold)));
}

TEST(VisualizationSpec, AFilterValueThatIsNotFiniteCannotBeEncoded)
{
    // For each non-finite double, canonicalData must throw JSONWriteError of kind nonFiniteNumber.
    // Reaching the line after the call counts as a test failure.
    for (const double value : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        VisualizationSpec chart = minimalChart();
        chart.filters = VisualizationFilter::any(
            {VisualizationFilter::comparison("score", Operation::lessThan, VisualizationScalar::double_(value))});
        try {
            chart.canonicalData();
            ADD_FAILURE() << "encoded " << value;
        } catch (const JSONWriteError& error) {
            EXPECT_EQ(error.kind(), JSONWriteError::Kind::nonFiniteNumber);
        }
    }
}

} // namespace
} // namespace quillbrae
