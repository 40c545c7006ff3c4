/*
 * Google Test cases that build the lab at 1200 by 800 and show it, then check four things: the
 * starting selections and texts, that each preview's buttons move only their own selection, the
 * sizes of the rail and the tab bar, and that a large font stacks the cards. Buttons and panels
 * are found through the lab's accessors or by object name.
 */
#include "WorkbenchShell/WorkbenchShellDesignLabView.h"

#include "WorkbenchShell/WorkbenchEntryButton.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// The three workspaces that both previews have buttons for; the counting helpers look up each one.
constexpr auto kWorkspaces = {WorkbenchWorkspace::papers, WorkbenchWorkspace::filesMedia,
                              WorkbenchWorkspace::dataVisualize};

QString panelText(const QWidget* panel, const char* name)
{
    // Reads the text of a label inside a panel by object name, such as panel-title and
    // panel-summary set by WorkspacePanel.
    return panel->findChild<QLabel*>(QLatin1String(name))->text();
}

class WorkbenchShellDesignLabViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Wider than the 1040 minimum, so the cards start side by side; showing the lab makes the
        // layouts assign the geometry that the size test reads.
        lab.resize(1200, 800);
        lab.show();
    }

    int selectedRailButtons() const
    {
        int count = 0;
        // Each isSelected() adds 1 when true and 0 when false, so the result is the number of
        // selected buttons.
        for (const auto workspace : kWorkspaces)
            count += lab.railButton(workspace)->isSelected();
        return count;
    }
    int selectedTabButtons() const
    {
        int count = 0;
        for (const auto workspace : kWorkspaces)
            count += lab.tabButton(workspace)->isSelected();
        return count;
    }

    WorkbenchShellDesignLabView lab;
};

TEST_F(WorkbenchShellDesignLabViewTest, BothCardsStartOnFilesAndMedia)
{
    EXPECT_EQ(lab.railSelection(), WorkbenchWorkspace::filesMedia);
    EXPECT_EQ(lab.tabSelection(), WorkbenchWorkspace::filesMedia);
    EXPECT_TRUE(lab.railButton(WorkbenchWorkspace::filesMedia)->isSelected());
    EXPECT_TRUE(lab.tabButton(WorkbenchWorkspace::filesMedia)->isSelected());
    EXPECT_EQ(selectedRailButtons(), 1);
    EXPECT_EQ(selectedTabButtons(), 1);
    // Both panels show the same Files & Media texts and the same footnote at the start.
    for (const QWidget* panel : {lab.railPanel(), lab.tabPanel()}) {
        EXPECT_EQ(panelText(panel, "panel-title"), "Files & Media");
        EXPECT_EQ(panelText(panel, "panel-summary"),
                  "Capture a mixed batch, inspect provenance, and review where each item belongs.");
        EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("footnote"))->accessibleName(),
                  "Workspace content remains independently navigable");
    }
    EXPECT_EQ(lab.findChild<QWidget*>(QStringLiteral("read-only-mark"))->accessibleName(),
              "Navigation prototype \u00B7 No files changed");
    QStringList titles;
    // The titles are collected by the object name card-title, which treatmentCard gives to each
    // card's title.
    for (const QLabel* title : lab.findChildren<QLabel*>(QStringLiteral("card-title")))
        titles << title->text();
    EXPECT_EQ(titles, (QStringList{"A \u00B7 Instrument Rail", "B \u00B7 Header Tabs"}));
}

TEST_F(WorkbenchShellDesignLabViewTest, EachCardChangesOnlyThroughItsOwnButtons)
{
    lab.railButton(WorkbenchWorkspace::dataVisualize)->click();
    EXPECT_EQ(lab.railSelection(), WorkbenchWorkspace::dataVisualize);
    // The rail press leaves the tab selection at its starting value.
    EXPECT_EQ(lab.tabSelection(), WorkbenchWorkspace::filesMedia);
    EXPECT_EQ(panelText(lab.railPanel(), "panel-title"), "Data & Visualize");
    EXPECT_EQ(panelText(lab.tabPanel(), "panel-title"), "Files & Media");
    EXPECT_EQ(selectedRailButtons(), 1);

    lab.tabButton(WorkbenchWorkspace::papers)->click();
    EXPECT_EQ(lab.tabSelection(), WorkbenchWorkspace::papers);
    EXPECT_EQ(lab.railSelection(), WorkbenchWorkspace::dataVisualize);
    EXPECT_EQ(panelText(lab.tabPanel(), "panel-title"), "Papers");
    EXPECT_EQ(panelText(lab.tabPanel(), "panel-summary"),
              "Inventory papers, verify citations, review names, consolidate, and export.");

    // Pressing the already selected tab again must keep it selected, with still exactly one tab
    // marked.
    lab.tabButton(WorkbenchWorkspace::papers)->click();
    EXPECT_EQ(lab.tabSelection(), WorkbenchWorkspace::papers);
    EXPECT_EQ(selectedTabButtons(), 1);
}

TEST_F(WorkbenchShellDesignLabViewTest, TheRailIsNarrowAndTheTabsFillTheirBar)
{
    const QWidget* rail = lab.findChild<QWidget*>(QStringLiteral("preview-rail"));
    EXPECT_EQ(rail->width(), 112);
    EXPECT_GE(rail->height(), 390);
    EXPECT_GE(lab.railButton(WorkbenchWorkspace::papers)->height(), 68);
    EXPECT_GE(lab.tabButton(WorkbenchWorkspace::papers)->height(), 34);
    EXPECT_GE(lab.railPanel()->height(), 390);
    const QWidget* bar = lab.findChild<QWidget*>(QStringLiteral("preview-tabs"));
    int buttons = 0;
    for (const auto workspace : kWorkspaces)
        buttons += lab.tabButton(workspace)->width();
    // The three tab widths plus two 6-pixel gaps and two 10-pixel margins should fill the bar,
    // within 3 pixels of rounding.
    EXPECT_GE(buttons + 2 * 6 + 2 * 10, bar->width() - 3);
    // The rail's trailing stretch should keep even this button in the upper half of the rail.
    EXPECT_LT(lab.railButton(WorkbenchWorkspace::dataVisualize)->y(), rail->height() / 2)
        << "the buttons sit at the top";
}

TEST_F(WorkbenchShellDesignLabViewTest, AtAccessibilityTextSizesTheCardsStack)
{
    EXPECT_TRUE(lab.cardsSideBySide());
    EXPECT_EQ(lab.minimumWidth(), 1040);
    EXPECT_EQ(lab.minimumHeight(), 700);
    QFont large = lab.font();
    // The test treats 20 points as an accessibility text size; setFont sends the FontChange that
    // makes the lab call applyTextSize.
    large.setPointSizeF(20);
    lab.setFont(large);
    EXPECT_FALSE(lab.cardsSideBySide());
    EXPECT_EQ(lab.minimumWidth(), 680);
}

} // namespace
} // namespace quillbrae
