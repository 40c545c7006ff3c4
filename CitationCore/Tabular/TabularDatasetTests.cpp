/*
 * Tests how TabularDataset checks its invariants, selects rows, writes canonical and keyed-row
 * JSON, decodes JSON and observes cancellation. Small helpers turn a construction or a decode into
 * an optional error or a variant outcome, so a table of cases can be compared in one loop. Errors
 * are compared whole, so the kind, column name, row and widths must all match. The byte tests pin
 * the canonical output and its hash, and compare the block-written bytes with encodeCanonicalJSON
 * of toJSON, for tricky and for large tables.
 */
#include "Tabular/TabularDataset.h"

#include "Platform/Cancellation.h"
#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/SHA256Hasher.h"
#include "Tabular/TabularDatasetError.h"

#include "TabularValueShorthands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <variant>

namespace quillbrae {
namespace {

using ::testing::PrintToString;

// Spells out every field of the error, so a failed case shows which of them differ; no error reads
// as "accepted".
std::string describe(const std::optional<TabularDatasetError>& error)
{
    if (!error)
        return "accepted";
    return std::string{error->what()} + " column " + PrintToString(error->column()) + " row "
        + std::to_string(error->row()) + " expected " + std::to_string(error->expected()) + " actual "
        + std::to_string(error->actual());
}

using testing::boolean;
using testing::integer;
using testing::null;
using testing::real;
using testing::text;

// A default stop token never asks to stop. Only TabularDatasetError is caught, so any other
// exception escapes and fails the test.
std::optional<TabularDatasetError> checkError(std::vector<TabularColumn> columns, std::vector<TabularRow> rows)
{
    try {
        // The temporary is discarded at once; only whether its construction throws matters.
        TabularDataset{std::move(columns), std::move(rows), {}};
        return std::nullopt;
    } catch (const TabularDatasetError& error) {
        return error;
    }
}

struct CheckCase {
    std::string_view name;
    std::vector<TabularColumn> columns;
    std::vector<TabularRow> rows;
    std::optional<TabularDatasetError> expected;
};

// Gives `count` valid two-integer rows and then `last`, which therefore sits at 1-based row
// count+1: 299 valid rows put the offence in row 300.
std::vector<TabularRow> validRowsThenOne(std::size_t count, TabularRow last)
{
    std::vector<TabularRow> rows(count, TabularRow{integer(1), integer(2)});
    rows.push_back(std::move(last));
    return rows;
}

TEST(TabularDataset, ChecksItsInvariantsInOrder)
{
    using S = TabularType;
    // Names are compared by canonical equivalence but are not trimmed, so " a " differs from "a".
    // A name of only whitespace, including no-break spaces, counts as empty, and a duplicate is
    // reported under the later column's spelling. Name offences are reported in column order,
    // whichever kind comes first. Rows are checked after the columns, and within a row the width
    // comes before any cell: a one-cell row in two integer columns gives rowWidth(1, 2, 1), not
    // incompatibleValue.
    const std::vector<CheckCase> cases = {
        {"names differing by spaces", {{"a", S::string}, {" a ", S::string}}, {}, std::nullopt},
        {"repeated name", {{"a", S::string}, {"a", S::integer}}, {}, TabularDatasetError::duplicateColumn("a")},
        {"canonically equivalent names",
         {{"\u00e9", S::string}, {"e\u0301", S::string}},
         {},
         TabularDatasetError::duplicateColumn("e\u0301")},
        {"blank name", {{"  ", S::string}}, {}, TabularDatasetError::emptyColumnName()},
        {"line-break name", {{"\n", S::string}}, {}, TabularDatasetError::emptyColumnName()},
        {"no-break space name", {{"\u00a0\u3000", S::string}}, {}, TabularDatasetError::emptyColumnName()},
        {"empty before duplicate",
         {{"", S::string}, {"x", S::string}, {"x", S::string}},
         {},
         TabularDatasetError::emptyColumnName()},
        {"duplicate before empty",
         {{"x", S::string}, {"x", S::string}, {"", S::string}},
         {},
         TabularDatasetError::duplicateColumn("x")},
        {"wide first row",
         {{"a", S::integer}, {"b", S::integer}},
         {{integer(1), integer(2), integer(3)}},
         TabularDatasetError::rowWidth(1, 2, 3)},
        {"wide 300th row",
         {{"a", S::integer}, {"b", S::integer}},
         validRowsThenOne(299, {integer(1), integer(2), integer(3)}),
         TabularDatasetError::rowWidth(300, 2, 3)},
        {"width before misfit",
         {{"a", S::integer}, {"b", S::integer}},
         {{text("x")}},
         TabularDatasetError::rowWidth(1, 2, 1)},
        {"integer in double column", {{"a", S::double_}}, {{integer(3)}}, std::nullopt},
        {"double in integer column", {{"a", S::integer}}, {{real(3)}}, TabularDatasetError::incompatibleValue(1, "a")},
        {"infinity",
         {{"a", S::double_}},
         {{real(std::numeric_limits<double>::infinity())}},
         TabularDatasetError::incompatibleValue(1, "a")},
        {"NaN", {{"a", S::double_}}, {{real(std::nan(""))}}, TabularDatasetError::incompatibleValue(1, "a")},
        {"string in boolean column",
         {{"a", S::boolean}},
         {{boolean(true)}, {text("true")}},
         TabularDatasetError::incompatibleValue(2, "a")},
        {"boolean in string column",
         {{"a", S::string}},
         {{boolean(true)}},
         TabularDatasetError::incompatibleValue(1, "a")},
        {"null everywhere",
         {{"a", S::string}, {"b", S::integer}, {"c", S::double_}, {"d", S::boolean}},
         {{null, null, null, null}},
         std::nullopt},
        {"no columns, no rows", {}, {}, std::nullopt},
        {"columns, no rows", {{"a", S::string}}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto error = checkError(c.columns, c.rows);
        // Compares the whole optional, so an unexpected acceptance fails as surely as a wrong
        // error.
        EXPECT_TRUE(error == c.expected) << c.name << ": " << describe(error) << " instead of " << describe(c.expected);
    }
}

TEST(TabularDataset, KeepsAnIntegerInADoubleColumnAsAnInteger)
{
    // Besides the stored kind, this pins TabularValue's equality: integers never equal doubles,
    // texts compare by canonical equivalence, and NaN equals nothing, not even itself.
    const TabularDataset dataset{{{"a", TabularType::double_}}, {{integer(3)}}, {}};
    EXPECT_EQ(dataset.rows()[0][0].kind(), TabularValue::Kind::integer);
    EXPECT_NE(integer(3), real(3.0));
    EXPECT_EQ(text("\u00e9"), text("e\u0301"));
    EXPECT_NE(real(std::nan("")), real(std::nan("")));
}

// Selecting rows copies their cells as they are, in the order asked, a row as often as asked.
TEST(TabularDataset, SelectsRowsByIndex)
{
    const std::vector<TabularColumn> columns{{"t", TabularType::string}, {"n", TabularType::double_}};
    // Column "n" is double but holds integer 1 in the first row, so the test can check that
    // selection keeps its kind.
    const TabularDataset table{columns, {{text("a"), integer(1)}, {null, real(2.5)}, {text("c\u00e9"), null}}, {}};
    const struct {
        const char* name;
        std::vector<std::size_t> rows;
        std::vector<TabularRow> expected;
    } cases[] = {
        {"reordered", {2, 0}, {{text("c\u00e9"), null}, {text("a"), integer(1)}}},
        {"repeated", {1, 1}, {{null, real(2.5)}, {null, real(2.5)}}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        const TabularDataset selected = table.selectingRows(c.rows);
        // The expected table goes through the checking constructor, so equality shows the selected
        // cells arrived unchanged and in order.
        EXPECT_EQ(selected, (TabularDataset{columns, c.expected, {}})) << c.name;
        EXPECT_EQ(selected.rowCount(), c.rows.size()) << c.name;
    }
    EXPECT_EQ(table.selectingRows({0}).value(0, 1).kind(), TabularValue::Kind::integer) << "an integer stays one";
    // Index 3 equals rowCount, one past the last row.
    EXPECT_THROW(table.selectingRows({3}), std::out_of_range);
}

// All four column types, a null in two of them and a "/" in a text, shared by the byte and
// round-trip tests.
TabularDataset exampleDataset()
{
    return TabularDataset{
        {{"title", TabularType::string},
         {"year", TabularType::integer},
         {"score", TabularType::double_},
         {"open", TabularType::boolean}},
        {{text("A/B"), integer(2020), real(0.5), boolean(true)}, {null, integer(-7), null, boolean(false)}},
        {}};
}

TEST(TabularDataset, WritesTheDocumentedCanonicalBytesAndHash)
{
    // Keys are sorted at every level ("columns" before "rows", "name" before "type" before
    // "value"), a null cell carries only its type, and "/" is left unescaped.
    const std::string expected =
        R"({"columns":[{"name":"title","type":"string"},{"name":"year","type":"integer"},{"name":"score","type":"double"},{"name":"open","type":"boolean"}],)"
        R"("rows":[[{"type":"string","value":"A/B"},{"type":"integer","value":2020},{"type":"double","value":0.5},{"type":"boolean","value":true}],)"
        R"([{"type":"null"},{"type":"integer","value":-7},{"type":"null"},{"type":"boolean","value":false}]]})";
    const TabularDataset dataset = exampleDataset();
    const std::string bytes = dataset.canonicalBytes({});
    EXPECT_EQ(bytes.size(), 379u);
    EXPECT_EQ(bytes, expected);
    // A second call gives the same bytes.
    EXPECT_EQ(dataset.canonicalBytes({}), bytes);
    // Any change to this table's canonical bytes changes this digest.
    EXPECT_EQ(dataset.canonicalHash({}), "31ed0b55d8a69756fc4536036e471a4b6508327734867907fd8e098506d4f25b");
    EXPECT_EQ(
        dataset.canonicalSchemaBytes({}),
        R"([{"name":"title","type":"string"},{"name":"year","type":"integer"},{"name":"score","type":"double"},{"name":"open","type":"boolean"}])");

    // Even the empty table writes both keys with empty arrays.
    const TabularDataset empty;
    EXPECT_EQ(empty.canonicalBytes({}), R"({"columns":[],"rows":[]})");
    EXPECT_EQ(empty.canonicalSchemaBytes({}), "[]");
    EXPECT_EQ(empty.talvikRowsJSON({}), "[]");
}

TEST(TabularDataset, CanonicalBytesEqualTheEncoderOutput)
{
    // Each cell is chosen to be easy to write wrongly: quotes, a line break, a tab, a backslash, a
    // control character and characters outside the BMP in names and texts, the int64 extremes,
    // negative zero, a very large double, 0.1 + 0.2 and an integer in a double column.
    const TabularDataset dataset{
        {{"name \"quoted\"\n", TabularType::string},
         {"n", TabularType::integer},
         {"\u00fcber/x", TabularType::double_}},
        {{text("tab\there \\ </script> \u2028 \x01"), integer(std::numeric_limits<std::int64_t>::min()), real(-0.0)},
         {text("\U0001F469\u200D\U0001F467"), integer(std::numeric_limits<std::int64_t>::max()), real(1e300)},
         {text(""), integer(0), integer(12)},
         {null, null, real(0.1 + 0.2)}},
        {}};
    // The block writer behind canonicalBytes and canonicalHash must agree byte for byte with
    // encoding the whole toJSON document.
    EXPECT_EQ(dataset.canonicalBytes({}), encodeCanonicalJSON(dataset.toJSON()));
    EXPECT_EQ(dataset.canonicalHash({}), SHA256Hasher::hash(encodeCanonicalJSON(dataset.toJSON())));
}

using DecodeOutcome = std::variant<TabularDataset, JSONReadError::Kind, TabularDatasetError>;

// Read errors become their kind and check errors stay whole, so each case is settled by one ==.
// Any other exception escapes and fails the test.
DecodeOutcome decoded(std::string_view text)
{
    try {
        const nlohmann::json document = parseJSON(text);
        return TabularDataset::fromJSON(JSONReader{document}, {});
    } catch (const JSONReadError& error) {
        return error.kind();
    } catch (const TabularDatasetError& error) {
        return error;
    }
}

// The expected table for a decode that succeeds: a single column "a" of `type` holding the one
// cell `value`.
DecodeOutcome oneCell(TabularType type, TabularValue value)
{
    return TabularDataset{{{"a", type}}, {{std::move(value)}}, {}};
}

TEST(TabularDataset, DecodesItsJSONWithTheSameChecks)
{
    using Kind = JSONReadError::Kind;
    // A one-column, one-cell document whose column type and raw cell JSON vary from case to case.
    const auto document = [](std::string_view type, std::string_view cell) {
        return std::string{R"({"columns":[{"name":"a","type":")"} + std::string{type} + R"("}],"rows":[[)"
            + std::string{cell} + "]]}";
    };
    // A cell is decoded before the table is checked. A missing value fails with keyNotFound, a
    // value of the wrong JSON type with typeMismatch, and 2^63 with invalidValue. Extra keys are
    // ignored, as is the value of a null cell. Type names are case-sensitive for both columns and
    // cells. A double cell holding 2 decodes as real(2), and "\/" decodes to "/". Missing "rows"
    // or a column's "type" fails with keyNotFound, and repeated names reach the dataset check.
    const std::vector<std::pair<std::string, DecodeOutcome>> cases = {
        {document("integer", R"({"type":"string","value":"x"})"), TabularDatasetError::incompatibleValue(1, "a")},
        {document("integer", R"({"type":"integer"})"), Kind::keyNotFound},
        {document("integer", R"({"type":"integer","value":"1"})"), Kind::typeMismatch},
        {document("integer", R"({"type":"integer","value":9223372036854775808})"), Kind::invalidValue},
        {document("integer", R"({"type":"integer","value":-9223372036854775808,"extra":1})"),
         oneCell(TabularType::integer, TabularValue::integer(std::numeric_limits<std::int64_t>::min()))},
        {document("integer", R"({"type":"null","value":5})"), oneCell(TabularType::integer, null)},
        {document("integer", R"({"type":"Integer","value":5})"), Kind::invalidValue},
        {document("Integer", R"({"type":"null"})"), Kind::invalidValue},
        {document("double", R"({"type":"double","value":2})"), oneCell(TabularType::double_, real(2))},
        {document("boolean", R"({"type":"boolean","value":1})"), Kind::typeMismatch},
        {document("string", R"({"type":"string","value":"A\/B"})"), oneCell(TabularType::string, text("A/B"))},
        {R"({"columns":[]})", Kind::keyNotFound},
        {R"({"columns":[{"name":"a"}],"rows":[]})", Kind::keyNotFound},
        {R"({"columns":[{"name":"x","type":"string"},{"name":"x","type":"string"}],"rows":[]})",
         TabularDatasetError::duplicateColumn("x")},
    };
    for (const auto& [json, expected] : cases) {
        const DecodeOutcome actual = decoded(json);
        // The variant index shows which outcome was produced instead.
        EXPECT_TRUE(actual == expected) << json << " gave variant " << actual.index();
    }
}

TEST(TabularDataset, ReadsBackWhatItWrites)
{
    const TabularDataset dataset = exampleDataset();
    // The table goes through real text, encoded and then parsed, before it is read back.
    const nlohmann::json document = parseJSON(encodeJSON(dataset.toJSON()));
    EXPECT_EQ(TabularDataset::fromJSON(JSONReader{document}, {}), dataset);
}

TEST(TabularDataset, WritesRowsJSONKeyedByColumnName)
{
    const TabularDataset dataset{{{"name", TabularType::string}, {"year", TabularType::integer}},
                                 {{text("A/B"), integer(1843)}, {null, integer(1900)}},
                                 {}};
    // Every key is written for every row, with a null as JSON null.
    EXPECT_EQ(dataset.talvikRowsJSON({}), R"([{"name":"A/B","year":1843},{"name":null,"year":1900}])");

    // nlohmann::json orders keys bytewise, so the expected rows put "B" before "a" before "b". The
    // integer 4 stays an integer in a double column.
    const TabularDataset unsorted{
        {{"b", TabularType::double_}, {"B", TabularType::boolean}, {"a", TabularType::string}},
        {{real(2.5), boolean(false), text("x")}, {integer(4), null, null}},
        {}};
    nlohmann::json expected = nlohmann::json::array();
    expected.push_back({{"b", 2.5}, {"B", false}, {"a", "x"}});
    expected.push_back({{"b", 4}, {"B", nullptr}, {"a", nullptr}});
    EXPECT_EQ(unsorted.talvikRowsJSON({}), expected.dump());

    // Columns with no rows still give an empty array.
    const TabularDataset noRows{{{"a", TabularType::string}}, {}, {}};
    EXPECT_EQ(noRows.talvikRowsJSON({}), "[]");
}

TEST(TabularDataset, ObservesCancellation)
{
    std::stop_source source;
    // The stop is requested before any call, so each call must throw CancellationError.
    source.request_stop();
    const std::stop_token cancelled = source.get_token();
    const TabularDataset dataset = exampleDataset();
    EXPECT_THROW(dataset.canonicalHash(cancelled), CancellationError);
    EXPECT_THROW(dataset.canonicalBytes(cancelled), CancellationError);
    EXPECT_THROW(dataset.talvikRowsJSON(cancelled), CancellationError);
    // A thousand rows give construction rows to check under the cancelled token.
    EXPECT_THROW(
        (TabularDataset{{{"a", TabularType::integer}}, std::vector<TabularRow>(1'000, {integer(1)}), cancelled}),
        CancellationError);
}

// A table read column by column is checked as one given row by row: the same first offence, found
// in row order whichever column holds it.
TEST(TabularDataset, ChecksCellsGivenByColumnAsRowsGivenByRow)
{
    using S = TabularType;
    // Moves each row's cells into per-column cells and builds the table through the column-wise
    // constructor, catching only TabularDatasetError. It reads row[column] for every column, so
    // each row here must be at least as wide as the columns.
    const auto byColumn = [](const std::vector<TabularColumn>& columns, const std::vector<TabularRow>& rows) {
        std::vector<TabularColumnCells> cells(columns.size());
        for (const TabularRow& row : rows)
            for (std::size_t column = 0; column < columns.size(); ++column)
                cells[column].append(row[column]);
        try {
            TabularDataset{columns, rows.size(), std::move(cells), {}};
            return std::optional<TabularDatasetError>{};
        } catch (const TabularDatasetError& error) {
            return std::optional<TabularDatasetError>{error};
        }
    };
    // The cases are chosen so that the per-column check must still report the first offence in row
    // order: a valid table, misfits in different columns and rows, non-finite doubles late in the
    // table, an integer and nulls that fit, and a duplicate name.
    const std::vector<std::pair<std::vector<TabularColumn>, std::vector<TabularRow>>> cases = {
        {{{"a", S::integer}, {"b", S::integer}}, validRowsThenOne(600, {integer(1), integer(2)})},
        // The later column's misfit comes first in row order.
        {{{"a", S::integer}, {"b", S::string}},
         {{integer(1), text("x")}, {integer(2), integer(3)}, {text("y"), text("z")}}},
        // In one row, the first column's.
        {{{"a", S::integer}, {"b", S::string}}, {{integer(1), text("x")}, {text("y"), integer(3)}}},
        {{{"a", S::double_}, {"b", S::boolean}}, validRowsThenOne(700, {real(INFINITY), integer(1)})},
        {{{"a", S::double_}, {"b", S::boolean}}, {{real(std::nan("")), null}}},
        {{{"a", S::double_}, {"b", S::boolean}}, {{integer(4), boolean(true)}, {null, null}}},
        {{{"x", S::string}, {"x", S::string}}, {{text("1"), text("2")}}},
    };
    for (const auto& [columns, rows] : cases) {
        const auto expected = checkError(columns, rows);
        // Compared as described text, so every field of the two errors must agree.
        EXPECT_EQ(describe(byColumn(columns, rows)), describe(expected)) << PrintToString(rows.size());
    }

    std::vector<TabularColumnCells> tooShort(1);
    tooShort[0].append(integer(1));
    // One cell cannot fill two rows.
    EXPECT_THROW((TabularDataset{{{"a", S::integer}}, 2, std::move(tooShort), {}}), std::invalid_argument);
    // Two columns given one cell vector, even with no rows, is a shape error, not a
    // TabularDatasetError.
    EXPECT_THROW((TabularDataset{{{"a", S::integer}, {"b", S::integer}}, 0, std::vector<TabularColumnCells>(1), {}}),
                 std::invalid_argument);
}

// A large table is written block by block on several threads; its bytes are still those of the
// whole table written in order. Texts of four to five kilobytes give blocks of a few hundred rows, so
// the table spans several rounds of blocks.
TEST(TabularDataset, WritesALargeTableAsAWhole)
{
    using S = TabularType;
    constexpr std::size_t kRows = 9'000;
    std::vector<TabularRow> rows;
    rows.reserve(kRows);
    for (std::size_t row = 0; row < kRows; ++row) {
        // For example, row 1234 gets 4234 copies of 'm' (1234 % 26 = 12), so texts run from 4000
        // to 4999 characters before the suffix.
        std::string note(4'000 + row % 1'000, static_cast<char>('a' + row % 26));
        // The suffix adds characters that need escaping, non-ASCII bytes and the row number, so no
        // two notes are equal.
        note += "\"\\/\n\x01\xC3\xA9" + std::to_string(row);
        // Ids run from -4500 to 4499. Every seventh note is null, every third score is an integer
        // in a double column, and booleans alternate.
        rows.push_back({integer(static_cast<std::int64_t>(row) - 4'500), row % 7 == 0 ? null : text(std::move(note)),
                        row % 3 == 0 ? integer(static_cast<std::int64_t>(row)) : real(static_cast<double>(row) + 0.25),
                        boolean(row % 2 == 0)});
    }
    const TabularDataset dataset{
        {{"id", S::integer}, {"note", S::string}, {"score", S::double_}, {"open", S::boolean}}, rows, {}};

    const std::string bytes = dataset.canonicalBytes({});
    // Bytes written in blocks must equal the encoding of the whole document.
    EXPECT_EQ(bytes, encodeCanonicalJSON(dataset.toJSON()));
    EXPECT_EQ(dataset.canonicalHash({}), SHA256Hasher::hash(bytes));

    // Built from the source rows with nlohmann's own types, then compared as parsed values, so
    // spacing and key order are not what is tested here.
    nlohmann::json expected = nlohmann::json::array();
    for (const TabularRow& row : rows) {
        nlohmann::json object = nlohmann::json::object();
        object["id"] = row[0].integerValue();
        object["note"] = row[1].isNull() ? nlohmann::json(nullptr) : nlohmann::json(row[1].stringValue());
        object["score"] = row[2].kind() == TabularValue::Kind::integer ? nlohmann::json(row[2].integerValue())
                                                                       : nlohmann::json(row[2].doubleValue());
        object["open"] = row[3].booleanValue();
        expected.push_back(std::move(object));
    }
    EXPECT_EQ(parseJSON(dataset.talvikRowsJSON({})), expected);
}

TEST(TabularColumn, FindsTheFirstColumnWithACanonicallyEquivalentName)
{
    const std::vector<TabularColumn> columns = {
        {"caf\u00e9", TabularType::string}, {" a", TabularType::integer}, {"a", TabularType::boolean}};
    // Canonical equivalence finds "café" under its decomposed spelling.
    EXPECT_EQ(columnIndex(columns, "cafe\u0301"), 0u);
    // No trimming: "a" matches only the column spelled exactly "a", not " a".
    EXPECT_EQ(columnIndex(columns, "a"), 2u);
    EXPECT_EQ(columnIndex(columns, " a"), 1u);
    // Case counts, and an empty list finds nothing.
    EXPECT_EQ(columnIndex(columns, "A"), std::nullopt);
    EXPECT_EQ(columnIndex({}, "a"), std::nullopt);
}

} // namespace
} // namespace quillbrae
