/*
 * Tests LocalDatasetAnalyzer only through its public calls. Golden canonical texts pin the whole
 * profile and comparison contracts. Numeric statistics, correlations and mean changes are checked
 * against figures computed exactly with 128-bit integers. Other tests cover classification of
 * string columns, Unicode equivalence, top values, date-time ranges, progress sequences (including
 * parallel and cancelled runs), size limits and malformed input. The helpers run the analyzer with
 * a default stop token, record progress when asked to, and look up a column profile by name.
 */
#include "Analysis/LocalDatasetAnalyzer.h"

#include "Analysis/LocalDatasetAnalysisError.h"
#include "Platform/Cancellation.h"
#include "Platform/JSONReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

using ErrorKind = LocalDatasetAnalysisError::Kind;

// A default-constructed stop token has no stop state and can never be stopped, so these runs are
// never cancelled.
TalvikContract profileOf(std::string_view json, std::vector<double>* progress = nullptr)
{
    return LocalDatasetAnalyzer::profile(json, "golden.json",
                                         [&](double value) {
                                             if (progress)
                                                 progress->push_back(value);
                                         },
                                         {});
}

TalvikContract compareOf(std::string_view left, std::string_view right, std::vector<double>* progress = nullptr)
{
    return LocalDatasetAnalyzer::compare(left, right, "Left", "Right",
                                         [&](double value) {
                                             if (progress)
                                                 progress->push_back(value);
                                         },
                                         {});
}

// Gives the kind of a LocalDatasetAnalysisError, or nothing when the run succeeds; any other
// exception escapes and fails the test.
std::optional<ErrorKind> analysisError(const std::function<void()>& run)
{
    try {
        run();
        return std::nullopt;
    } catch (const LocalDatasetAnalysisError& error) {
        return error.kind();
    }
}

// The profile of one column, by name.
TalvikColumnProfile columnNamed(const TalvikContract& contract, std::string_view name)
{
    // Throws out_of_range when no column has the name, so a missing column fails the test instead
    // of passing unnoticed.
    for (TalvikColumnProfile& profile : contract.columnProfiles())
        if (profile.name == name)
            return profile;
    throw std::out_of_range(std::string(name));
}

// A JSON array of one-key objects, the key "v" holding each text as a JSON string (or null).
std::string stringColumn(const std::vector<std::optional<std::string>>& values)
{
    // Example: {"a", nullopt} becomes [{"v":"a"},{"v":null}].
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& value : values)
        rows.push_back({{"v", value ? nlohmann::json(*value) : nlohmann::json()}});
    return rows.dump();
}

TEST(LocalDatasetAnalyzer, WritesTheGoldenProfile)
{
    // The last record has no "x", so x counts it as a null: count 4, nullCount 1.
    const std::string input = R"([{"n":1,"s":"a","b":true,"x":0.5},{"n":2,"s":"b","b":false,"x":1.5},)"
                              R"({"n":3,"s":"a","b":null,"x":2.5},{"n":4,"s":null,"b":true}])";
    // Trace: n = 1..4 gives mean 2.5 and population deviation sqrt(1.25) = 1.118…; x = 0.5,1.5,2.5
    // gives sqrt(2/3) = 0.8165…. n and x share three rows (pairCount 3), where n = 1,2,3 rises in
    // step with x, so the correlation is 1. Columns and keys appear in name order.
    const std::string golden =
        R"({"alerts":[],"columns":[)"
        R"({"alerts":[],"count":4,"details":{},"kind":"boolean","name":"b","nullCount":1,"nullRate":0.25,)"
        R"("stats":{},"uniqueCount":2},)"
        R"({"alerts":[],"count":4,"details":{},"kind":"numeric","name":"n","nullCount":0,"nullRate":0,)"
        R"("stats":{"max":4,"mean":2.5,"median":2.5,"min":1,"standardDeviation":1.118033988749895},"uniqueCount":4},)"
        R"({"alerts":[],"count":4,"details":{"topValues":[{"count":2,"value":"a"},{"count":1,"value":"b"}]},)"
        R"("kind":"categorical","name":"s","nullCount":1,"nullRate":0.25,"stats":{"averageLength":1},"uniqueCount":2},)"
        R"({"alerts":[],"count":4,"details":{},"kind":"numeric","name":"x","nullCount":1,"nullRate":0.25,)"
        R"("stats":{"max":2.5,"mean":1.5,"median":1.5,"min":0.5,"standardDeviation":0.816496580927726},"uniqueCount":3}],)"
        R"("contractVersion":1,)"
        R"("correlations":{"labels":["n","x"],"pairCounts":[[4,3],[3,3]],"values":[[1,1],[1,1]]},)"
        R"("descriptor":{"rowCount":4,"schema":{"b":"boolean","n":"numeric","s":"categorical","x":"numeric"},)"
        R"("source":"golden.json"},)"
        R"("engine":{"name":"quillbrae-local","version":"1.0.0"},"extensions":{},"kind":"dataset_profile",)"
        R"("options":{"mode":"full","sampledRows":4,"seed":42},"provenance":{}})";
    EXPECT_EQ(profileOf(input).canonicalJSON(), golden);
}

TEST(LocalDatasetAnalyzer, WritesTheGoldenComparison)
{
    // y exists only on the left and z only on the right, so each gets a drift alert; x is numeric
    // on both sides.
    const std::string left = R"([{"x":1,"y":"a"},{"x":3,"y":"b"}])";
    const std::string right = R"([{"z":true,"x":4},{"z":false,"x":6}])";
    // The delta for x is 3: the right mean 5 minus the left mean 2.
    const std::string golden =
        R"({"alerts":[{"code":"schema.drift","level":"warn","message":"Column y changed type or presence."},)"
        R"({"code":"schema.drift","level":"warn","message":"Column z changed type or presence."}],)"
        R"("columns":[)"
        R"({"compatible":true,"delta":{"mean":3},"name":"x","notes":[],"profiles":{)"
        R"("a":{"alerts":[],"count":2,"details":{},"kind":"numeric","name":"x","nullCount":0,"nullRate":0,)"
        R"("stats":{"max":3,"mean":2,"median":2,"min":1,"standardDeviation":1},"uniqueCount":2},)"
        R"("b":{"alerts":[],"count":2,"details":{},"kind":"numeric","name":"x","nullCount":0,"nullRate":0,)"
        R"("stats":{"max":6,"mean":5,"median":5,"min":4,"standardDeviation":1},"uniqueCount":2}},)"
        R"("sideKinds":{"a":"numeric","b":"numeric"}},)"
        R"({"compatible":false,"delta":{},"name":"y","notes":["schema drift"],"profiles":{)"
        R"("a":{"alerts":[],"count":2,"details":{"topValues":[{"count":1,"value":"a"},{"count":1,"value":"b"}]},)"
        R"("kind":"categorical","name":"y","nullCount":0,"nullRate":0,"stats":{"averageLength":1},"uniqueCount":2},)"
        R"("b":null},"sideKinds":{"a":"categorical","b":null}},)"
        R"({"compatible":false,"delta":{},"name":"z","notes":["schema drift"],"profiles":{"a":null,)"
        R"("b":{"alerts":[],"count":2,"details":{},"kind":"boolean","name":"z","nullCount":0,"nullRate":0,)"
        R"("stats":{},"uniqueCount":2}},"sideKinds":{"a":null,"b":"boolean"}}],)"
        R"("contractVersion":1,"engine":{"name":"quillbrae-local","version":"1.0.0"},"extensions":{},)"
        R"("kind":"dataset_comparison","options":{},"provenance":{},)"
        R"("sides":{"a":{"label":"Left","rowCount":2,"schema":{"x":"numeric","y":"categorical"},"source":"left.json"},)"
        R"("b":{"label":"Right","rowCount":2,"schema":{"x":"numeric","z":"boolean"},"source":"right.json"}}})";
    EXPECT_EQ(compareOf(left, right).canonicalJSON(), golden);
}

struct NumericCase {
    const char* values;
    double mean;
    double median;
    double standardDeviation;
};

TEST(LocalDatasetAnalyzer, ComputesTheNumericStatistics)
{
    // The deviation divides by n: for -3,10 the mean is 3.5, each value is 6.5 away, so the
    // deviation is 6.5.
    const NumericCase cases[] = {
        {"1,2,3,4", 2.5, 2.5, std::sqrt(1.25)},
        {"2,1,3", 2, 2, std::sqrt(2.0 / 3.0)},
        {"7,7,7", 7, 7, 0},
        {"0.1,0.1,0.1", 0.1, 0.1, 0},
        {"-3,10", 3.5, 3.5, 6.5},
        // Sums of large values stay finite on their way to the mean, and so does the median.
        {"1.7e308,1.7e308", 1.7e308, 1.7e308, 0},
        {"-1.7e308,1.7e308", 0, 0, 1.7e308},
    };
    // Each listed value becomes a one-key row {"v": value}.
    for (const NumericCase& c : cases) {
        nlohmann::json rows = nlohmann::json::array();
        for (const nlohmann::json& value : parseJSON(std::string("[") + c.values + "]"))
            rows.push_back({{"v", value}});
        const TalvikColumnProfile profile = columnNamed(profileOf(rows.dump()), "v");
        EXPECT_EQ(profile.stats.at("mean").numberValue(), c.mean) << c.values;
        EXPECT_EQ(profile.stats.at("median").numberValue(), c.median) << c.values;
        EXPECT_EQ(profile.stats.at("standardDeviation").numberValue(), c.standardDeviation) << c.values;
    }
}

// A column of doubles that are all m x 2^exponent for integers m, so that its figures can be
// computed exactly from the integers and scaled at the end.
struct ScaledColumn {
    using Integer = __int128;

    // Row r holds mantissas[r] × 2^exponent; all rows share the exponent.
    std::vector<std::int64_t> mantissas;
    int exponent = 0;

    std::size_t size() const { return mantissas.size(); }
    double value(std::size_t row) const { return std::ldexp(static_cast<double>(mantissas[row]), exponent); }
    ScaledColumn withoutLastRow() const
    {
        // Drops the last row, so the compared right side has one row fewer than the left.
        return {std::vector<std::int64_t>(mantissas.begin(), mantissas.end() - 1), exponent};
    }

    // 1,000 int64 mantissas sum well inside the 128-bit range, so the total is exact.
    Integer sum() const
    {
        Integer total = 0;
        for (const std::int64_t mantissa : mantissas)
            total += mantissa;
        return total;
    }
    // n x m - (the sum of all m), for every m: n times the distance of m from the mean.
    std::vector<Integer> scaledDeviations() const
    {
        const Integer total = sum();
        std::vector<Integer> deviations;
        for (const std::int64_t mantissa : mantissas)
            deviations.push_back(static_cast<Integer>(size()) * mantissa - total);
        return deviations;
    }

    // The exact figures, rounded only where they are turned into a floating-point number.
    long double mean() const
    {
        // The integer sum is exact; rounding happens only in the long double division and the
        // scaling.
        return std::ldexp(static_cast<long double>(sum()) / static_cast<long double>(size()), exponent);
    }
    long double median() const
    {
        std::vector<std::int64_t> sorted = mantissas;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        // Twice the median stays an integer: for odd n, twice the middle value; for even n, the
        // sum of the two middle values. It is halved at the end.
        const Integer twice = n % 2 == 1 ? 2 * static_cast<Integer>(sorted[n / 2])
                                         : static_cast<Integer>(sorted[n / 2 - 1]) + sorted[n / 2];
        return std::ldexp(static_cast<long double>(twice) / 2, exponent);
    }
    long double standardDeviation() const
    {
        Integer squares = 0;
        for (const Integer deviation : scaledDeviations())
            squares += deviation * deviation;
        const auto n = static_cast<long double>(size());
        // The summed squares are n² times the sum of squared deviations; dividing by n³ leaves
        // that sum over n, the population variance.
        return std::ldexp(std::sqrt(static_cast<long double>(squares) / (n * n * n)), exponent);
    }
    static long double correlation(const ScaledColumn& x, const ScaledColumn& y)
    {
        const std::vector<Integer> deviationsX = x.scaledDeviations();
        const std::vector<Integer> deviationsY = y.scaledDeviations();
        Integer products = 0;
        Integer squaresX = 0;
        Integer squaresY = 0;
        for (std::size_t row = 0; row < x.size(); ++row) {
            products += deviationsX[row] * deviationsY[row];
            squaresX += deviationsX[row] * deviationsX[row];
            squaresY += deviationsY[row] * deviationsY[row];
        }
        // The factors of n in the scaled deviations cancel in this ratio, so they give the
        // correlation directly.
        return static_cast<long double>(products)
            / std::sqrt(static_cast<long double>(squaresX) * static_cast<long double>(squaresY));
    }
    // right mean - left mean, both columns sharing one exponent.
    static long double meanDifference(const ScaledColumn& left, const ScaledColumn& right)
    {
        const auto leftCount = static_cast<Integer>(left.size());
        const auto rightCount = static_cast<Integer>(right.size());
        // Right mean minus left mean equals (Sr·nl − Sl·nr)/(nl·nr), which keeps the numerator an
        // exact integer.
        const Integer numerator = right.sum() * leftCount - left.sum() * rightCount;
        return std::ldexp(static_cast<long double>(numerator) / static_cast<long double>(leftCount * rightCount),
                          left.exponent);
    }
};

// Passes when the relative error is at most 1e-12; an exact zero has no relative error, so it must
// match exactly.
void expectWithinOneTrillionth(std::optional<double> actual, long double exact, const std::string& figure)
{
    ASSERT_TRUE(actual) << figure;
    if (exact == 0) {
        EXPECT_EQ(*actual, 0) << figure;
        return;
    }
    // The difference is taken in long double, so the comparison itself adds almost no rounding.
    EXPECT_LE(std::fabs((*actual - exact) / exact), 1e-12L)
        << figure << ": " << *actual << " where the exact value is " << static_cast<double>(exact);
}

struct PrecisionCase {
    const char* name;
    ScaledColumn x;
    ScaledColumn y; // follows x closely, for the correlation
};

// Columns whose naive sums lose what the figures are made of: a large common offset, a spread in
// the last bits of the values, magnitudes whose sums and squares leave the double range, and a
// constant. Each is checked against its exact figures: the profile's statistics and correlation,
// and the comparison's change of the mean.
TEST(LocalDatasetAnalyzer, StatisticsMatchTheExactFiguresOfColumnsThatDefeatNaiveSums)
{
    // A fixed seed makes the noise, values 0 to 7, the same on every run.
    std::mt19937_64 random{106};
    std::vector<std::int64_t> noise(1'000);
    for (std::int64_t& value : noise)
        value = static_cast<std::int64_t>(random() % 8);
    // Each mantissa function receives the row and that row's noise value.
    const auto column = [&](std::size_t rows, int exponent, auto mantissa) {
        ScaledColumn result{{}, exponent};
        for (std::size_t row = 0; row < rows; ++row)
            result.mantissas.push_back(mantissa(row, noise[row]));
        return result;
    };
    constexpr std::int64_t kTwo52 = std::int64_t{1} << 52;
    constexpr std::int64_t kTwo37 = std::int64_t{1} << 37;
    const auto sign = [](std::size_t row) { return row % 2 == 0 ? std::int64_t{1} : std::int64_t{-1}; };
    // 2k + row%3 tracks k closely without being an exact multiple of it, so the correlation is
    // high but not exactly 1.
    const auto follower = [](std::size_t row, std::int64_t k) { return 2 * k + static_cast<std::int64_t>(row % 3); };

    // Scales: 8×10^18 × 2^-3 = 10^15 and 2^52 × 2^-52 = 1. In the huge cases 2^52 × 2^971 =
    // 2^1023, and the noise steps by 2^37 × 2^971.
    const PrecisionCase cases[] = {
        // 10^15 plus eighths from 0 to 7/8: the doubles there are eighths apart.
        {"large offset", column(1'000, -3, [](std::size_t, std::int64_t k) { return 8'000'000'000'000'000 + k; }),
         column(1'000, -3, [&](std::size_t row, std::int64_t k) { return 8'000'000'000'000'000 + follower(row, k); })},
        {"tiny spread", column(1'000, -52, [&](std::size_t, std::int64_t k) { return kTwo52 + k; }),
         column(1'000, -52, [&](std::size_t row, std::int64_t k) { return kTwo52 + follower(row, k); })},
        // Near 2^1023: two values already sum beyond the largest double.
        {"huge magnitudes", column(1'000, 971, [&](std::size_t, std::int64_t k) { return kTwo52 + k * kTwo37; }),
         column(1'000, 971, [&](std::size_t row, std::int64_t k) { return kTwo52 + follower(row, k) * kTwo37; })},
        {"huge magnitudes of both signs",
         column(64, 971, [&](std::size_t row, std::int64_t k) { return sign(row) * (kTwo52 + k * kTwo37); }),
         column(64, 971,
                [&](std::size_t row, std::int64_t k) { return sign(row) * (kTwo52 + follower(row, k) * kTwo37); })},
        {"constant column", column(1'000, -3, [](std::size_t, std::int64_t) { return 8'000'000'000'000'003; }),
         column(1'000, -3, [](std::size_t, std::int64_t k) { return 8'000'000'000'000'000 + k; })},
    };
    for (const PrecisionCase& c : cases) {
        nlohmann::json rows = nlohmann::json::array();
        nlohmann::json left = nlohmann::json::array();
        nlohmann::json right = nlohmann::json::array();
        // The right side leaves out the last y, so the comparison has unequal row counts and the
        // weighting in the mean difference is exercised.
        for (std::size_t row = 0; row < c.x.size(); ++row) {
            rows.push_back({{"x", c.x.value(row)}, {"y", c.y.value(row)}});
            left.push_back({{"v", c.x.value(row)}});
            if (row + 1 < c.x.size())
                right.push_back({{"v", c.y.value(row)}});
        }

        const TalvikContract profile = profileOf(rows.dump());
        // Checks the three statistics of both columns against their exact figures.
        for (const auto& [name, exact] : {std::pair{"x", &c.x}, std::pair{"y", &c.y}}) {
            const TalvikColumnProfile column = columnNamed(profile, name);
            const std::string figure = std::string(c.name) + ", " + name + " ";
            expectWithinOneTrillionth(column.stats.at("mean").numberValue(), exact->mean(), figure + "mean");
            expectWithinOneTrillionth(column.stats.at("median").numberValue(), exact->median(), figure + "median");
            expectWithinOneTrillionth(column.stats.at("standardDeviation").numberValue(), exact->standardDeviation(),
                                      figure + "standard deviation");
        }
        const TalvikCorrelations& correlations = *profile.correlations();
        ASSERT_EQ(correlations.labels, (std::vector<std::string>{"x", "y"})) << c.name;
        // A constant x has no correlation, so the coefficient is expected to be null.
        if (c.x.standardDeviation() == 0)
            EXPECT_EQ(correlations.values[0][1], std::nullopt) << c.name;
        else
            expectWithinOneTrillionth(correlations.values[0][1], ScaledColumn::correlation(c.x, c.y),
                                      std::string(c.name) + ", correlation");

        // Both inputs share the single numeric column "v", so the comparison has exactly one
        // column, with a mean delta.
        const auto comparison = compareOf(left.dump(), right.dump()).comparisonColumns();
        ASSERT_EQ(comparison.size(), 1u) << c.name;
        expectWithinOneTrillionth(comparison[0].delta.at("mean").numberValue(),
                                  ScaledColumn::meanDifference(c.x, c.y.withoutLastRow()),
                                  std::string(c.name) + ", change of the mean");
    }
}

struct KindCase {
    std::size_t values;
    std::size_t distinct;
    TalvikColumnKind expected;
};

TEST(LocalDatasetAnalyzer, ClassifiesStringColumnsByTheirDistinctValues)
{
    // With 39 to 41 values, 20 distinct values stay categorical and 21 become text; 30 values with
    // 25 distinct is text; a column with no values is categorical.
    const KindCase cases[] = {
        {39, 21, TalvikColumnKind::text},      {39, 20, TalvikColumnKind::categorical},
        {40, 21, TalvikColumnKind::text},      {40, 20, TalvikColumnKind::categorical},
        {41, 21, TalvikColumnKind::text},      {41, 20, TalvikColumnKind::categorical},
        {30, 25, TalvikColumnKind::text},      {30, 20, TalvikColumnKind::categorical},
        {0, 0, TalvikColumnKind::categorical},
    };
    for (const KindCase& c : cases) {
        std::vector<std::optional<std::string>> values;
        for (std::size_t index = 0; index < c.values; ++index)
            values.push_back("v" + std::to_string(index % c.distinct));
        values.push_back(std::nullopt); // keeps the column present when it has no value
        const TalvikContract contract = profileOf(stringColumn(values));
        EXPECT_EQ(columnNamed(contract, "v").kind, c.expected) << c.values << " values, " << c.distinct << " distinct";
        // The descriptor's schema records the same kind as the column profile.
        EXPECT_EQ(contract.descriptor()->schema.at("v"), c.expected);
    }
}

TEST(LocalDatasetAnalyzer, CountsCanonicallyEquivalentTextsAsOneValue)
{
    // "é" precomposed and as "e" with a combining accent: one value of length 1, written as first met.
    const TalvikColumnProfile profile = columnNamed(profileOf(stringColumn({"e\u0301", "\u00e9", "\u00e9", "x"})), "v");
    // é precomposed and decomposed count as one value, so there are two distinct values, each one
    // grapheme long: average length 4/4 = 1.
    EXPECT_EQ(profile.uniqueCount, 2);
    EXPECT_EQ(profile.stats.at("averageLength"), JSONValue::number(1));
    const auto& top = *profile.details.at("topValues").arrayValue();
    ASSERT_EQ(top.size(), 2u);
    // The value is written in the spelling met first, the decomposed one, and counts all three
    // occurrences.
    EXPECT_EQ(*top[0].objectValue()->at("value").stringValue(), "e\u0301");
    EXPECT_EQ(top[0].objectValue()->at("count"), JSONValue::number(3));
}

// Tens of thousands of different texts, among them two values spelt two ways whose spellings are
// first met far apart: each value is still counted once, under the spelling met first.
TEST(LocalDatasetAnalyzer, CountsEquivalentSpellingsAsOneValueAmongManyTexts)
{
    // The "w" texts are plain ASCII, so their byte size equals their grapheme count.
    constexpr std::size_t kTexts = 30'000;
    std::vector<std::optional<std::string>> values;
    std::size_t graphemes = 0;
    for (std::size_t index = 0; index < kTexts; ++index) {
        values.push_back("w" + std::to_string(index));
        graphemes += values.back()->size();
    }
    // Puts count copies of text at position at and adds count × length graphemes.
    const auto insert = [&](std::size_t at, std::size_t count, const std::string& text, std::size_t length) {
        values.insert(values.begin() + static_cast<std::ptrdiff_t>(at), count, text);
        graphemes += count * length;
    };
    // Inserted from the end backwards, so that each lands where it says.
    insert(29'000, 3, "\u00c5", 1);
    insert(20'000, 25, "cafe\u0301", 4);
    insert(15'000, 22, "A\u030a", 1);
    // café: 5 precomposed at the front plus 25 decomposed gives 30, written precomposed. Å: 22
    // decomposed plus 3 precomposed gives 25, written decomposed.
    insert(0, 5, "caf\u00e9", 4);
    values.push_back(std::nullopt);

    const TalvikColumnProfile profile = columnNamed(profileOf(stringColumn(values)), "v");
    // Each of the two values with two spellings adds one distinct value to the 30,000 texts.
    EXPECT_EQ(profile.uniqueCount, static_cast<std::int64_t>(kTexts + 2));
    EXPECT_EQ(profile.stats.at("averageLength"),
              JSONValue::number(static_cast<double>(graphemes) / static_cast<double>(values.size() - 1)));
    const auto& top = *profile.details.at("topValues").arrayValue();
    ASSERT_EQ(top.size(), 20u);
    EXPECT_EQ(*top[0].objectValue()->at("value").stringValue(), "caf\u00e9");
    EXPECT_EQ(top[0].objectValue()->at("count"), JSONValue::number(30));
    EXPECT_EQ(*top[1].objectValue()->at("value").stringValue(), "A\u030a");
    EXPECT_EQ(top[1].objectValue()->at("count"), JSONValue::number(25));
    // After the two large counts come texts seen once, in byte order: w0, w1, w10.
    EXPECT_EQ(*top[2].objectValue()->at("value").stringValue(), "w0");
    EXPECT_EQ(*top[3].objectValue()->at("value").stringValue(), "w1");
    EXPECT_EQ(*top[4].objectValue()->at("value").stringValue(), "w10");
}

TEST(LocalDatasetAnalyzer, OrdersTopValuesByCountThenTextAndKeepsTwenty)
{
    std::vector<std::optional<std::string>> values;
    // Gives b three times, c five times and a three times: c comes first, and the tie puts a
    // before b.
    for (const auto& [text, count] : {std::pair{"b", 3}, std::pair{"c", 5}, std::pair{"a", 3}})
        values.insert(values.end(), static_cast<std::size_t>(count), std::string(text));
    const auto top = columnNamed(profileOf(stringColumn(values)), "v").details.at("topValues");
    EXPECT_EQ(top.toJSON().dump(), R"([{"count":5,"value":"c"},{"count":3,"value":"a"},{"count":3,"value":"b"}])");

    std::vector<std::optional<std::string>> many;
    for (int index = 0; index < 30; ++index)
        many.push_back("t" + std::to_string(index));
    // 30 distinct texts, but the list is cut to 20.
    EXPECT_EQ(columnNamed(profileOf(stringColumn(many)), "v").details.at("topValues").arrayValue()->size(), 20u);
}

TEST(LocalDatasetAnalyzer, GivesATemporalRangeOnlyWhenEveryValueIsADateTime)
{
    // The +02:00 offset is converted to UTC (23:00 becomes 21:00Z), and the null does not prevent
    // the range.
    const TalvikColumnProfile profile =
        columnNamed(profileOf(stringColumn({"2024-01-05T10:00:00Z", std::nullopt, "2023-12-31T23:00:00+02:00"})), "v");
    EXPECT_EQ(profile.details.at("temporalRange").toJSON().dump(),
              R"({"first":"2023-12-31T21:00:00Z","last":"2024-01-05T10:00:00Z"})");
    // A date without a time among the values removes the range, and so does a column of nulls
    // only.
    const TalvikColumnProfile mixed = columnNamed(profileOf(stringColumn({"2024-01-05T10:00:00Z", "2024-01-05"})), "v");
    EXPECT_FALSE(mixed.details.contains("temporalRange"));
    EXPECT_FALSE(columnNamed(profileOf(stringColumn({std::nullopt})), "v").details.contains("temporalRange"));
}

TEST(LocalDatasetAnalyzer, CountsDistinctValuesOfEveryKind)
{
    // In a double column the import turns 1 into 1.0, which equals the other 1.0.
    EXPECT_EQ(columnNamed(profileOf(R"([{"v":1},{"v":1.0},{"v":1.5}])"), "v").uniqueCount, 2);
    // Nulls are not counted as a value: true twice gives 1.
    EXPECT_EQ(columnNamed(profileOf(R"([{"v":true},{"v":true},{"v":null}])"), "v").uniqueCount, 1);
}

TEST(LocalDatasetAnalyzer, CorrelatesPairsOfNumbersOnly)
{
    // pairCounts gives each column's non-null count on the diagonal (a 3, b 2) and the count of
    // rows where both are present off it (2).
    const TalvikContract pairs = profileOf(R"([{"a":1,"b":2},{"a":2,"b":4},{"a":3,"b":null}])");
    const TalvikCorrelations& correlations = *pairs.correlations();
    EXPECT_EQ(correlations.labels, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(correlations.pairCounts, (std::vector<std::vector<std::int64_t>>{{3, 2}, {2, 2}}));
    ASSERT_TRUE(correlations.values[0][1]);
    EXPECT_NEAR(*correlations.values[0][1], 1.0, 1e-12);
    EXPECT_EQ(correlations.values[0][1], correlations.values[1][0]);

    // c is constant, so each coefficient involving c, even c with itself, is null, while
    // pairCounts still counts its 3 rows.
    const TalvikContract constant = profileOf(R"([{"c":7,"d":1.5},{"c":7,"d":2.5},{"c":7,"d":4.5}])");
    const TalvikCorrelations& withConstant = *constant.correlations();
    EXPECT_EQ(columnNamed(constant, "c").stats.at("standardDeviation"), JSONValue::number(0));
    EXPECT_EQ(withConstant.values[0][0], std::nullopt);
    EXPECT_EQ(withConstant.values[0][1], std::nullopt);
    EXPECT_EQ(withConstant.values[1][0], std::nullopt);
    EXPECT_TRUE(withConstant.values[1][1]);
    EXPECT_EQ(withConstant.pairCounts[0][1], 3);

    // Products of deviations beyond the double range still give the coefficient of the small values.
    const TalvikContract large = profileOf(R"([{"a":1e200,"b":1e200},{"a":2e200,"b":3e200},{"a":3e200,"b":2e200}])");
    // With a and b scaled from 1,2,3 and 1,3,2, the deviations -1,0,1 and -1,1,0 give 1/sqrt(2·2)
    // = 0.5.
    ASSERT_TRUE(large.correlations()->values[0][1]);
    EXPECT_NEAR(*large.correlations()->values[0][1], 0.5, 1e-12);

    const TalvikContract onlyNulls = profileOf(R"([{"n":null,"s":"x"},{"n":null,"s":"y"}])");
    // A column of nulls only is a string column on import; it has no numbers to correlate.
    EXPECT_TRUE(onlyNulls.correlations()->labels.empty());
}

TEST(LocalDatasetAnalyzer, ProfilesAnEmptyRecordList)
{
    std::vector<double> progress;
    const TalvikContract contract = profileOf("[]", &progress);
    EXPECT_TRUE(contract.columns().empty());
    EXPECT_EQ(contract.descriptor()->rowCount, 0);
    EXPECT_EQ(contract.correlations(), (TalvikCorrelations{}));
    EXPECT_EQ(progress, (std::vector<double>{0, 0.15, 1.0}));
}

// Rows of `columns` integer columns named c00, c01, ... (so that their names sort in column order).
std::string integerColumns(std::size_t columns, std::size_t rows)
{
    // Values are row × (column+1) mod 97, so the columns differ from one another and stay below
    // 97.
    nlohmann::json records = nlohmann::json::array();
    for (std::size_t row = 0; row < rows; ++row) {
        nlohmann::json record = nlohmann::json::object();
        for (std::size_t column = 0; column < columns; ++column)
            record[(column < 10 ? "c0" : "c") + std::to_string(column)] = row * (column + 1) % 97;
        records.push_back(std::move(record));
    }
    return records.dump();
}

TEST(LocalDatasetAnalyzer, ReportsProgressPerColumn)
{
    std::vector<double> progress;
    // Three columns give three steps: 0.15 + 0.65 × k/3 for k = 1, 2, 3.
    profileOf(R"([{"a":1,"b":2,"c":3}])", &progress);
    EXPECT_EQ(progress,
              (std::vector<double>{0, 0.15, 0.15 + 0.65 * 1 / 3, 0.15 + 0.65 * 2 / 3, 0.15 + 0.65 * 3 / 3, 1.0}));

    // Columns profiled in parallel still report one rising step each, in column order.
    constexpr std::size_t kColumns = 20;
    std::vector<double> expected{0, 0.15};
    for (std::size_t column = 0; column < kColumns; ++column)
        expected.push_back(0.15 + 0.65 * static_cast<double>(column + 1) / kColumns);
    expected.push_back(1.0);
    // Twenty repetitions give the threads many chances to finish out of order; the order reported
    // must not change.
    for (int round = 0; round < 20; ++round) {
        progress.clear();
        profileOf(integerColumns(kColumns, 600), &progress);
        ASSERT_EQ(progress, expected) << "round " << round;
    }
}

TEST(LocalDatasetAnalyzer, ReportsNoColumnProgressOnceCancelled)
{
    // Cancelled at the first column's step: columns still being profiled report nothing after it.
    const double firstColumn = 0.15 + 0.65 / 20;
    // The stop is requested inside the handler at the first column's step, and later columns check
    // the token before reporting.
    for (int round = 0; round < 20; ++round) {
        std::stop_source stop;
        std::vector<double> progress;
        EXPECT_THROW(LocalDatasetAnalyzer::profile(
                         integerColumns(20, 600), "d",
                         [&](double value) {
                             progress.push_back(value);
                             // Exact comparison works because the analyzer computes this step with
                             // the same formula.
                             if (value == firstColumn)
                                 stop.request_stop();
                         },
                         stop.get_token()),
                     CancellationError);
        EXPECT_EQ(progress, (std::vector<double>{0, 0.15, firstColumn})) << "round " << round;
    }
}

TEST(LocalDatasetAnalyzer, CutsTheSourceToFiveHundredTwelveCharacters)
{
    std::string source;
    // é takes two bytes in UTF-8, so 512 characters are the first 1,024 bytes.
    for (int index = 0; index < 600; ++index)
        source += "\u00e9";
    const TalvikContract contract = LocalDatasetAnalyzer::profile("[]", source, [](double) {}, {});
    EXPECT_EQ(contract.descriptor()->source, source.substr(0, 512 * 2));
}

TEST(LocalDatasetAnalyzer, TheSameRowsInAnotherOrderGiveTheSameColumnProfiles)
{
    // One generator builds the rows and shuffles them, so both runs are reproducible.
    std::mt19937 random(7);
    nlohmann::json rows = nlohmann::json::array();
    for (int index = 0; index < 600; ++index)
        rows.push_back({{"n", static_cast<int>(random() % 50)},
                        {"d", (random() % 1000) / 8.0},
                        {"s", "k" + std::to_string(random() % 30)},
                        {"b", random() % 2 == 0}});
    const TalvikContract original = profileOf(rows.dump());
    std::shuffle(rows.begin(), rows.end(), random);
    const TalvikContract shuffled = profileOf(rows.dump());
    // Column profiles and the descriptor must not depend on the order of the rows.
    EXPECT_EQ(shuffled.columns(), original.columns());
    EXPECT_EQ(shuffled.descriptor(), original.descriptor());
}

TEST(LocalDatasetAnalyzer, RefusesInputsBeyondItsLimitAndInputsThatAreNoDataset)
{
    std::string exactly = R"([{"a":1}])";
    // Spaces after "[" pad the input to exactly the byte limit while the JSON still reads the
    // same.
    exactly.insert(1, static_cast<std::size_t>(LocalDatasetAnalyzer::maximumInputBytes) - exactly.size(), ' ');
    ASSERT_EQ(exactly.size(), 25'000'000u);
    EXPECT_EQ(profileOf(exactly).descriptor()->rowCount, 1);
    std::vector<double> progress;
    // Progress 0 is reported before the size check in parseRecords, so it is the only value
    // recorded.
    EXPECT_EQ(analysisError([&] { profileOf(exactly + " ", &progress); }), ErrorKind::inputTooLarge);
    EXPECT_EQ(progress, std::vector<double>{0});

    // In turn: an object instead of an array, a nested value, a row that is not an object, an
    // empty key, a misspelt literal and a number beyond the double range.
    for (const char* input : {"{}", R"([{"a":{"b":1}}])", "[1]", R"([{"":1}])", "[{\"a\":tru}]", "[{\"a\":1e400}]"})
        EXPECT_EQ(analysisError([&] { profileOf(input); }), ErrorKind::malformedInput) << input;
}

TEST(LocalDatasetAnalyzer, StopsWhenCancelled)
{
    // Stopped before the call, so it throws before reporting 0.
    std::stop_source stop;
    stop.request_stop();
    std::vector<double> progress;
    EXPECT_THROW(LocalDatasetAnalyzer::profile(
                     "[]", "d", [&](double v) { progress.push_back(v); }, stop.get_token()),
                 CancellationError);
    EXPECT_TRUE(progress.empty());

    std::stop_source later;
    EXPECT_THROW(LocalDatasetAnalyzer::profile(R"([{"a":1,"b":2}])", "d",
                                               [&](double v) {
                                                   progress.push_back(v);
                                                   // Stopping at 0.15 makes the dataset overload throw
                                                   // before any column step is reported.
                                                   if (v == 0.15)
                                                       later.request_stop();
                                               },
                                               later.get_token()),
                 CancellationError);
    EXPECT_EQ(progress, (std::vector<double>{0, 0.15}));
}

TEST(LocalDatasetAnalyzer, ComparesColumnsInNameOrderWithDriftAlerts)
{
    // The columns come out as x, y, z; y and z are each present on one side only.
    const TalvikContract contract = compareOf(R"([{"y":1,"x":2}])", R"([{"z":3,"x":4}])");
    const auto columns = contract.comparisonColumns();
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].name, "x");
    EXPECT_TRUE(columns[0].compatible);
    EXPECT_EQ(columns[0].delta.at("mean"), JSONValue::number(2));
    EXPECT_EQ(columns[1].name, "y");
    EXPECT_EQ(columns[1].sideKinds, (TalvikSideKinds{TalvikColumnKind::numeric, std::nullopt}));
    EXPECT_TRUE(columns[1].profiles.a && !columns[1].profiles.b);
    EXPECT_EQ(columns[2].name, "z");
    EXPECT_EQ(columns[2].sideKinds, (TalvikSideKinds{std::nullopt, TalvikColumnKind::numeric}));
    ASSERT_EQ(contract.alerts().size(), 2u);
    EXPECT_EQ(contract.alerts()[0], (TalvikAlert{"warn", "schema.drift", "Column y changed type or presence."}));
    EXPECT_EQ(contract.alerts()[1].message, "Column z changed type or presence.");
}

struct ComparisonCase {
    const char* name;
    const char* left;
    const char* right;
    bool compatible;
    const char* delta;
    const char* notes;
};

TEST(LocalDatasetAnalyzer, DecidesCompatibilityAndMeanDeltaPerColumn)
{
    // A right column of nulls only is imported as a string column, so it differs from the numeric
    // left. Integer and double are both numeric: 1.5 − 1 = 0.5. Booleans are compatible but get no
    // mean.
    const ComparisonCase cases[] = {
        {"identical", R"([{"v":1},{"v":2}])", R"([{"v":1},{"v":2}])", true, R"({"mean":0})", "[]"},
        {"numeric and text", R"([{"v":1}])", R"([{"v":"one"}])", false, "{}", R"(["schema drift"])"},
        // A column of nulls only is imported as a string column.
        {"nulls on the right", R"([{"v":1}])", R"([{"v":null,"w":1}])", false, "{}", R"(["schema drift"])"},
        {"integer and double", R"([{"v":1}])", R"([{"v":1.5},{"v":null}])", true, R"({"mean":0.5})", "[]"},
        {"booleans", R"([{"v":true}])", R"([{"v":false}])", true, "{}", "[]"},
    };
    for (const ComparisonCase& c : cases) {
        const auto columns = compareOf(c.left, c.right).comparisonColumns();
        ASSERT_FALSE(columns.empty()) << c.name;
        const TalvikComparisonColumn& column = columns.front();
        EXPECT_EQ(column.compatible, c.compatible) << c.name;
        EXPECT_EQ(JSONValue::object(column.delta).toJSON().dump(), c.delta) << c.name;
        EXPECT_EQ(nlohmann::json(column.notes).dump(), c.notes) << c.name;
    }
}

TEST(LocalDatasetAnalyzer, ComparesDatasetsWithoutColumns)
{
    std::vector<double> progress;
    // Neither side has columns; the right has one empty record, so its row count is 1. Progress
    // includes 0.35 and 0.75 with no steps in between.
    const TalvikContract contract = compareOf("[]", "[{}]", &progress);
    EXPECT_TRUE(contract.columns().empty());
    EXPECT_TRUE(contract.alerts().empty());
    EXPECT_EQ(contract.sides()->b.rowCount, 1);
    EXPECT_EQ(progress, (std::vector<double>{0, 0.35, 0.75, 1.0}));
}

TEST(LocalDatasetAnalyzer, ComparisonLimitsAndLabels)
{
    // 12,500,000 bytes is exactly each side's limit, so one byte more on either side is refused
    // before any progress.
    std::string half = "[]";
    half.append(12'500'000 - half.size(), ' ');
    EXPECT_NO_THROW(compareOf(half, half));
    std::vector<double> progress;
    EXPECT_EQ(analysisError([&] { compareOf("[]", half + " ", &progress); }), ErrorKind::inputTooLarge);
    EXPECT_EQ(analysisError([&] { compareOf(half + " ", "[]", &progress); }), ErrorKind::inputTooLarge);
    EXPECT_TRUE(progress.empty());
    // A row that is not an object on the left makes the whole comparison malformedInput.
    EXPECT_EQ(analysisError([&] { compareOf("[1]", "[]"); }), ErrorKind::malformedInput);

    // The left label of 600 ASCII characters is cut to 512.
    const std::string label(600, 'L');
    const TalvikContract contract = LocalDatasetAnalyzer::compare("[]", "[]", label, "R", [](double) {}, {});
    EXPECT_EQ(contract.sides()->a.label, std::string(512, 'L'));
    EXPECT_EQ(contract.sides()->b.source, "right.json");
}

TEST(LocalDatasetAnalyzer, AMeanDifferenceBeyondTheDoubleRangeIsRefused)
{
    // The means are -1.7e308 and 1.7e308, so their difference of 3.4e308 is beyond the largest
    // double and the comparison is refused as malformedInput.
    EXPECT_EQ(analysisError([] { compareOf(R"([{"v":-1.7e308}])", R"([{"v":1.7e308}])"); }), ErrorKind::malformedInput);
}

} // namespace
} // namespace quillbrae
