/*
 * Widget tests of TabularPreviewTableView and its model on a sample of three rows and three
 * columns. The sample holds text with markup characters, an empty string, nulls, a column name one
 * character past the limit and a cell well past it. The fixture lays the view out between two
 * buttons in a window and gives it the sample before each test. Tests then check the model's
 * output, the accessibility interfaces Qt builds from the model's roles, focus movement by Tab and
 * arrow keys, and replacement by a smaller table.
 */
#include "DataWorkbench/TabularPreviewTableView.h"

#include "DataWorkbench/TabularPreviewTableModel.h"

#include "Tabular/TabularDataset.h"

#include "TabularValueShorthands.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>

namespace quillbrae {
namespace {

using testing::integer;
using testing::null;
using testing::text;

// One character past the 160-character limit, so this column's header is cut.
const std::string kLongName = std::string(161, 'n');
// Past the limit, so the first row's cell in this column is cut as well.
const std::string kLongText = std::string(170, 't');

TabularPreviewTable sampleTable()
{
    // Row index 1 holds an empty string and two nulls. They give age and the long column each "1
    // null" in their headers and leave site with none.
    const TabularDataset dataset(
        {{"site", TabularType::string}, {"age", TabularType::integer}, {kLongName, TabularType::string}},
        {{text("<b>Ghent</b>"), integer(31), text(kLongText)},
         {text(""), null, null},
         {text("Lyon"), integer(40), text("x")}},
        {});
    return TabularPreviewTable::make(dataset, {});
}

class TabularPreviewTableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The layout reparents the three widgets to window, which deletes them with itself; the
        // fixture keeps plain pointers to them.
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(view);
        layout->addWidget(after);
        // setTable also sizes the columns, which the width check at the end of the first test
        // depends on.
        view->setTable(table);
    }

    // Qt may return null here, so each test asserts before using it.
    QAccessibleInterface* accessible() { return QAccessible::queryAccessibleInterface(view); }

    // Declared before window and the widgets, so it is built before SetUp hands it to the view.
    const TabularPreviewTable table = sampleTable();
    QWidget window;
    QPushButton* before = new QPushButton("Before");
    TabularPreviewTableView* view = new TabularPreviewTableView;
    QPushButton* after = new QPushButton("After");
};

TEST_F(TabularPreviewTableViewTest, ShowsRowNumbersThenOneColumnPerPreviewColumn)
{
    const QAbstractItemModel& model = view->previewModel();
    ASSERT_EQ(model.rowCount(), 3);
    // Three preview columns plus the row-number column.
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Row");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "age\ninteger · 1 null");
    // The 161-character name is cut to 160 plus the ellipsis before the line with the type and
    // null count.
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QString(160, 'n') + QChar(0x2026) + "\nstring · 1 null");
    // Row index 2 displays its 1-based number.
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "3");
    // Outside text is given as it is; the view draws it as plain text.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "<b>Ghent</b>");
    // Row index 1 of the site column holds the empty string; the age column beside it holds a
    // null.
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "Empty string");
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "Null");
    EXPECT_EQ(model.data(model.index(0, 3), Qt::ToolTipRole).toString(), "Content truncated");
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString(), "Header truncated");
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Column 0, the row numbers, is left out because only value columns get the 120-pixel minimum.
    for (int column = 1; column < model.columnCount(); ++column)
        EXPECT_GE(view->columnWidth(column), 120) << column;
}

TEST_F(TabularPreviewTableViewTest, NamesTheTableItsHeadersAndItsCellsForAssistiveTechnologies)
{
    QAccessibleInterface* interface = accessible();
    ASSERT_NE(interface, nullptr);
    EXPECT_EQ(interface->text(QAccessible::Name), table.accessibilitySummary());
    EXPECT_TRUE(table.accessibilitySummary().startsWith("Dataset preview. Showing 3 of 3 rows and 3 of 3 columns."));

    QAccessibleTableInterface* grid = interface->tableInterface();
    ASSERT_NE(grid, nullptr);
    struct CellCase {
        int row;
        int column;
        QString name;
        QString description;
    };
    // The row-number cell has a name but no description, because the model gives no description
    // role for column 0.
    const CellCase cells[] = {
        {0, 0, "Row 1", ""},
        {0, 1, "Row 1, column site", "<b>Ghent</b>"},
        {1, 1, "Row 2, column site", "empty string"},
        {1, 2, "Row 2, column age", "null"},
        {0, 3, "Row 1, column " + QString(160, 'n') + QChar(0x2026),
         QString(160, 't') + QChar(0x2026) + ", content truncated"},
    };
    for (const CellCase& expected : cells) {
        SCOPED_TRACE(expected.name.toStdString());
        QAccessibleInterface* cell = grid->cellAt(expected.row, expected.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), expected.name);
        EXPECT_EQ(cell->text(QAccessible::Description), expected.description);
    }

    QStringList headers;
    // Collects only children whose role is ColumnHeader, ignoring the cells among the table's
    // children.
    for (int index = 0; index < interface->childCount(); ++index) {
        if (QAccessibleInterface* child = interface->child(index); child->role() == QAccessible::ColumnHeader)
            headers.append(child->text(QAccessible::Name));
    }
    // The header names use the plural "1 null values", unlike the preview's own column
    // descriptions, which use the singular.
    EXPECT_EQ(headers,
              (QStringList{"Row", "Column site, inferred type string, 0 null values",
                           "Column age, inferred type integer, 1 null values",
                           "Column " + QString(160, 'n') + QChar(0x2026)
                               + ", inferred type string, 1 null values, header truncated"}));
}

TEST_F(TabularPreviewTableViewTest, IsReachedWalkedAndLeftWithTheKeyboard)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    // Tab from the button placed before the view must move focus to the view.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view);

    view->setCurrentIndex(view->model()->index(0, 1));
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down);
    // Right and then Down from (0,1) end one column and one row on, at (1,2).
    EXPECT_EQ(view->currentIndex(), view->model()->index(1, 2));

    view->setCurrentIndex(view->model()->index(0, 1));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // Control+C gives the raw text of the current cell, markup characters included.
    EXPECT_EQ(QApplication::clipboard()->text(), "<b>Ghent</b>") << "the text can be taken";

    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after) << "Tab leaves the table instead of walking its cells";
}

TEST_F(TabularPreviewTableViewTest, ANewTableReplacesTheOldOneAndItsSpokenSummary)
{
    const TabularPreviewTable small =
        TabularPreviewTable::make(TabularDataset({{"n", TabularType::integer}}, {{integer(1)}}, {}), {});
    // A one-column dataset gives two model columns, counting the row numbers.
    view->setTable(small);
    EXPECT_EQ(view->previewModel().rowCount(), 1);
    EXPECT_EQ(view->previewModel().columnCount(), 2);
    // The accessible name follows the new table, not the one from SetUp.
    EXPECT_EQ(view->accessibleName(), small.accessibilitySummary());
}

} // namespace
} // namespace quillbrae
