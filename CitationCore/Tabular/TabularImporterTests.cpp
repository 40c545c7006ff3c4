/*
 * Table-driven tests of TabularImporter's outcomes. Each input is read into an ImportOutcome: the
 * dataset, or the import or dataset error the read threw. That outcome is compared with one built
 * by the same factories, so kind, row, limits and column must all match. Further tests cover
 * caller limits, the cell budget for sparse JSON and CSV files dense enough to approach that
 * budget. They also cover large inputs whose types, faults and first-fault order must come out the
 * same however the readers divide the work, and cancellation requested before the call.
 */
#include "Tabular/TabularImporter.h"

#include "Platform/Cancellation.h"
#include "Tabular/TabularDatasetError.h"
#include "Tabular/TabularImportError.h"

#include "TabularValueShorthands.h"

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>
#include <variant>

namespace quillbrae {
namespace {

using ::testing::PrintToString;
using S = TabularType;

using ImportOutcome = std::variant<TabularDataset, TabularImportError, TabularDatasetError>;

// Renders an outcome for failure messages: a dataset as its canonical bytes, an error as its name
// with every field, so a mismatch shows which field differs.
std::string describeImport(const ImportOutcome& outcome)
{
    std::ostringstream os;
    if (const auto* dataset = std::get_if<TabularDataset>(&outcome)) {
        os << dataset->canonicalBytes({});
    } else if (const auto* error = std::get_if<TabularImportError>(&outcome)) {
        os << error->what() << " limit " << error->limit() << " row " << error->row() << " expected "
           << error->expected() << " actual " << error->actual() << " column " << PrintToString(error->column());
    } else {
        const auto& datasetError = std::get<TabularDatasetError>(outcome);
        os << datasetError.what() << " column " << PrintToString(datasetError.column());
    }
    return os.str();
}

template <typename Read>
ImportOutcome outcomeOf(Read read)
{
    // Only the two error types an expected outcome can hold are caught; any other exception, such
    // as CancellationError, escapes to the test.
    try {
        return read();
    } catch (const TabularImportError& error) {
        return error;
    } catch (const TabularDatasetError& error) {
        return error;
    }
}

// Reads with a default stop token, which never reports a stop, so cancellation never applies in
// these helpers.
ImportOutcome csv(std::string_view data, const TabularImportLimits& limits = kStandardTabularImportLimits)
{
    return outcomeOf([&] { return TabularImporter::parseCSV(data, limits, {}); });
}

ImportOutcome json(std::string_view data, const TabularImportLimits& limits = kStandardTabularImportLimits)
{
    return outcomeOf([&] { return TabularImporter::parseJSON(data, limits, {}); });
}

using testing::boolean;
using testing::integer;
using testing::null;
using testing::real;
using testing::text;

ImportOutcome table(std::vector<TabularColumn> columns, std::vector<TabularRow> rows)
{
    return TabularDataset{std::move(columns), std::move(rows), {}};
}

struct ImportCase {
    std::string_view input;
    ImportOutcome expected;
};

// Row numbers count the header as row 1 and count records, not lines: a quoted x, line feed, y is
// one record on row 2, so an unclosed quote after it is row 3. A blank line is one empty field: a
// null row in a one-column table but a ragged row of width 1 under a wider header. Wide rows fail
// during the read, short ones only after it. So a header a,b, then 1, then an unclosed quote gives
// malformedCSV(3), not the short row 2.
const std::vector<ImportCase>& csvCases()
{
    // Typing as these cases fix it: an unquoted empty field is null and a quoted one the empty
    // text, and one quoted cell turns its whole column to string. A column with no values is
    // string. Integers may carry a sign (-01 is -1) but 007 and 00 are text, as are 0x1A, 0e3, 0.
    // and inf, while -0x1A reads as -26. 1e999 stays text, 1e-999 reads as 0, and values beyond 64
    // bits become doubles. Nothing is trimmed, so " 5" is text and " a" differs from a.
    static const std::vector<ImportCase> cases = {
        {"", table({}, {})},
        {"\xEF\xBB\xBF", table({}, {})},
        {"a,b\n", table({{"a", S::string}, {"b", S::string}}, {})},
        {"a,b", table({{"a", S::string}, {"b", S::string}}, {})},
        {"\xEF\xBB\xBF"
         "a,b\n1,2\n",
         table({{"a", S::integer}, {"b", S::integer}}, {{integer(1), integer(2)}})},
        // Line breaks: CR LF and lone CR read as LF, also inside quotes.
        {"a,b\r\n1,2\r\n", table({{"a", S::integer}, {"b", S::integer}}, {{integer(1), integer(2)}})},
        {"a,b\r1,2\r", table({{"a", S::integer}, {"b", S::integer}}, {{integer(1), integer(2)}})},
        {"a\n\"x\r\ny\"\n", table({{"a", S::string}}, {{text("x\ny")}})},
        // Ragged rows: wide ones while reading, short ones afterwards.
        {"a,b\n1,2\n\n", TabularImportError::raggedRow(3, 2, 1)},
        {"a,b\n1,2\n\n\n", TabularImportError::raggedRow(3, 2, 1)},
        {"a,b\n1,2,3\n", TabularImportError::raggedRow(2, 2, 3)},
        {"a,b\n1,2,3,4\n", TabularImportError::raggedRow(2, 2, 3)},
        {"a,b\n1\n", TabularImportError::raggedRow(2, 2, 1)},
        {"a,b\n1\n\"x\n", TabularImportError::malformedCSV(3)},
        {"a\n1\n\n2\n", table({{"a", S::integer}}, {{integer(1)}, {null}, {integer(2)}})},
        // Quotes.
        {"\"x\"\"y\",b\n1,2\n", table({{"x\"y", S::integer}, {"b", S::integer}}, {{integer(1), integer(2)}})},
        {"a,b\n\"x\"y,1\n", TabularImportError::malformedCSV(2)},
        {"a,b\nx\"y,1\n", TabularImportError::malformedCSV(2)},
        {"a,b\n \"x\",1\n", TabularImportError::malformedCSV(2)},
        {"a,b\n\"x,1\n", TabularImportError::malformedCSV(2)},
        {"a\n\"x\ny\"\n\"z", TabularImportError::malformedCSV(3)},
        {"a,b\n\"\",\n", table({{"a", S::string}, {"b", S::string}}, {{text(""), null}})},
        {"a\n1\n\"2\"\n", table({{"a", S::string}}, {{text("1")}, {text("2")}})},
        // Column typing.
        {"a\n1\n2\n\n", table({{"a", S::integer}}, {{integer(1)}, {integer(2)}, {null}})},
        {"a\n1\n2\n", table({{"a", S::integer}}, {{integer(1)}, {integer(2)}})},
        {"a,b\n1,\n2,x\n", table({{"a", S::integer}, {"b", S::string}}, {{integer(1), null}, {integer(2), text("x")}})},
        {"a\n1\n2.5\n", table({{"a", S::double_}}, {{real(1)}, {real(2.5)}})},
        {"a\n1\nx\n", table({{"a", S::string}}, {{text("1")}, {text("x")}})},
        {"a\n007\n8\n", table({{"a", S::string}}, {{text("007")}, {text("8")}})},
        {"a\n0\n8\n", table({{"a", S::integer}}, {{integer(0)}, {integer(8)}})},
        {"a\n0.5\n1.5\n", table({{"a", S::double_}}, {{real(0.5)}, {real(1.5)}})},
        {"a\n0.25\n-0.5\n", table({{"a", S::double_}}, {{real(0.25)}, {real(-0.5)}})},
        {"a\n00\n1\n", table({{"a", S::string}}, {{text("00")}, {text("1")}})},
        {"a\n0x1A\n1\n", table({{"a", S::string}}, {{text("0x1A")}, {text("1")}})},
        {"a\n0e3\n1\n", table({{"a", S::string}}, {{text("0e3")}, {text("1")}})},
        {"a\n0.\n1\n", table({{"a", S::string}}, {{text("0.")}, {text("1")}})},
        {"a\n-01\n+5\n", table({{"a", S::integer}}, {{integer(-1)}, {integer(5)}})},
        {"a\nTRUE\nfalse\n", table({{"a", S::boolean}}, {{boolean(true)}, {boolean(false)}})},
        {"a\ninf\n", table({{"a", S::string}}, {{text("inf")}})},
        {"a\n1e999\n", table({{"a", S::string}}, {{text("1e999")}})},
        {"a\n1e-999\n", table({{"a", S::double_}}, {{real(0)}})},
        {"a,b\n,\n,\n", table({{"a", S::string}, {"b", S::string}}, {{null, null}, {null, null}})},
        {"a\n 5\n", table({{"a", S::string}}, {{text(" 5")}})},
        {"a\n-0.0\n", table({{"a", S::double_}}, {{real(-0.0)}})},
        {"a\n-0x1A\n", table({{"a", S::double_}}, {{real(-26)}})},
        // Big integers: 64 bits are integers, beyond them doubles.
        {"a\n9223372036854775807\n-9223372036854775808\n",
         table({{"a", S::integer}},
               {{integer(9223372036854775807)}, {integer(std::numeric_limits<std::int64_t>::min())}})},
        {"a\n9223372036854775808\n", table({{"a", S::double_}}, {{real(9223372036854775808.0)}})},
        // Header names.
        {"a,,b\n", TabularDatasetError::emptyColumnName()},
        {"a,a\n", TabularDatasetError::duplicateColumn("a")},
        {" a,a\n", table({{" a", S::string}, {"a", S::string}}, {})},
        // Encoding.
        {"a\n\xFF\n", TabularImportError::invalidUTF8()},
        {"a\n\xC3\x28\n", TabularImportError::invalidUTF8()},
        {"name\nM\xC3\xBCller\n", table({{"name", S::string}}, {{text("M\u00fcller")}})},
    };
    return cases;
}

TEST(TabularImporterCSV, ReadsTheDocumentedCases)
{
    for (const auto& c : csvCases()) {
        const ImportOutcome actual = csv(c.input);
        // The input and its rendered outcome go into the message, so a failing case names itself.
        EXPECT_EQ(actual, c.expected) << PrintToString(std::string{c.input}) << " gave " << describeImport(actual);
    }
}

TEST(TabularImporterCSV, EnforcesTheCallersLimits)
{
    // Two data rows are allowed under maximumRows 2; the header is not counted against it.
    const TabularImportLimits twoRows{.maximumBytes = 1'000, .maximumRows = 2, .maximumColumns = 10};
    EXPECT_TRUE(std::holds_alternative<TabularDataset>(csv("a\n1\n2\n", twoRows)));
    EXPECT_EQ(csv("a\n1\n2\n3\n", twoRows), ImportOutcome{TabularImportError::rowLimitExceeded(2)});
    const TabularImportLimits twoColumns{.maximumBytes = 1'000, .maximumRows = 10, .maximumColumns = 2};
    // Three header names against a limit of two fail with no data rows at all.
    EXPECT_EQ(csv("a,b,c\n", twoColumns), ImportOutcome{TabularImportError::columnLimitExceeded(2)});
    // The byte limit comes before decoding: these 11 bytes are not UTF-8.
    const TabularImportLimits tenBytes{.maximumBytes = 10, .maximumRows = 10, .maximumColumns = 10};
    EXPECT_EQ(csv("a\n123456\xFF\xFF\n", tenBytes), ImportOutcome{TabularImportError::byteLimitExceeded(10)});
}

// JSON rules these cases fix: columns are the distinct keys in ascending code-point order (10
// before 9, B before a), and a key missing from an object is null. Integers and doubles mix into
// double, but a number beside a string or boolean turns the column to string, keeping the source
// spelling (1.5, true). Whole values such as 2.0, 1e2 and -0.0 count as integers, and a column of
// nulls only is string. 1e400 is invalid JSON, while 1e-400 reads as 0.
const std::vector<ImportCase>& jsonCases()
{
    // Precomposed é and e with a combining acute name one column, spelled precomposed, and as
    // duplicate keys in one object the later value wins. Unlike CSV, a byte order mark is not
    // skipped, bad UTF-8 in a string is invalidJSON rather than invalidUTF8, raw tabs in strings
    // are refused, and a key of only spaces counts as empty. A wrong root shape, including a lone
    // [ or a trailing comma, is jsonRootMustBeArrayOfObjects; stray text after a complete root is
    // invalidJSON.
    static const std::vector<ImportCase> cases = {
        {"[]", table({}, {})},
        {" \n[ \t] \r\n", table({}, {})},
        {"[{}]", table({}, {{}})},
        {"[{},{}]", table({}, {{}, {}})},
        {R"([{"b":1,"a":"x"},{"a":"y","c":2.5}])",
         table({{"a", S::string}, {"b", S::integer}, {"c", S::double_}},
               {{text("x"), integer(1), null}, {text("y"), null, real(2.5)}})},
        {R"([{"v":1},{"v":"one"},{"v":true}])",
         table({{"v", S::string}}, {{text("1")}, {text("one")}, {text("true")}})},
        {R"([{"v":1.5},{"v":false}])", table({{"v", S::string}}, {{text("1.5")}, {text("false")}})},
        {R"([{"n":2.0},{"n":3}])", table({{"n", S::integer}}, {{integer(2)}, {integer(3)}})},
        {R"([{"n":2.5},{"n":3}])", table({{"n", S::double_}}, {{real(2.5)}, {real(3.0)}})},
        {R"([{"n":null},{"n":null}])", table({{"n", S::string}}, {{null}, {null}})},
        {R"([{"t":true},{"t":false},{}])", table({{"t", S::boolean}}, {{boolean(true)}, {boolean(false)}, {null}})},
        // Keys in ascending order of Unicode scalar values.
        {R"([{"b":1,"a":1,"B":1,"9":1,"10":1}])",
         table({{"10", S::integer}, {"9", S::integer}, {"B", S::integer}, {"a", S::integer}, {"b", S::integer}},
               {{integer(1), integer(1), integer(1), integer(1), integer(1)}})},
        // Numbers.
        {R"([{"n":1},{"n":1.0},{"n":1e2},{"n":-0.0}])",
         table({{"n", S::integer}}, {{integer(1)}, {integer(1)}, {integer(100)}, {integer(0)}})},
        {R"([{"n":9223372036854775807},{"n":-9223372036854775808}])",
         table({{"n", S::integer}},
               {{integer(9223372036854775807)}, {integer(std::numeric_limits<std::int64_t>::min())}})},
        {R"([{"n":9223372036854775808},{"n":1e19},{"n":1.5}])",
         table({{"n", S::double_}}, {{real(9223372036854775808.0)}, {real(1e19)}, {real(1.5)}})},
        {R"([{"n":1e400}])", TabularImportError::invalidJSON()},
        {R"([{"n":1e-400}])", table({{"n", S::integer}}, {{integer(0)}})},
        {R"([{"a\u00e9\/":"x\ny"}])", table({{"a\u00e9/", S::string}}, {{text("x\ny")}})},
        {R"([{"\u00e9":1},{"e\u0301":2}])", table({{"\u00e9", S::integer}}, {{integer(1)}, {integer(2)}})},
        // A key repeated within one object keeps its last value; only that value types the column.
        {R"([{"a":1,"a":"x"}])", table({{"a", S::string}}, {{text("x")}})},
        {R"([{"a":"x","a":1}])", table({{"a", S::integer}}, {{integer(1)}})},
        {R"([{"a":1,"a":true},{"a":false}])", table({{"a", S::boolean}}, {{boolean(true)}, {boolean(false)}})},
        {R"([{"a":1.5,"a":null},{"a":2}])", table({{"a", S::integer}}, {{null}, {integer(2)}})},
        {R"([{"\u00e9":"x","e\u0301":1}])", table({{"\u00e9", S::integer}}, {{integer(1)}})},
        // Shape.
        {"", TabularImportError::jsonRootMustBeArrayOfObjects()},
        {"[", TabularImportError::jsonRootMustBeArrayOfObjects()},
        {"{}", TabularImportError::jsonRootMustBeArrayOfObjects()},
        {"[1]", TabularImportError::jsonRootMustBeArrayOfObjects()},
        {R"([{"a":1},2])", TabularImportError::jsonRootMustBeArrayOfObjects()},
        {R"([{"a":1},])", TabularImportError::jsonRootMustBeArrayOfObjects()},
        {"\xEF\xBB\xBF[]", TabularImportError::jsonRootMustBeArrayOfObjects()},
        {"[] x", TabularImportError::invalidJSON()},
        {R"([{"a":1}]x)", TabularImportError::invalidJSON()},
        {R"([{"a":1}] ])", TabularImportError::invalidJSON()},
        {R"([{"a":tru}])", TabularImportError::invalidJSON()},
        {R"([{"a":}])", TabularImportError::invalidJSON()},
        {R"([{"a" 1}])", TabularImportError::invalidJSON()},
        {R"([{"a":1 2}])", TabularImportError::invalidJSON()},
        {R"([{"a":1)", TabularImportError::invalidJSON()},
        {"[{\"a\":\"x\ty\"}]", TabularImportError::invalidJSON()},
        {"[{\"a\tb\":1}]", TabularImportError::invalidJSON()},
        {"[{\"a\":\"\xFF\"}]", TabularImportError::invalidJSON()},
        {"[{\"\xFF\":1}]", TabularImportError::invalidJSON()},
        {R"([{"a\":1}])", TabularImportError::invalidJSON()},
        // Nested values are refused by the scan, before any parse.
        {R"([{"a":{"b":1}}])", TabularImportError::nestedJSONValue(1, "a")},
        {R"([{"a":[1]}])", TabularImportError::nestedJSONValue(1, "a")},
        {R"([{"a":1},{"a":2},{"x":1,"b\u00e9":[]}])", TabularImportError::nestedJSONValue(3, "b\u00e9")},
        // Keys that are blank make no column.
        {R"([{"":1}])", TabularDatasetError::emptyColumnName()},
        {R"([{" ":1}])", TabularDatasetError::emptyColumnName()},
    };
    return cases;
}

TEST(TabularImporterJSON, ReadsTheDocumentedCases)
{
    for (const auto& c : jsonCases()) {
        const ImportOutcome actual = json(c.input);
        EXPECT_EQ(actual, c.expected) << PrintToString(std::string{c.input}) << " gave " << describeImport(actual);
    }
}

TEST(TabularImporterJSON, EnforcesTheCallersLimitsWhileScanning)
{
    const TabularImportLimits twoRows{.maximumBytes = 1'000, .maximumRows = 2, .maximumColumns = 10};
    EXPECT_TRUE(std::holds_alternative<TabularDataset>(json("[{},{}]", twoRows)));
    EXPECT_EQ(json("[{},{},{}]", twoRows), ImportOutcome{TabularImportError::rowLimitExceeded(2)});
    // The object beyond the limit is refused as soon as it begins, before its own faults are seen.
    EXPECT_EQ(json("[{},{},{\"a\":[", twoRows), ImportOutcome{TabularImportError::rowLimitExceeded(2)});
    // With maximumRows zero an empty array still reads, while one empty object already exceeds the
    // limit.
    const TabularImportLimits noRows{.maximumBytes = 1'000, .maximumRows = 0, .maximumColumns = 10};
    EXPECT_TRUE(std::holds_alternative<TabularDataset>(json("[]", noRows)));
    EXPECT_EQ(json("[{}]", noRows), ImportOutcome{TabularImportError::rowLimitExceeded(0)});

    // The column limit counts distinct keys across all objects: a, b and c in three one-key
    // objects make three. A repeated a within one object counts once, so a, a, b fits a limit of
    // two.
    const TabularImportLimits twoColumns{.maximumBytes = 1'000, .maximumRows = 10, .maximumColumns = 2};
    EXPECT_EQ(json(R"([{"a":1},{"b":1},{"c":1}])", twoColumns),
              ImportOutcome{TabularImportError::columnLimitExceeded(2)});
    EXPECT_TRUE(std::holds_alternative<TabularDataset>(json(R"([{"a":1,"a":2,"b":3}])", twoColumns)));

    // The 11-byte input exceeds ten bytes and is refused before any scan.
    const TabularImportLimits tenBytes{.maximumBytes = 10, .maximumRows = 10, .maximumColumns = 10};
    EXPECT_EQ(json(R"([{"a":123}])", tenBytes), ImportOutcome{TabularImportError::byteLimitExceeded(10)});
}

// `objects` objects, the first holding the keys k0, k1, ... up to `keys` of them with null values,
// the others empty: keys x objects cells from a few bytes per object.
std::string sparseJSON(std::size_t keys, std::size_t objects)
{
    // For keys 2 and objects 3 the result is [{"k0":null,"k1":null},{},{}]. Objects 0 still yields
    // the one object holding the keys.
    std::string data = "[{";
    for (std::size_t key = 0; key < keys; ++key)
        data += (key == 0 ? "\"k" : ",\"k") + std::to_string(key) + "\":null";
    data += "}";
    for (std::size_t object = 1; object < objects; ++object)
        data += ",{}";
    return data + "]";
}

// accepted says the read must succeed; otherwise it must fail with cellLimitExceeded carrying the
// byte limit.
struct CellBudgetCase {
    std::string_view name;
    TabularImportLimits limits;
    std::size_t keys;
    std::size_t objects;
    bool accepted;
};

TEST(TabularImporterJSON, RefusesSparseInputThatWouldExpandBeyondTheCellBudget)
{
    // The budget here is 10,000 cells, the byte limit. 100 keys by 100 objects is exactly 10,000
    // and passes, while 101 of either makes 10,100 and fails, with rows and columns still inside
    // their own limits.
    const TabularImportLimits small{.maximumBytes = 10'000, .maximumRows = 1'000, .maximumColumns = 1'000};
    // The standard case is 1,000 keys by 25,001 objects, 25,001,000 cells over 25,000,000, though
    // rows and columns sit within 100,000 and 1,000.
    const CellBudgetCase cases[] = {
        {"at the budget", small, 100, 100, true},
        {"one row beyond it", small, 100, 101, false},
        {"one column beyond it", small, 101, 100, false},
        // About 75 kB, 25,001,000 cells.
        {"the standard limits", kStandardTabularImportLimits, 1'000, 25'001, false},
    };
    for (const CellBudgetCase& c : cases) {
        const std::string data = sparseJSON(c.keys, c.objects);
        // Guards that the input itself fits the byte limit, so a refusal can only come from the
        // cell budget.
        ASSERT_LE(static_cast<std::int64_t>(data.size()), c.limits.maximumBytes) << c.name;
        const ImportOutcome outcome = json(data, c.limits);
        if (c.accepted)
            EXPECT_TRUE(std::holds_alternative<TabularDataset>(outcome)) << c.name << ": " << describeImport(outcome);
        else
            EXPECT_EQ(outcome, ImportOutcome{TabularImportError::cellLimitExceeded(c.limits.maximumBytes)}) << c.name;
    }
}

// The densest CSV files a byte limit admits, one per width: empty cells, so that each costs only the
// comma or line feed before it. They hold nearly as many cells as the limit has bytes, and are read.
TEST(TabularImporterCSV, NoFileWithinTheByteLimitReachesTheCellBudget)
{
    // For width 2 the header a,b is 3 bytes and each empty row, a line feed and one comma, adds 2.
    // So 998 rows bring the file to 1,999 bytes, and another would make 2,001.
    const TabularImportLimits limits{.maximumBytes = 2'000, .maximumRows = 2'000, .maximumColumns = 100};
    for (const std::size_t width : {2, 7, 26}) {
        std::string text;
        for (std::size_t column = 0; column < width; ++column)
            text += (column == 0 ? "" : ",") + std::string(1, static_cast<char>('a' + column));
        // A line feed plus width - 1 commas makes width empty fields.
        const std::string emptyRow = "\n" + std::string(width - 1, ',');
        std::size_t rows = 0;
        for (; text.size() + emptyRow.size() <= static_cast<std::size_t>(limits.maximumBytes); ++rows)
            text += emptyRow;
        const ImportOutcome outcome = csv(text, limits);
        ASSERT_TRUE(std::holds_alternative<TabularDataset>(outcome))
            << width << " columns: " << describeImport(outcome);
        EXPECT_EQ(std::get<TabularDataset>(outcome).rows().size(), rows) << width << " columns";
        // (998 + 3) x 2 = 2,002 exceeds 2,000, showing the 1,996 data cells come within three
        // rows' worth of the budget yet are read in full.
        EXPECT_GT(static_cast<std::int64_t>((rows + 3) * width), limits.maximumBytes) << width << " columns";
    }
}

// 100,000 rows of 110 one-digit cells, 22 MB: inside every standard limit, so its eleven million
// cells are read.
TEST(TabularImporterCSV, ReadsElevenMillionCellsWithinTheStandardLimits)
{
    constexpr std::size_t kRows = 100'000;
    constexpr std::size_t kColumns = 110;
    std::string text;
    for (std::size_t column = 0; column < kColumns; ++column)
        text += (column == 0 ? "c" : ",c") + std::to_string(column);
    std::string row;
    for (std::size_t column = 0; column < kColumns; ++column)
        row += (column == 0 ? "\n" : ",") + std::to_string(column % 10);
    text.reserve(text.size() + kRows * row.size());
    for (std::size_t index = 0; index < kRows; ++index)
        text += row;
    ASSERT_LE(static_cast<std::int64_t>(text.size()), kStandardTabularImportLimits.maximumBytes);

    const ImportOutcome outcome = csv(text);
    ASSERT_TRUE(std::holds_alternative<TabularDataset>(outcome)) << describeImport(outcome).substr(0, 200);
    const TabularDataset& dataset = std::get<TabularDataset>(outcome);
    EXPECT_EQ(dataset.columns().size(), kColumns);
    ASSERT_EQ(dataset.rowCount(), kRows);
    // The last column is index 109, whose digit is 109 mod 10 = 9.
    EXPECT_EQ(dataset.value(kRows - 1, kColumns - 1), integer(9));
}

// Large inputs are read in pieces at once; what one row far from the first holds still decides a
// column's type and a fault there still fails the whole read.
TEST(TabularImporterJSON, ReadsLongInputsAsAWhole)
{
    constexpr int kRows = 10'000;
    // Builds 10,000 objects {"n":i,"r":i}, except that object lateRow gets lateValue for n.
    const auto rows = [](int lateRow, std::string_view lateValue) {
        std::string data = "[";
        for (int row = 0; row < kRows; ++row) {
            data += row == 0 ? "{\"n\":" : ",{\"n\":";
            data += row == lateRow ? std::string{lateValue} : std::to_string(row);
            data += ",\"r\":" + std::to_string(row) + "}";
        }
        return data + "]";
    };

    const ImportOutcome doubles = json(rows(kRows - 1, "0.5"));
    ASSERT_TRUE(std::holds_alternative<TabularDataset>(doubles)) << describeImport(doubles);
    const TabularDataset& dataset = std::get<TabularDataset>(doubles);
    ASSERT_EQ(dataset.rowCount(), std::size_t{kRows});
    EXPECT_EQ(dataset.columns()[0].type, TabularType::double_);
    // n sorts before r, so column 0 is n. Its integers are read as doubles once the last object's
    // 0.5 makes the column double.
    EXPECT_EQ(dataset.value(0, 0), TabularValue::double_(0.0));
    EXPECT_EQ(dataset.value(kRows - 1, 0), TabularValue::double_(0.5));
    EXPECT_EQ(dataset.value(7'777, 1), TabularValue::integer(7'777));

    // tru in the second-to-last object invalidates the whole input.
    EXPECT_EQ(json(rows(kRows - 2, "tru")), ImportOutcome{TabularImportError::invalidJSON()});
}

// A long file is typed and read in parts on several threads: every cell lands in its own row, texts
// with quotes, commas and line feeds intact, and a value far down still decides its column's type,
// as do parts that each fit a type of their own but not a common one (booleans, then integers from
// a row where parts of any power-of-two size begin). The bytes are compared too, as they are what a
// version is hashed by.
TEST(TabularImporterCSV, ReadsALongFileInPartsAsAWhole)
{
    constexpr std::size_t kRows = 50'000;
    std::string data = "id,note,ratio,late,flag\n";
    std::vector<TabularRow> rows;
    rows.reserve(kRows);
    for (std::size_t row = 0; row < kRows; ++row) {
        // ids run from -20,000 to 29,999, all integers, so id stays integer across the sign
        // change.
        const auto id = static_cast<std::int64_t>(row) - 20'000;
        data += std::to_string(id) + ',';
        TabularValue note = null;
        // note cycles through five forms: a quoted text with doubled quotes, a comma and a line
        // feed; unquoted UTF-8 text; a quoted empty text; an unquoted empty field; and 200 to 499
        // x characters.
        switch (row % 5) {
        case 0:
            data += "\"say \"\"" + std::to_string(row) + "\"\", then\nstop\"";
            note = text("say \"" + std::to_string(row) + "\", then\nstop");
            break;
        case 1:
            data += "\xC3\xA9t\xC3\xA9 " + std::to_string(row);
            note = text("\xC3\xA9t\xC3\xA9 " + std::to_string(row));
            break;
        case 2:
            data += "\"\"";
            note = text("");
            break;
        case 3:
            break; // an empty field without quotes is null
        default:
            data += std::string(200 + row % 300, 'x');
            note = text(std::string(200 + row % 300, 'x'));
        }
        const bool last = row + 1 == kRows;
        // Only the last row's ratio gets .5, 999 becoming 999.5, which turns the whole column
        // double.
        data += ',' + std::to_string(row % 1'000) + (last ? ".5" : "");
        // The last row's n/a turns late to string, so every earlier number is expected back as
        // text.
        data += ',' + (last ? std::string{"n/a"} : std::to_string(row));
        // Rows below 32,768 hold true or false, later ones 0 or 1. Booleans and integers share no
        // type, so flag is string.
        const std::string flag = row < 32'768 ? (row % 2 == 0 ? "true" : "false") : std::to_string(row % 2);
        data += ',' + flag + '\n';
        rows.push_back({integer(id), std::move(note), last ? real(999.5) : real(static_cast<double>(row % 1'000)),
                        text(last ? "n/a" : std::to_string(row)), text(flag)});
    }
    const TabularDataset expected{
        {{"id", S::integer}, {"note", S::string}, {"ratio", S::double_}, {"late", S::string}, {"flag", S::string}},
        rows,
        {}};

    const ImportOutcome outcome = csv(data);
    ASSERT_TRUE(std::holds_alternative<TabularDataset>(outcome)) << describeImport(outcome).substr(0, 300);
    const TabularDataset& dataset = std::get<TabularDataset>(outcome);
    EXPECT_EQ(dataset, expected);
    EXPECT_EQ(dataset.canonicalHash({}), expected.canonicalHash({}));
}

// The first fault in file order decides, wherever the parts of a long file fall: a malformed record
// after a narrow one, a wide record as soon as its extra field appears, the row limit once the row
// beyond it ends.
TEST(TabularImporterCSV, ReportsTheFirstFaultOfALongFile)
{
    constexpr std::size_t kRows = 40'000;
    // Header a,b then 40,000 records N,x, record i on row i + 1. faultRow and secondRow replace
    // records, and 0 replaces none.
    const auto file = [](std::size_t faultRow, std::string_view faultRecord, std::size_t secondRow = 0,
                         std::string_view secondRecord = {}) {
        std::string data = "a,b\n";
        for (std::size_t row = 1; row <= kRows; ++row) {
            if (row == faultRow)
                data += std::string{faultRecord} + '\n';
            else if (row == secondRow)
                data += std::string{secondRecord} + '\n';
            else
                data += std::to_string(row) + ",x\n";
        }
        return data;
    };
    const TabularImportLimits rowLimit{.maximumBytes = 25'000'000, .maximumRows = 39'999, .maximumColumns = 10};
    // Cases: a lone short record at 35,000, and a short one at 20,000 beaten by a later malformed
    // or wide one at 37,000. Then an unclosed quote at 36,000 running to the end, 40,000 records
    // against a limit of 39,999, and a wide record at 39,000 reported ahead of that row limit.
    const std::vector<std::tuple<std::string, TabularImportLimits, ImportOutcome>> cases = {
        {file(35'000, "1"), kStandardTabularImportLimits, TabularImportError::raggedRow(35'001, 2, 1)},
        {file(20'000, "1", 37'000, "1,\"x\"y"), kStandardTabularImportLimits, TabularImportError::malformedCSV(37'001)},
        {file(20'000, "1", 37'000, "1,x,y"), kStandardTabularImportLimits, TabularImportError::raggedRow(37'001, 2, 3)},
        {file(36'000, "1,\"x"), kStandardTabularImportLimits, TabularImportError::malformedCSV(36'001)},
        {file(0, ""), rowLimit, TabularImportError::rowLimitExceeded(39'999)},
        {file(39'000, "1,x,y"), rowLimit, TabularImportError::raggedRow(39'001, 2, 3)},
    };
    for (const auto& [data, limits, expected] : cases) {
        const ImportOutcome actual = csv(data, limits);
        // Comparing renderings prints every field of both outcomes when they differ.
        EXPECT_EQ(describeImport(actual), describeImport(expected));
    }
}

TEST(TabularImporter, ObservesCancellation)
{
    std::stop_source source;
    // The stop is requested before any call, so each entry point throws CancellationError even on
    // valid input.
    source.request_stop();
    EXPECT_THROW(TabularImporter::parseCSV("a\n1\n", kStandardTabularImportLimits, source.get_token()),
                 CancellationError);
    EXPECT_THROW(TabularImporter::parseJSON("[{\"a\":1}]", kStandardTabularImportLimits, source.get_token()),
                 CancellationError);
    EXPECT_THROW(TabularImporter::scanJSONRows("[]", kStandardTabularImportLimits, source.get_token()),
                 CancellationError);
}

} // namespace
} // namespace quillbrae
