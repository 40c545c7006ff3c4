/*
 * Tests the comparison result model against the behaviour the workbench relies on: metric
 * summaries and value texts in fixed locales, the mapping of columns to differences, and the
 * reading of a real comparison contract. They also check that other contracts and non-contracts
 * are refused, and how stored rows become a detail table. Real contracts come from
 * LocalDatasetAnalyzer, so the tests follow its output, and each expected string is compared
 * exactly.
 */
#include "Research/DatasetComparisonResultModel.h"

#include "Research/DatasetComparisonError.h"

#include "Analysis/LocalDatasetAnalyzer.h"
#include "Analysis/TalvikContractError.h"
#include "Platform/JSONReadError.h"
#include "Platform/JSONReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillbrae {
namespace {

// A fixed locale, so the expected texts do not depend on the machine's system locale.
const QLocale kEnglish("en_US");

// A contract value written as JSON.
JSONValue value(std::string_view json)
{
    return JSONValue::fromJSONValue(parseJSON(json));
}

// The delta must be a JSON object, because objectValue() is dereferenced.
TalvikComparisonColumn columnWithDelta(std::string_view delta)
{
    TalvikComparisonColumn column;
    column.name = "x";
    column.delta = *value(delta).objectValue();
    return column;
}

TEST(DatasetComparisonResultModel, MetricSummariesAndValueTextsAsAnEnglishLocaleWritesThem)
{
    // The cases cover scalar key order ("B", "a", "b", with "Δ" after the ASCII keys), null as
    // "—", nested objects and an empty delta.
    const struct {
        std::string_view delta;
        QString summary;
    } summaries[] = {
        {R"({"count":3,"mean":2.5})", "count: 3, mean: 2.5"},
        {R"({"nullRate":null,"mean":-1.25,"Δ":true})", "mean: -1.25, nullRate: —, Δ: true"},
        {R"({"b":1,"B":2,"a":3})", "B: 2, a: 3, b: 1"},
        {R"({"mean":{"b":1,"a":"x"}})", "mean: a=x, b=1"},
        {R"({})", ""},
    };
    // The delta is streamed so that a failure names its case.
    for (const auto& c : summaries)
        EXPECT_EQ(DatasetComparisonResultModel::Difference{columnWithDelta(c.delta)}.metricSummary(kEnglish), c.summary)
            << c.delta;

    // The cases cover rounding to six decimals, values that round to zero, grouping, empty strings
    // and arrays, and nested containers that flatten into one list.
    const struct {
        std::string_view json;
        QString text;
    } texts[] = {
        {"true", "true"},
        {"false", "false"},
        {"3", "3"},
        {"2.5", "2.5"},
        {"-1.25", "-1.25"},
        {"1234.5", "1,234.5"},
        {"1000000", "1,000,000"},
        {"0.333333333", "0.333333"}, // at most six decimals
        {"0.0000001", "0"},
        {"-0.000001", "-0.000001"},
        {R"("x/y")", "x/y"},
        {R"("")", ""},
        {R"([1,"x",null,[true]])", "1, x, —, true"},
        {"[]", ""},
        {R"({"b":1,"a":"x"})", "a=x, b=1"},
        {R"({"Zeta":[1,2],"alpha":{"k":null}})", "Zeta=1, 2, alpha=k=—"},
        {"null", "—"},
    };
    for (const auto& c : texts)
        EXPECT_EQ(comparisonText(value(c.json), kEnglish), c.text) << c.json;

    // The locale's own decimal mark and grouping.
    EXPECT_EQ(comparisonText(value("1234.5"), QLocale("de_DE")), "1.234,5");
    // A whole number shows no decimal mark in this locale either.
    EXPECT_EQ(comparisonText(value("-2"), QLocale("de_DE")), "-2");
}

TEST(DatasetComparisonResultModel, DifferencesAreTheColumnsInOrderNamedByTheirColumn)
{
    // Only the first column has a metric, so the check is about order and identity, not content.
    TalvikComparisonColumn year = columnWithDelta(R"({"mean":1})");
    year.name = "year";
    TalvikComparisonColumn title = columnWithDelta("{}");
    title.name = "Title";
    const auto differences = DatasetComparisonResultModel::differences({year, title});
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_EQ(differences[0].id(), "year");
    EXPECT_EQ(differences[0].column, year);
    EXPECT_EQ(differences[1].id(), "Title");
    // No columns give no differences.
    EXPECT_TRUE(DatasetComparisonResultModel::differences({}).empty());
}

TEST(DatasetComparisonResultModel, ReadsTheSidesColumnsAndAlertsOfAComparison)
{
    // The second version differs from the first in the type of year and in its set of keys. The
    // progress handler ignores its calls.
    const TalvikContract contract = LocalDatasetAnalyzer::compare(
        R"([{"year":2019,"title":"a"},{"year":2021,"title":"b"}])",
        R"([{"year":2020,"title":"c"},{"year":"n/a","extra":1}])", "Survey 2023", "Survey 2024", [](double) {}, {});
    // Round-trips through canonical JSON, as a stored run result would.
    const DatasetComparisonResultModel model(contract.canonicalJSON());
    EXPECT_EQ(model.leftLabel, "Survey 2023");
    EXPECT_EQ(model.rightLabel, "Survey 2024");
    EXPECT_EQ(model.columns, contract.comparisonColumns());
    EXPECT_EQ(model.alerts, contract.alerts());
    EXPECT_FALSE(model.alerts.empty()) << "the schema drift of year and extra";
}

TEST(DatasetComparisonResultModel, AnythingButAValidComparisonIsRefused)
{
    // A valid contract of the profile kind, which the model must still refuse.
    const std::string profile =
        LocalDatasetAnalyzer::profile(R"([{"year":2019}])", "citations.json", [](double) {}, {}).canonicalJSON();
    // try/catch instead of EXPECT_THROW, so the kind and the what() text can be checked.
    try {
        DatasetComparisonResultModel model(profile);
        ADD_FAILURE() << "a profile was read as a comparison";
    } catch (const DatasetComparisonError& error) {
        EXPECT_EQ(error.kind(), DatasetComparisonError::Kind::invalidResult);
        EXPECT_STREQ(error.what(), "DatasetComparisonError.invalidResult");
    }
    // Neither is a contract at all, so the decoder throws before the kind is ever checked.
    EXPECT_THROW(DatasetComparisonResultModel("[]"), TalvikContractError);
    EXPECT_THROW(DatasetComparisonResultModel(""), TalvikContractError);
}

// Goes through the entity overload, so the records are read back from the entity.
std::optional<ComparisonDetailTable> detailRows(const QByteArray& records)
{
    const auto version = std::make_shared<DatasetVersionEntity>(nullptr, 1, "scope");
    version->setRecordsData(records);
    return comparisonDetailRows(*version);
}

TEST(DatasetComparisonResultModel, DetailRowsShowEveryKeyOfEveryRecord)
{
    // Cases cover the union of keys with "—" for missing ones, a stored "—" string, whole floats
    // shown without a fraction, compact JSON with object keys sorted, rows with no keys, and an
    // integer past double precision.
    const struct {
        const char* records;
        ComparisonDetailTable table;
    } cases[] = {
        {R"([{"a":1},{"b":"x"}])", {{"a", "b"}, {{"1", "—"}, {"—", "x"}}}},
        {"[]", {}},
        {R"([{"Zeta":1,"alpha":2}])", {{"Zeta", "alpha"}, {{"1", "2"}}}},
        {R"([{"n":2.5,"t":true,"z":null,"d":"—","s":"a/b"}])",
         {{"d", "n", "s", "t", "z"}, {{"—", "2.5", "a/b", "true", "—"}}}},
        {R"([{"whole":1000.0,"negative":-3.0,"tiny":1e-7}])",
         {{"negative", "tiny", "whole"}, {{"-3", "1e-07", "1000"}}}},
        {R"([{"list":[1,"a/b"],"map":{"b":1,"a":null}}])",
         {{"list", "map"}, {{R"([1,"a/b"])", R"({"a":null,"b":1})"}}}},
        {R"([{},{}])", {{}, {{}, {}}}},
        {R"([{"big":9007199254740993}])", {{"big"}, {{"9007199254740993"}}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detailRows(c.records), c.table) << c.records;
}

TEST(DatasetComparisonResultModel, DetailRowsRefuseRecordsThatAreNoListOfObjects)
{
    // An object, a list holding a non-object, a list of lists and a bare number each fail the
    // list-of-objects rule.
    for (const char* records : {R"({"a":1})", R"([{"a":1},2])", R"([[1]])", "3"}) {
        try {
            detailRows(records);
            ADD_FAILURE() << records << " gave rows";
        } catch (const DatasetComparisonError& error) {
            EXPECT_EQ(error.kind(), DatasetComparisonError::Kind::invalidResult) << records;
        }
    }
    // Broken or empty text fails in the JSON reader, before the shape rule is reached.
    EXPECT_THROW(detailRows("[{"), JSONReadError);
    EXPECT_THROW(detailRows(""), JSONReadError);
}

} // namespace
} // namespace quillbrae
