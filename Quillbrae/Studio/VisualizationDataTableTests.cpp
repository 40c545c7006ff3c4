/*
 * Tests the sortable preview table: how a column's cells set the display order, how the sort
 * column and direction change, what survives a new dataset, and what the view and screen readers
 * receive. Every test builds its own table from shared datasets and drives it only through
 * toggleSort(), setDataset() and, at the end, a real view with mouse and keyboard events. Orders
 * are read back in two ways: through sortedRows(), which follows the display order, and through
 * data(), which maps each display row to its dataset row. Agreement between the two shows both
 * follow the same order.
 */
#include "Studio/VisualizationDataTable.h"

#include "ChartPayloads.h"
#include "TabularValueShorthands.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::boolean;
using testing::chartTable;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::integer;
using testing::null;
using testing::real;
using testing::text;

// Each row's first cell names it, so an order reads as a list of names.
const TabularDataset kPapers = chartTable({{"name", TabularType::string},
                                           {"year", TabularType::integer},
                                           {"venue", TabularType::string},
                                           {"open", TabularType::boolean},
                                           {"score", TabularType::double_}},
                                          {
                                              {text("a"), integer(10), text("Zoology"), boolean(true), real(3)},
                                              {text("b"), integer(2), null, boolean(false), real(0.00001)},
                                              {text("c"), integer(9), text("Biology"), boolean(true), real(-2.5)},
                                              {text("d"), integer(2), text("Zoology"), boolean(false), null},
                                              {text("e"), integer(-1), text("Algebra"), boolean(true), real(10)},
                                          });

// setDataset() takes shared ownership of an immutable dataset, so each literal table is moved into
// one.
std::shared_ptr<const TabularDataset> shared(TabularDataset dataset)
{
    return std::make_shared<const TabularDataset>(std::move(dataset));
}

// The display order as the names of the rows.
std::vector<std::string> names(const VisualizationDataTable& table)
{
    // Reads row[0] as text, so it only suits tables whose first column holds text cells, such as
    // kPapers.
    std::vector<std::string> order;
    for (const TabularRow& row : table.sortedRows())
        order.push_back(row[0].stringValue());
    return order;
}

// Goes through the model's data(), so it sees display order; with Qt::AccessibleTextRole each cell
// reads "column, text".
std::vector<QString> column(const VisualizationDataTable& table, int column, int role = Qt::DisplayRole)
{
    std::vector<QString> cells;
    for (int row = 0; row < table.rowCount(); ++row)
        cells.push_back(table.data(table.index(row, column), role).toString());
    return cells;
}

// Worked example, venue ascending: e Algebra, c Biology, b Missing, then a and d both Zoology in
// dataset order. The boolean column is not numeric, so it sorts by its shown texts "No" and "Yes".
TEST(VisualizationDataTable, SortsByValueOrByTheShownTexts)
{
    const struct {
        int column;
        // Set when the header is toggled a second time, which flips to descending.
        bool twice; // descending
        std::vector<std::string> expected;
    } cases[] = {
        {1, false, {"e", "b", "d", "c", "a"}}, // -1, 2, 2, 9, 10: ties keep dataset order
        {1, true, {"a", "c", "b", "d", "e"}}, // 10, 9, 2, 2, -1: ties keep dataset order here too
        {2, false, {"e", "c", "b", "a", "d"}}, // Algebra, Biology, Missing, Zoology, Zoology
        {3, false, {"b", "d", "a", "c", "e"}}, // every No before every Yes
        {3, true, {"a", "c", "e", "b", "d"}},  {4, false, {"c", "b", "a", "e", "d"}}, // -2.5, 1e-05, 3.0, 10.0, Missing
    };
    // A fresh table per case, so an earlier toggle cannot leave a sort column or direction behind.
    for (const auto& c : cases) {
        VisualizationDataTable table;
        table.setDataset(shared(kPapers));
        table.toggleSort(c.column);
        if (c.twice)
            table.toggleSort(c.column);
        EXPECT_EQ(names(table), c.expected) << "column " << c.column << (c.twice ? " descending" : " ascending");
        std::vector<QString> shownNames;
        for (const std::string& name : c.expected)
            shownNames.push_back(QString::fromStdString(name));
        // data() must list the same names as sortedRows(), showing both read the same display
        // order.
        EXPECT_EQ(column(table, 0), shownNames) << "the view reads the same order";
    }
}

// Shown as texts, "10" would collate after "2" but before "9" by first digit; by value the order
// is 2, 9, 10.
TEST(VisualizationDataTable, OrdersNineBeforeTen)
{
    const TabularDataset years =
        chartTable({{"year", TabularType::integer}}, {{integer(10)}, {integer(2)}, {integer(9)}});
    VisualizationDataTable table;
    table.setDataset(shared(years));
    table.toggleSort(0);
    EXPECT_THAT(column(table, 0), ElementsAre("2", "9", "10"));
    // precedes() uses the direction set by the single toggle above, here ascending.
    EXPECT_TRUE(table.precedes({integer(9)}, {integer(10)}, 0));
    EXPECT_FALSE(table.precedes({integer(10)}, {integer(9)}, 0));
    // An equivalent ordering is neither less nor greater, so precedes() is false both ways.
    EXPECT_FALSE(table.precedes({integer(9)}, {integer(9)}, 0)) << "equal texts never precede";
}

// Numbers compare as numbers, where their texts would not: a minus sign, or digits after a point.
// A missing number goes after the numbers ascending and before them descending, where its word
// sorts among texts of digits.
TEST(VisualizationDataTable, SortsNumbersByTheirValue)
{
    // Each case lists the texts in ascending order; descending is checked as the exact reverse.
    const struct {
        const char* name;
        TabularType type;
        std::vector<TabularValue> cells;
        std::vector<QString> ascending;
    } cases[] = {
        {"negative integers",
         TabularType::integer,
         {integer(-3), integer(-20), integer(5), integer(-5)},
         {"-20", "-5", "-3", "5"}},
        {"doubles with fractions",
         TabularType::double_,
         {real(2.25), real(2.5), real(10), real(-0.5), real(2.05)},
         {"-0.5", "2.05", "2.25", "2.5", "10.0"}},
        {"integers and doubles in a double column",
         TabularType::double_,
         {integer(3), real(2.5), integer(-1)},
         {"-1", "2.5", "3"}},
        {"integers beyond the doubles' precision",
         TabularType::integer,
         {integer(9'007'199'254'740'993), integer(9'007'199'254'740'992)},
         {"9007199254740992", "9007199254740993"}},
        {"missing values",
         TabularType::integer,
         {null, integer(10), null, integer(9)},
         {"9", "10", "Missing", "Missing"}},
    };
    // SCOPED_TRACE tags any failure with the case name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TabularRow> rows;
        for (const TabularValue& cell : c.cells)
            rows.push_back({cell});
        VisualizationDataTable table;
        table.setDataset(shared(chartTable({{"n", c.type}}, std::move(rows))));
        table.toggleSort(0);
        EXPECT_EQ(column(table, 0), c.ascending);
        // Second toggle on the same column flips to descending.
        table.toggleSort(0);
        EXPECT_EQ(column(table, 0), std::vector<QString>(c.ascending.rbegin(), c.ascending.rend()));
    }
    // precedes() needs only the column's type and the direction, so the rows compared need not
    // come from the dataset.
    VisualizationDataTable table;
    table.setDataset(shared(chartTable({{"n", TabularType::double_}}, {{real(2.5)}})));
    table.toggleSort(0);
    EXPECT_TRUE(table.precedes({real(2.25)}, {real(2.5)}, 0));
    EXPECT_TRUE(table.precedes({integer(-5)}, {integer(-3)}, 0));
    // Even a large number comes before a missing one when ascending.
    EXPECT_TRUE(table.precedes({real(1e9)}, {null}, 0));
}

TEST(VisualizationDataTable, AlternatesTheDirectionOfOneColumnAndStartsAnotherAscending)
{
    VisualizationDataTable table;
    table.setDataset(shared(kPapers));
    EXPECT_EQ(table.sortColumn(), std::nullopt);
    EXPECT_EQ(names(table), (std::vector<std::string>{"a", "b", "c", "d", "e"})) << "dataset order at first";

    std::vector<std::pair<std::optional<int>, bool>> states;
    // Clicks 1, 1, 1 alternate the direction of column 1; the click on 2 starts ascending; the
    // last click on 1 starts ascending again, because the column changed.
    for (const int header : {1, 1, 1, 2, 2, 1}) {
        table.toggleSort(header);
        states.emplace_back(table.sortColumn(), table.ascending());
    }
    EXPECT_THAT(states,
                ElementsAreArray(std::vector<std::pair<std::optional<int>, bool>>{
                    {1, true}, {1, false}, {1, true}, {2, true}, {2, false}, {1, true}}));
}

// The sort index is an integer index, so it survives new rows whenever that index still exists.
TEST(VisualizationDataTable, KeepsTheSortIndexForNewRowsAndDropsOneTheyLack)
{
    VisualizationDataTable table;
    table.setDataset(shared(kPapers));
    table.toggleSort(2);
    table.toggleSort(2);

    // Fewer rows, the same columns: still by venue, descending.
    table.setDataset(shared(chartTable(kPapers.columns(), {kPapers.rows()[4], kPapers.rows()[0], kPapers.rows()[2]})));
    EXPECT_EQ(table.sortColumn(), 2);
    EXPECT_FALSE(table.ascending());
    // Rows e, a, c have venues Algebra, Zoology, Biology; descending gives Zoology a, Biology c,
    // Algebra e.
    EXPECT_EQ(names(table), (std::vector<std::string>{"a", "c", "e"}));

    // An aggregation left two columns: index 2 names none of them.
    const TabularDataset counts = chartTable({{"venue", TabularType::string}, {"count", TabularType::double_}},
                                             {{text("Zoology"), real(2)}, {text("Algebra"), real(1)}});
    // Index 2 is past the two new columns, so the sort is cleared, ascending is restored, and rows
    // keep dataset order.
    table.setDataset(shared(counts));
    EXPECT_EQ(table.sortColumn(), std::nullopt);
    EXPECT_TRUE(table.ascending());
    EXPECT_THAT(column(table, 0), ElementsAre("Zoology", "Algebra"));

    // An index outside the columns returns early without a model reset.
    table.toggleSort(5); // no such header: nothing happens
    EXPECT_EQ(table.sortColumn(), std::nullopt);
}

// A column long enough to be collated on several threads: texts that share a long beginning and
// differ in numbers, in accents and in letter case, repeats and missing cells. Each neighbour of
// the display order precedes the next or ties with it, and tied rows keep their dataset order.
TEST(VisualizationDataTable, SortsALongColumnAsItsRowsCompare)
{
    const char* const endings[] = {"Études", "etudes", "Zoë", "zoe", "", "10", "9", " 9"};
    std::vector<TabularRow> rows;
    for (int row = 0; row < 40'000; ++row) {
        // 7919 shares no factor with 25000, so rows 0 to 24999 yield every number once, and later
        // rows repeat the first 15000. Numbers divisible by 97 become missing, leaving 24743
        // distinct shown texts, "Missing" included. Divided by 8192 that gives up to three
        // collating threads.
        const int number = (row * 7919) % 25'000; // repeats every text more than once
        rows.push_back({integer(row),
                        number % 97 == 0 ? null
                                         : text("On the citation of paper " + std::to_string(number / 8) + " "
                                                + endings[number % 8])});
    }
    // The integer first column records each row's dataset position, which is what tied rows must
    // keep in order.
    const auto dataset = shared(chartTable({{"row", TabularType::integer}, {"title", TabularType::string}}, rows));
    for (const bool ascending : {true, false}) {
        VisualizationDataTable table;
        table.setDataset(dataset);
        table.toggleSort(1);
        if (!ascending)
            table.toggleSort(1);
        // sortedRows() is used here because names() cannot read an integer first column.
        const std::vector<TabularRow> sorted = table.sortedRows();
        ASSERT_EQ(sorted.size(), rows.size());
        for (std::size_t position = 1; position < sorted.size(); ++position) {
            const TabularRow& before = sorted[position - 1];
            const TabularRow& after = sorted[position];
            // No row may precede the one shown before it.
            ASSERT_FALSE(table.precedes(after, before, 1)) << "position " << position;
            if (!table.precedes(before, after, 1)) {
                // Rows that tie must appear in increasing dataset position, in both directions.
                ASSERT_LT(before[0].integerValue(), after[0].integerValue()) << "a tie at position " << position;
            }
        }
    }
}

// Rows sorted once by a column are sorted again, by the same column, when other rows come.
TEST(VisualizationDataTable, SortsNewRowsByTheirOwnTexts)
{
    // Ascending by venue, as in the first test.
    VisualizationDataTable table;
    table.setDataset(shared(kPapers));
    table.toggleSort(2);
    EXPECT_EQ(names(table), (std::vector<std::string>{"e", "c", "b", "a", "d"}));
    // No ranks are passed, so setDataset() drops the cached ranks and ranks the new venue texts
    // itself.
    table.setDataset(shared(chartTable(kPapers.columns(),
                                       {{text("x"), integer(1), text("Zoology"), boolean(true), null},
                                        {text("y"), integer(1), text("Algebra"), boolean(true), null},
                                        {text("z"), integer(1), text("Chemistry"), boolean(true), null}})));
    // Algebra y, Chemistry z, Zoology x.
    EXPECT_EQ(names(table), (std::vector<std::string>{"y", "z", "x"}));
    // Flipping reuses the ranks just made for the new rows.
    table.toggleSort(2);
    EXPECT_EQ(names(table), (std::vector<std::string>{"x", "z", "y"}));
}

// Rows ranked elsewhere, as the preview ranks them off the main thread, are shown in the order the
// table's own sort gives them; ranks by a column other than the sort column, made before the sort
// changed, are left unused.
TEST(VisualizationDataTable, OrdersNewRowsByTheRanksOfTheSortColumnOnly)
{
    // Rows e, a, c, b of kPapers, used for every combination of sort column and ranked column.
    const auto rows = shared(
        chartTable(kPapers.columns(), {kPapers.rows()[4], kPapers.rows()[0], kPapers.rows()[2], kPapers.rows()[1]}));
    // Indexed by sort column; entry 0 is never used. By year: e -1, b 2, c 9, a 10. By venue: e
    // Algebra, c Biology, b Missing, a Zoology.
    const std::vector<std::string> expected[] = {{}, {"e", "b", "c", "a"}, {"e", "c", "b", "a"}};
    for (const int sortColumn : {1, 2}) {
        for (const int rankedColumn : {1, 2}) {
            VisualizationDataTable table;
            table.setDataset(shared(kPapers));
            table.toggleSort(sortColumn);
            // Ranks for the other column fail the column check in setDataset() and are recomputed,
            // so every combination gives the same order.
            table.setDataset(rows, VisualizationDataTable::ranksOf(*rows, rankedColumn));
            EXPECT_EQ(names(table), expected[sortColumn]) << sortColumn << " ranked by " << rankedColumn;
        }
    }
}

TEST(VisualizationDataTable, ShowsEveryCellWithItsColumnForScreenReaders)
{
    VisualizationDataTable table;
    table.setDataset(shared(kPapers));
    // No sort is set, so cells stay in dataset order and show cellText()'s forms: "3.0", "1e-05"
    // and "Missing".
    EXPECT_THAT(column(table, 4), ElementsAre("3.0", "1e-05", "-2.5", "Missing", "10.0"));
    EXPECT_THAT(column(table, 3), ElementsAre("Yes", "No", "Yes", "No", "Yes"));
    EXPECT_THAT(column(table, 1, Qt::AccessibleTextRole),
                ElementsAre("year, 10", "year, 2", "year, 9", "year, 2", "year, -1"));
    EXPECT_EQ(table.headerData(1, Qt::Horizontal).toString(), "year");
    EXPECT_EQ(table.headerData(1, Qt::Horizontal, Qt::AccessibleDescriptionRole).toString(), "Sort table by year");

    // With zero rows the order is empty, but the columns and headers remain.
    table.setDataset(shared(chartTable(kPapers.columns(), {})));
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.columnCount(), 5) << "a table without rows shows its header";
}

TEST(VisualizationDataTable, SortsWhenAHeaderIsClickedOrFromTheKeyboard)
{
    VisualizationDataTable table;
    table.setDataset(shared(kPapers));
    VisualizationDataTableView view(table);
    view.resize(600, 200);
    view.show();
    // Header section geometry used for the click is only valid once the window is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.accessibleName(), "Sortable visualization data table");
    EXPECT_LE(view.maximumHeight(), 220);
    EXPECT_FALSE(view.horizontalHeader()->isSortIndicatorShown());

    QHeaderView* header = view.horizontalHeader();
    // Five pixels into the year section, at half the header's height, lands on section 1; the
    // click reaches toggleSort() through sectionClicked.
    const QPoint yearHeader(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, yearHeader);
    EXPECT_EQ(names(table), (std::vector<std::string>{"e", "b", "d", "c", "a"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, yearHeader);
    EXPECT_FALSE(table.ascending());

    view.setFocus();
    // Column 2 differs from the current sort column 1, so Ctrl+Return starts it ascending.
    view.setCurrentIndex(table.index(0, 2));
    QTest::keyClick(&view, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(table.sortColumn(), 2);
    EXPECT_TRUE(table.ascending());
}

} // namespace
} // namespace quillbrae
