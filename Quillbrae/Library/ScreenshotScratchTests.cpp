/*
 * Builds a batch of 300 documents with seeded random fields and shows it in an InventoryView. The
 * test waits for the likely-duplicate count, accepts all verified documents, selects a row and
 * saves an image of the view. It then searches for text that matches nothing and saves a second
 * image. Seed 7 gives the same batch on each run. Beyond the window being exposed, nothing is
 * asserted.
 */
#include "Library/InventoryView.h"
#include "Library/InventoryTable.h"
#include "InventoryTestBatch.h"
#include <QTest>
#include <QMenu>
#include <QContextMenuEvent>
#include <QApplication>
#include <gtest/gtest.h>
#include <QRandomGenerator>

namespace quillbrae {
TEST(Screenshot, Grab)
{
    testing::InventoryBatch batch;
    batch.batch->setName("Reading list \u2014 Mar 14");
    batch.batch->setSkippedFileCount(4);
    const char* words[] = {"Learning", "Deep", "Networks", "Graph", "Theory", "Protein", "Folding", "Quantum", "Measurement", "Climate", "Models", "Ocean", "Survey", "Analysis", "Robust", "Inference", "Bayesian", "Causal", "Language", "Vision"};
    const char* authors[] = {"Lovelace, Ada", "Turing, Alan", "Hopper, Grace", "Noether, Emmy", "Curie, Marie", "Shannon, Claude", "Franklin, Rosalind", "Gödel, Kurt"};
    QRandomGenerator random(7);
    for (int i = 0; i < 300; ++i) {
        testing::InventoryFields f;
        // Years cycle through 2000–2023 and words through the 20 in the list; the index keeps
        // every path unique.
        f.path = QStringLiteral("papers/%1/%2-%3.pdf").arg(2000 + i % 24).arg(words[i % 20]).arg(i);
        // kind 0 to 9 drives the fields below. Kinds 0 and 1 get no title, author, year or DOI.
        // Kinds 0–3 need review, and 6–9 count as reviewed by the user. Kinds 5 and 6 come from
        // crossref and need no review. Kind 7 is marked copied, and some of kind 9 are excluded.
        const int kind = random.bounded(10);
        if (kind > 1) {
            QString title;
            for (int w = 0, n = 3 + random.bounded(6); w < n; ++w) title += (w ? " " : "") + QString(words[random.bounded(20)]);
            f.title = title;
            f.author = authors[random.bounded(8)];
            f.year = QString::number(1990 + random.bounded(35));
            if (random.bounded(2)) f.doi = QStringLiteral("10.%1/j.%2").arg(1000 + random.bounded(9000)).arg(random.bounded(99999));
        }
        f.needsReview = kind == 2 || kind == 3 || kind < 2;
        f.reviewedByUser = kind >= 6;
        f.excluded = kind == 9 && random.bounded(3) == 0;
        if (kind == 5 || kind == 6) { f.source = "crossref"; f.needsReview = false; }
        f.extractionState = kind == 0 ? DocumentExtractionState::failed : (kind == 1 ? DocumentExtractionState::pending : DocumentExtractionState::extracted);
        if (kind == 7) f.consolidationOutcome = "copied";
        // Documents 0, 37, …, 296 share one digest, nine in all.
        if (i % 37 == 0) f.sha256 = QString(64, u'f');
        batch.add(f);
    }
    batch.context().save();
    InventoryView view(batch.batch, [] {}, batch.environment());
    view.resize(1180, 760);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Waits for the background count so that the image shows its result.
    QTest::qWaitFor([&] { return !view.model().isCountingLikelyDuplicates(); });
    view.model().acceptAllVerified();
    auto* table = view.findChild<InventoryTable*>();
    table->selectRow(2);
    // The short waits let the view repaint before each grab.
    QTest::qWait(50);
    view.grab().save("/tmp/inventory.png");
    view.model().setSearchText("zzqx");
    QTest::qWait(20);
    view.grab().save("/tmp/inventory-noresults.png");
}
}
