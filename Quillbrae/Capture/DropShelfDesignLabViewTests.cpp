/*
 * Tests for the design lab. It shows the sample until a capture arrives and again after a clear. A
 * failure leaves the batch in place. The cards sit side by side at standard sizes and stack at
 * accessibility sizes. The lab has no buttons.
 */
#include "Capture/DropShelfDesignLabView.h"

#include "Capture/CustodyTicketView.h"
#include "Capture/DesignLabSampleBatch.h"
#include "Capture/DropShelfStore.h"
#include "Capture/RoutingLedgerView.h"

#include "CaptureAccessRecorder.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::CaptureAccessRecorder;

class DropShelfDesignLabViewTest : public ::testing::Test {
protected:
    CaptureAccessRecorder access;
    // A real store with system file access, the routing policy and the recorder's store, so a
    // capture goes through the real intake path.
    DropShelfStore store{
        DropShelfIntakeWorker(DropShelfFileAccess::system(), CaptureRoutingPolicy(), access.makeStore())};
};

TEST_F(DropShelfDesignLabViewTest, BothVariantsShowTheSampleUntilACaptureAndAgainAfterClear)
{
    DropShelfDesignLabView lab(store);
    EXPECT_EQ(lab.displayedBatch(), designLabSampleBatch());
    EXPECT_EQ(lab.ledger()->batch(), designLabSampleBatch());
    EXPECT_EQ(lab.ticket()->batch(), designLabSampleBatch());
    EXPECT_EQ(lab.ledger()->rowHeight(), 78);

    // Intake finishes later, so the test polls until the store is ready before comparing.
    store.capture({QUrl("https://example.org/table.csv")}, CaptureIntake::drop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready(); }));
    EXPECT_EQ(lab.ledger()->batch(), *store.batch());
    EXPECT_EQ(lab.ticket()->batch(), *store.batch());

    store.fail("Copy a file or an HTTP link, then try again.");
    // Only the ledger is checked here; the ticket follows the same signal.
    EXPECT_EQ(lab.ledger()->batch(), *store.batch()) << "a failure keeps the batch, and the lab with it";

    store.clear();
    EXPECT_EQ(lab.ledger()->batch(), designLabSampleBatch());
    EXPECT_EQ(lab.ticket()->batch(), designLabSampleBatch());
}

TEST_F(DropShelfDesignLabViewTest, TheCardsStandSideBySideAndBeginTheirContentAtOneHeight)
{
    DropShelfDesignLabView lab(store);
    // Wider than the 940-pixel minimum, so the side-by-side layout has room.
    lab.resize(1040, 720);
    lab.show();
    QCoreApplication::processEvents();

    EXPECT_TRUE(lab.cardsSideBySide());
    EXPECT_EQ(lab.minimumSize(), QSize(940, 620));
    const QPoint ledger = lab.ledger()->mapTo(&lab, QPoint());
    const QPoint ticket = lab.ticket()->mapTo(&lab, QPoint());
    EXPECT_EQ(ledger.y(), ticket.y());
    EXPECT_LT(ledger.x(), ticket.x());
    for (auto* label : lab.findChildren<QLabel*>()) {
        if (label->text().startsWith("Makes the batch") || label->text().startsWith("Keeps every route")) {
            // Checks each subtitle keeps the 38-pixel minimum that lines up the two cards'
            // content.
            EXPECT_GE(label->height(), 38) << label->text().toStdString();
        }
    }
}

TEST_F(DropShelfDesignLabViewTest, AtAccessibilityTextSizesTheCardsStackAndTheWindowMayNarrow)
{
    QWidget host;
    QFont large = host.font();
    large.setPointSizeF(20);
    // Set on the host, so the lab only inherits the font and must react to it through its change
    // event.
    host.setFont(large);
    auto* lab = new DropShelfDesignLabView(store, &host);
    lab->resize(700, 1400);
    host.show();
    QCoreApplication::processEvents();

    EXPECT_FALSE(lab->cardsSideBySide());
    EXPECT_EQ(lab->minimumSize(), QSize(640, 620));
    EXPECT_LT(lab->ledger()->mapTo(lab, QPoint()).y(), lab->ticket()->mapTo(lab, QPoint()).y());
}

TEST_F(DropShelfDesignLabViewTest, OffersNoControlThatCouldChangeAnything)
{
    DropShelfDesignLabView lab(store);
    // Any button found anywhere under the lab fails the test.
    EXPECT_TRUE(lab.findChildren<QAbstractButton*>().isEmpty());
}

} // namespace
} // namespace quillbrae
