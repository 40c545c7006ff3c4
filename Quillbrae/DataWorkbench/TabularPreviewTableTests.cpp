/*
 * Tests TabularPreviewTable::make and the text it produces, building small datasets with the
 * helpers at the top and checking columns, cells, null counts and summaries. The cases cover the
 * cut at 160 user-perceived characters, how each kind of value is shown and spoken, the 50-row and
 * 12-column limits with nulls counted over every row, the descriptions read by assistive
 * technologies, the empty dataset, equality, and a build that is cancelled through its stop token.
 */
#include "DataWorkbench/TabularPreviewTable.h"

#include "Platform/Cancellation.h"
#include "Tabular/TabularDataset.h"

#include "TabularValueShorthands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrae {
namespace {

using testing::boolean;
using testing::integer;
using testing::null;
using testing::real;
using testing::text;

TabularDataset dataset(std::vector<TabularColumn> columns, std::vector<TabularRow> rows)
{
    // Every dataset in these tests leaves the third constructor argument empty.
    return TabularDataset(std::move(columns), std::move(rows), {});
}

TabularPreviewTable previewOf(const TabularDataset& data)
{
    // Passes a default stop token, which no stop can be requested on, so the build runs to the
    // end.
    return TabularPreviewTable::make(data, {});
}

// Appends piece count times. A count of zero or less gives an empty string.
std::string repeated(std::string_view piece, int count)
{
    std::string made;
    for (int index = 0; index < count; ++index)
        made += piece;
    return made;
}

// A table of `rows` x `columns` integer cells, each its row number, with nulls where asked.
TabularDataset grid(int rows, int columns, const std::vector<std::pair<int, int>>& nulls = {})
{
    // Columns are named c1, c2 and so on, so the last shown name tells how many columns the
    // preview kept, for example "c12".
    std::vector<TabularColumn> header;
    for (int column = 0; column < columns; ++column)
        header.push_back({"c" + std::to_string(column + 1), TabularType::integer});
    std::vector<TabularRow> body;
    for (int row = 0; row < rows; ++row)
        body.push_back(TabularRow(static_cast<std::size_t>(columns), integer(row + 1)));
    for (const auto& [row, column] : nulls)
        body[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = null;
    return dataset(std::move(header), std::move(body));
}

TEST(TabularPreviewTable, CutsNamesAndTextsAfter160UserPerceivedCharacters)
{
    // The ellipsis that ends a cut name or text.
    const QString ellipsis(QChar(0x2026));
    // Each is one character of several bytes or code points.
    const std::string decomposedE = "e\xCC\x81";
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    struct CutCase {
        std::string text;
        QString shown;
        bool truncated;
    };
    // Boundaries: 160 characters stay whole and 161 are cut to 160 plus the ellipsis. A character
    // of several bytes or code points counts as one, so 160 of them stay whole and 161 are cut
    // after the 160th.
    const CutCase cases[] = {
        {repeated("a", 160), QString(160, 'a'), false},
        {repeated("a", 161), QString(160, 'a') + ellipsis, true},
        {repeated(decomposedE, 160), QString::fromStdString(repeated(decomposedE, 160)), false},
        {repeated(family, 161), QString::fromStdString(repeated(family, 160)) + ellipsis, true},
    };
    for (const CutCase& expected : cases) {
        // Traced by byte length, which differs between the four cases in failure output.
        SCOPED_TRACE(expected.text.size());
        // The same string is both the only column name and the only cell, so one build checks the
        // cut of both a header and a value.
        const auto table = previewOf(dataset({{expected.text, TabularType::string}}, {{text(expected.text)}}));
        const TabularPreviewColumn& column = table.columns.at(0);
        EXPECT_EQ(column.displayName, expected.shown);
        EXPECT_EQ(column.truncated, expected.truncated);
        // The spoken column description ends with the truncation note exactly when the name was
        // cut.
        EXPECT_EQ(column.accessibilityDescription(0).endsWith(", header truncated"), expected.truncated);

        const TabularPreviewCell& cell = table.rows.at(0).at(0);
        EXPECT_EQ(cell.displayText, expected.shown);
        EXPECT_EQ(cell.truncated, expected.truncated);
        // A cut cell's spoken value adds ", content truncated" after its shown text; an uncut one
        // is spoken as shown.
        EXPECT_EQ(cell.accessibilityValue,
                  expected.truncated ? expected.shown + ", content truncated" : expected.shown);
    }
}

TEST(TabularPreviewTable, ShowsEachKindOfValue)
{
    struct ValueCase {
        TabularType type;
        TabularValue value;
        const char* shown;
        const char* spoken;
    };
    // Empty strings and nulls get words instead of blank text, capitalised when shown and in lower
    // case when spoken. The large integer keeps every digit, and the small real is written with an
    // exponent of two digits.
    const ValueCase cases[] = {
        {TabularType::string, text(""), "Empty string", "empty string"},
        {TabularType::string, text("Ghent"), "Ghent", "Ghent"},
        {TabularType::string, null, "Null", "null"},
        {TabularType::integer, integer(-9'007'199'254'740'993), "-9007199254740993", "-9007199254740993"},
        {TabularType::double_, real(0.1), "0.1", "0.1"},
        {TabularType::double_, real(2.5e-7), "2.5e-07", "2.5e-07"},
        {TabularType::boolean, boolean(true), "true", "true"},
        {TabularType::boolean, boolean(false), "false", "false"},
    };
    for (const ValueCase& expected : cases) {
        SCOPED_TRACE(expected.shown);
        const auto table = previewOf(dataset({{"value", expected.type}}, {{expected.value}}));
        // The third field is false because none of these values is cut.
        EXPECT_EQ(table.rows.at(0).at(0), (TabularPreviewCell{expected.shown, expected.spoken, false}));
    }
}

TEST(TabularPreviewTable, ShowsAtMost50RowsAnd12ColumnsButCountsNullsInEveryRow)
{
    // Row 55 (index 54) is past the preview; column 13 (index 12) is past it too.
    const auto table = previewOf(grid(60, 15, {{54, 0}, {0, 12}, {3, 1}, {4, 1}}));
    // The nulls at (54,0) and (0,12) lie outside the preview: the first is still counted in column
    // 0 because its column is shown, while the second is not counted because column index 12 is
    // dropped. The nulls at (3,1) and (4,1) make column 1's count 2.
    ASSERT_EQ(table.rows.size(), 50u);
    for (const auto& row : table.rows)
        EXPECT_EQ(row.size(), 12u);
    ASSERT_EQ(table.columns.size(), 12u);
    EXPECT_EQ(table.columns.back().displayName, "c12");
    // The last preview row is index 49, which grid filled with 50.
    EXPECT_EQ(table.rows.back().front().displayText, "50");
    EXPECT_EQ(table.totalRows, 60);
    EXPECT_EQ(table.totalColumns, 15);
    std::vector<std::int64_t> expectedNulls(12, 0);
    expectedNulls[0] = 1;
    expectedNulls[1] = 2;
    EXPECT_EQ(table.nullCounts, expectedNulls);
    // Shown counts are set against the dataset's totals: 50 of 60 rows and 12 of 15 columns.
    EXPECT_EQ(table.summary(), "Showing 50 of 60 rows and 12 of 15 columns.");
}

TEST(TabularPreviewTable, DescribesColumnsAndTheWholeTableForAssistiveTechnologies)
{
    const auto table = previewOf(dataset({{"age", TabularType::integer}, {"site", TabularType::string}},
                                         {{integer(31), null}, {null, null}, {integer(40), text("Ghent")}}));
    // A count of 1 reads "null value"; any other count, including 0, reads "null values".
    EXPECT_EQ(table.columnAccessibilityDescriptions(),
              (std::vector<QString>{"age, integer, 1 null value", "site, string, 2 null values"}));
    EXPECT_EQ(table.accessibilitySummary(),
              "Dataset preview. Showing 3 of 3 rows and 2 of 2 columns. Columns: age, "
              "integer, 1 null value; site, string, 2 null values.");

    const auto plain = previewOf(dataset({{"age", TabularType::integer}}, {{integer(1)}, {integer(2)}}));
    EXPECT_EQ(plain.accessibilitySummary(),
              "Dataset preview. Showing 2 of 2 rows and 1 of 1 columns. Columns: age, integer, 0 null values.");
    // 1200 rows are cut to 50 and 20 columns to 12, with the totals kept whole.
    EXPECT_EQ(previewOf(grid(1200, 20)).summary(), "Showing 50 of 1200 rows and 12 of 20 columns.")
        << "numbers have no grouping";

    // Descriptions pair columns with counts as far as both go.
    TabularPreviewTable uneven = table;
    uneven.nullCounts.pop_back();
    // With two columns and one count, the result has just the first column's description.
    EXPECT_EQ(uneven.columnAccessibilityDescriptions(), std::vector<QString>{"age, integer, 1 null value"});
}

TEST(TabularPreviewTable, AnEmptyDatasetGivesAnEmptyTable)
{
    const auto table = previewOf(TabularDataset());
    // Equal to a default table: no columns, rows or counts, and zero totals.
    EXPECT_EQ(table, TabularPreviewTable{});
    EXPECT_EQ(table.summary(), "Showing 0 of 0 rows and 0 of 0 columns.");
}

TEST(TabularPreviewTable, EqualDatasetsGiveEqualTables)
{
    // Tables built twice from equal datasets compare equal, so a rebuild can be compared against
    // the last one.
    EXPECT_EQ(previewOf(grid(70, 13, {{60, 2}})), previewOf(grid(70, 13, {{60, 2}})));
    EXPECT_NE(previewOf(grid(70, 13, {{60, 2}})), previewOf(grid(70, 13, {{60, 2}, {61, 2}})))
        << "a null past the shown rows still changes the counts";
}

TEST(TabularPreviewTable, ACancelledBuildGivesNothing)
{
    std::stop_source stop;
    // The stop is requested before the build begins, so make throws CancellationError instead of
    // returning a partial table.
    stop.request_stop();
    EXPECT_THROW(TabularPreviewTable::make(grid(3, 3), stop.get_token()), CancellationError);
}

} // namespace
} // namespace quillbrae
