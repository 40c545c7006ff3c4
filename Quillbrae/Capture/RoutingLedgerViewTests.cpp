/*
 * Tests RoutingLedgerView and its cards. A table of batches checks the lines and spoken label that
 * cardContent derives for one route. Widget tests then check the standard layout, the switch to
 * and from the stacked accessibility layout on a font change, the replacement of cards by a new
 * batch, and the trace geometry. Batches are built from item drafts with small numeric IDs.
 */
#include "Capture/RoutingLedgerView.h"

#include "WorkbenchTestDrafts.h"

#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Kind = RouteCardLine::Kind;

// Items default to a document explanation; only the Needs route cases pass their own, since only
// that card shows it.
ItemDraft namedFile(std::uint8_t n, std::string name, WorkbenchRoute route,
                    std::string explanation = "Recognized paper or document format")
{
    ItemDraft draft;
    draft.id = testID(n);
    draft.referenceID = "file-" + std::to_string(n);
    draft.originalName = std::move(name);
    draft.route = route;
    draft.explanation = std::move(explanation);
    return draft;
}

ItemDraft namedLink(std::uint8_t n, std::string name, WorkbenchRoute route)
{
    // Starting from linkDraft makes the item's source a link, which cardContent counts for the
    // links line; the name and explanation are then replaced.
    ItemDraft draft = linkDraft(n, "https://example.org/" + name);
    draft.originalName = std::move(name);
    draft.route = route;
    draft.explanation = "Link only; route inferred from its name. Nothing was downloaded.";
    return draft;
}

CaptureBatch batchOf(std::vector<ItemDraft> items)
{
    BatchDraft batch;
    batch.items = std::move(items);
    return batch.build();
}

// Files f1.csv to fN.csv with IDs 1 to N, all on one route.
std::vector<ItemDraft> numberedFiles(int count, WorkbenchRoute route)
{
    std::vector<ItemDraft> items;
    for (int n = 1; n <= count; ++n)
        items.push_back(namedFile(std::uint8_t(n), "f" + std::to_string(n) + ".csv", route));
    return items;
}

TEST(RoutingLedgerView, EachCardNamesTheFirstItemsCountsTheRestAndWarnsOfLinks)
{
    struct Case {
        const char* description;
        std::vector<ItemDraft> items;
        WorkbenchRoute route;
        int count;
        std::vector<RouteCardLine> lines;
        QString spoken;
    };
    // Each case checks one route of its batch, and the batch may hold items on other routes; in
    // the first case the papers item leaves Media empty.
    const Case cases[] = {
        {"a route without items",
         {namedFile(1, "a.pdf", WorkbenchRoute::papers)},
         WorkbenchRoute::media,
         0,
         {{Kind::empty, "No items proposed"}},
         "Media. 0 items"},
        {"one item",
         {namedFile(1, "a.pdf", WorkbenchRoute::papers)},
         WorkbenchRoute::papers,
         1,
         {{Kind::names, "a.pdf"}},
         "Papers. 1 item. a.pdf"},
        {"two items show both names and nothing more",
         {namedFile(1, "a.csv", WorkbenchRoute::data), namedFile(2, "b.csv", WorkbenchRoute::data)},
         WorkbenchRoute::data,
         2,
         {{Kind::names, "a.csv  \u00B7  b.csv"}},
         "Data. 2 items. a.csv, b.csv"},
        {"three items count one more",
         numberedFiles(3, WorkbenchRoute::data),
         WorkbenchRoute::data,
         3,
         {{Kind::names, "f1.csv  \u00B7  f2.csv"}, {Kind::remainder, "1 more"}},
         "Data. 3 items. f1.csv, f2.csv, f3.csv"},
        {"twelve items count ten more",
         numberedFiles(12, WorkbenchRoute::data),
         WorkbenchRoute::data,
         12,
         {{Kind::names, "f1.csv  \u00B7  f2.csv"}, {Kind::remainder, "10 more"}},
         "Data. 12 items. f1.csv, f2.csv, f3.csv, f4.csv, f5.csv, f6.csv, f7.csv, f8.csv, f9.csv, f10.csv, "
         "f11.csv, f12.csv"},
        {"the Needs route card says why its first item needs one",
         {namedFile(1, "archive.readme", WorkbenchRoute::inbox, "No safe automatic route")},
         WorkbenchRoute::inbox,
         1,
         {{Kind::names, "archive.readme"}, {Kind::explanation, "No safe automatic route"}},
         "Needs route. 1 item. archive.readme. No safe automatic route"},
        {"with three items it counts the rest instead, and still speaks the explanation",
         {namedFile(1, "x", WorkbenchRoute::inbox, "No safe automatic route"),
          namedFile(2, "y", WorkbenchRoute::inbox, "Folders need manual review"),
          namedFile(3, "z", WorkbenchRoute::inbox)},
         WorkbenchRoute::inbox,
         3,
         {{Kind::names, "x  \u00B7  y"}, {Kind::remainder, "1 more"}},
         "Needs route. 3 items. x, y, z. No safe automatic route"},
        {"a lone link",
         {namedLink(1, "table.csv", WorkbenchRoute::data)},
         WorkbenchRoute::data,
         1,
         {{Kind::names, "table.csv"}, {Kind::links, "1 link only \u00B7 not fetched"}},
         "Data. 1 item. table.csv. 1 link only, not fetched"},
        {"two links on the Needs route card",
         {namedLink(1, "page", WorkbenchRoute::inbox), namedLink(2, "site", WorkbenchRoute::inbox)},
         WorkbenchRoute::inbox,
         2,
         {{Kind::names, "page  \u00B7  site"},
          {Kind::explanation, "Link only; route inferred from its name. Nothing was downloaded."},
          {Kind::links, "2 links only \u00B7 not fetched"}},
         "Needs route. 2 items. page, site. 2 links only, not fetched. Link only; route inferred from its name. "
         "Nothing was downloaded."},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the case's description to any failure inside this loop.
        SCOPED_TRACE(c.description);
        const RouteCardContent content = RoutingLedgerView::cardContent(batchOf(c.items), c.route);
        EXPECT_EQ(content.route, c.route);
        EXPECT_EQ(content.itemCount, c.count);
        EXPECT_EQ(content.lines, c.lines);
        EXPECT_EQ(content.spokenLabel, c.spoken);
    }
}

TEST(RoutingLedgerView, TheStandardLayoutHasTheTraceAndCardsOfTheRowHeightInRouteOrder)
{
    // 78 is the row height, so the ledger needs four fixed cards plus gaps in height.
    RoutingLedgerView ledger(batchOf({namedFile(1, "a.pdf", WorkbenchRoute::papers)}), 78);
    ledger.resize(380, 400);
    ledger.show();

    ASSERT_NE(ledger.trace(), nullptr);
    // 34 wide, and 4 × 78 + 24 = 336 high.
    EXPECT_EQ(ledger.trace()->size(), QSize(34, 336));
    const auto cards = ledger.cards();
    ASSERT_EQ(cards.size(), 4U);
    int previousTop = -1;
    for (std::size_t index = 0; index < cards.size(); ++index) {
        EXPECT_EQ(cards[index]->content().route, WorkbenchRoute(index));
        EXPECT_EQ(cards[index]->height(), 78);
        // A strictly increasing y confirms that the cards stack in route order.
        EXPECT_GT(cards[index]->y(), previousTop);
        previousTop = cards[index]->y();
        EXPECT_EQ(cards[index]->accessibleName(), cards[index]->content().spokenLabel);
    }
}

TEST(RoutingLedgerView, AtAccessibilityTextSizesTheCardsStackWithoutTraceAndGrowToTheirContent)
{
    QWidget host;
    QFont large = host.font();
    // At 20 points the ledger takes its accessibility layout; at 10 points it takes the standard
    // one.
    large.setPointSizeF(20);
    host.setFont(large);
    // The ledger inherits the host's font, so it is built in the accessibility layout from the
    // start.
    auto* ledger = new RoutingLedgerView(
        batchOf({namedFile(1, std::string(120, 'n') + ".pdf", WorkbenchRoute::papers)}), 78, &host);
    ledger->resize(360, 900);
    host.show();

    EXPECT_EQ(ledger->trace(), nullptr);
    const auto cards = ledger->cards();
    ASSERT_EQ(cards.size(), 4U);
    EXPECT_TRUE(cards[0]->hasHeightForWidth());
    // The 120-character name wraps onto more lines on the first card than the card of an empty
    // route needs.
    EXPECT_GT(cards[0]->heightForWidth(360), cards[2]->heightForWidth(360)) << "the long name wraps";

    // Back to a standard size, the ledger takes its standard layout again.
    large.setPointSizeF(10);
    host.setFont(large);
    // Running the event loop lets the font change and the ledger's rebuild settle before the trace
    // and heights are checked.
    QCoreApplication::processEvents();
    ASSERT_NE(ledger->trace(), nullptr);
    EXPECT_EQ(ledger->cards()[0]->height(), 78);
}

TEST(RoutingLedgerView, ANewBatchReplacesTheCards)
{
    RoutingLedgerView ledger(batchOf({namedFile(1, "a.pdf", WorkbenchRoute::papers)}), 78);
    ledger.setBatch(batchOf(numberedFiles(2, WorkbenchRoute::data)));
    // The first card is now empty, and the data card, second in route order, holds both files.
    EXPECT_EQ(ledger.cards()[0]->content().itemCount, 0);
    EXPECT_EQ(ledger.cards()[1]->content().itemCount, 2);
}

TEST(RoutingLedgerView, TheTraceRunsFromItsEntryToTheCentreOfEachCard)
{
    const RoutingTrace trace = RoutingLedgerView::traceGeometry(QSizeF(34, 336));
    EXPECT_EQ(trace.trunk, QPolygonF({{3, 18}, {12, 18}, {12, 297}}));
    // With rows of 78 and gaps of 8, each centre is 78 / 2 + 86 × row.
    const double centres[] = {39, 125, 211, 297};
    for (std::size_t row = 0; row < 4; ++row)
        EXPECT_EQ(trace.branches.at(row), QLineF(12, centres[row], 34, centres[row])) << row;
}

} // namespace
} // namespace quillbrae
