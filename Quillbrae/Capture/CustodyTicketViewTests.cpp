/*
 * Tests for the custody ticket: how many item rows it shows and how it counts the rest, its route
 * counts and spoken names, its batch line and total size, and how it rearranges at accessibility
 * text sizes. The helpers build batches from item drafts. Items get ids 1, 2, 3…, and routes cycle
 * through the four values, so a test can tell which item fills each row.
 */
#include "Capture/CustodyTicketView.h"

#include "Capture/DropShelfSummary.h"

#include "WorkbenchTestDrafts.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// A local-file draft whose id, reference id and name all come from `n`; for example, `n` 3 gives
// "file-3" and "item-3.pdf". Its size is 1000 bytes unless `bytes` says otherwise.
ItemDraft fileItem(std::uint8_t n, WorkbenchRoute route, std::int64_t bytes = 1000)
{
    ItemDraft draft;
    draft.id = testID(n);
    draft.referenceID = "file-" + std::to_string(n);
    draft.originalName = "item-" + std::to_string(n) + ".pdf";
    draft.route = route;
    draft.byteCount = bytes;
    return draft;
}

// The batch id defaults to `testID(100)`, which stays apart from the item ids that `files` gives
// out, 1 through `count`.
CaptureBatch batchOf(std::vector<ItemDraft> items, UUID id = testID(100))
{
    BatchDraft batch;
    batch.id = id;
    batch.items = std::move(items);
    return batch.build();
}

// Item `n` gets route `n % 4`, so any four items in a row cover every route once.
std::vector<ItemDraft> files(int count)
{
    std::vector<ItemDraft> items;
    for (int n = 1; n <= count; ++n)
        items.push_back(fileItem(std::uint8_t(n), WorkbenchRoute(n % 4)));
    return items;
}

// The dividers between the item rows: those below the route counts.
int rowDividers(const CustodyTicketView& ticket)
{
    // Only horizontal lines below the first row's top are counted, which leaves out the divider
    // under the route counts. With no rows, nothing counts.
    const auto rows = ticket.itemRows();
    int dividers = 0;
    for (auto* line : ticket.findChildren<QFrame*>())
        if (line->frameShape() == QFrame::HLine && !rows.empty() && line->y() > rows.front()->y())
            ++dividers;
    return dividers;
}

TEST(CustodyTicketView, ShowsAtMostSixRowsAndCountsTheRest)
{
    struct Case {
        int items;
        int rows;
        QString remainder; // empty: no remainder line
    };
    // Six is the ceiling: 7 items show 6 rows and a remainder of 1, and 12 show 6 with a remainder
    // of 6. At 6 or fewer there is no remainder line.
    const Case cases[] = {
        {1, 1, {}},
        {6, 6, {}},
        {7, 6, "1 more items in this batch"},
        {12, 6, "6 more items in this batch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        CustodyTicketView ticket(batchOf(files(c.items)));
        // Sized and shown so the layout gives the dividers and rows real positions to compare.
        ticket.resize(480, 700);
        ticket.show();

        const auto rows = ticket.itemRows();
        ASSERT_EQ(int(rows.size()), c.rows);
        for (std::size_t index = 0; index < rows.size(); ++index)
            EXPECT_EQ(rows[index]->item().id(), testID(std::uint8_t(index + 1)));
        // One divider between each pair of neighbouring rows, so there is one fewer divider than
        // rows.
        EXPECT_EQ(rowDividers(ticket), c.rows - 1);
        if (c.remainder.isEmpty())
            EXPECT_EQ(ticket.remainderLabel(), nullptr);
        else
            EXPECT_EQ(ticket.remainderLabel()->text(), c.remainder);
    }
}

TEST(CustodyTicketView, CountsEveryRouteAndSpeaksEachCellRowAndTheWhole)
{
    ItemDraft link = linkDraft(3, "https://example.org/table.csv");
    link.originalName = "table.csv";
    link.route = WorkbenchRoute::data;
    link.byteCount = 500;
    link.explanation = "Link only; route inferred from its name. Nothing was downloaded.";
    const CaptureBatch batch =
        batchOf({fileItem(1, WorkbenchRoute::papers, 1'500'000), fileItem(2, WorkbenchRoute::papers, 600'000), link},
                UUID::parse("73544a48-4e9f-4b4a-933d-55f4ac40f676").value());
    CustodyTicketView ticket(batch);

    EXPECT_EQ(ticket.accessibleName(), DropShelfSummary(batch).accessibilitySummary());
    const auto cells = ticket.routeCells();
    ASSERT_EQ(cells.size(), 4U);
    // Cells come in route order, with counts 2, 1, 0 and 0, so their sum must equal the three
    // items.
    const QString spoken[] = {"Papers, 2 items", "Data, 1 items", "Media, 0 items", "Needs route, 0 items"};
    int total = 0;
    for (std::size_t index = 0; index < 4; ++index) {
        EXPECT_EQ(cells[index]->accessibleName(), spoken[index]);
        total += cells[index]->count();
    }
    EXPECT_EQ(total, 3);

    const auto rows = ticket.itemRows();
    ASSERT_EQ(rows.size(), 3U);
    // A row's spoken name joins the item name, "Proposed for" with its route, and the route
    // explanation.
    EXPECT_EQ(rows[0]->accessibleName(), "item-1.pdf. Proposed for Papers. Recognized paper or document format.");
    EXPECT_EQ(rows[2]->accessibleName(),
              "table.csv. Proposed for Data. Link only; route inferred from its name. Nothing was downloaded..");
    // A link has no content hash, so its fingerprint reads as a fixed phrase.
    EXPECT_EQ(fingerprintLabel(rows[2]->item()), "Link only");

    EXPECT_EQ(CustodyTicketView::batchLine(batch), "Batch 73544A48");
    EXPECT_EQ(CustodyTicketView::totalSize(batch), "2.1 MB") << "links count too";
}

TEST(CustodyTicketView, AtAccessibilityTextSizesTheCountsFormAGridAndRowsStack)
{
    // The large font goes on the host, so the ticket only inherits it. That checks the ticket
    // reacts to an inherited font change.
    QWidget host;
    QFont large = host.font();
    large.setPointSizeF(20);
    host.setFont(large);
    auto* ticket = new CustodyTicketView(batchOf(files(2)), &host);
    ticket->resize(560, 900);
    host.show();
    // Lets the font change and the layout that follows reach the widgets before positions are
    // read.
    QCoreApplication::processEvents();

    const auto cells = ticket->routeCells();
    // The grid is two by two: cells 0 and 1 share a row, and cell 2 starts the next row at cell
    // 0's x.
    EXPECT_EQ(cells[0]->y(), cells[1]->y());
    EXPECT_LT(cells[0]->y(), cells[2]->y());
    EXPECT_EQ(cells[0]->x(), cells[2]->x());
    for (auto* row : ticket->itemRows())
        EXPECT_TRUE(row->isStacked());

    // Going back to a standard size must undo both the grid and the stacked rows, so the ticket
    // rebuilds on every font change and not only on the first.
    large.setPointSizeF(10);
    host.setFont(large);
    QCoreApplication::processEvents();
    const auto standardCells = ticket->routeCells();
    EXPECT_EQ(standardCells[0]->y(), standardCells[3]->y()) << "one row of four";
    for (auto* row : ticket->itemRows())
        EXPECT_FALSE(row->isStacked());
}

} // namespace
} // namespace quillbrae
