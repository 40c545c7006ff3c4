#pragma once
// Test-only: opening the rename sheet from a batch screen as a user does.

#include "LibraryFiles/RenameSheet.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbrae::testing {

// Presses the screen's Rename action and waits until the sheet it opens has counted.
inline RenameSheet* openRenameSheet(QWidget* batchScreen)
{
    auto* rename = batchScreen->findChild<QAbstractButton*>(QStringLiteral("renameInPlace"));
    EXPECT_NE(rename, nullptr);
    if (!rename)
        return nullptr;
    EXPECT_TRUE(rename->isEnabled());
    QTest::mouseClick(rename, Qt::LeftButton);
    RenameSheet* sheet = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        sheet = batchScreen->findChild<RenameSheet*>();
        return sheet && sheet->isVisible() && !sheet->findChild<QProgressBar*>()->isVisible();
    }));
    return sheet;
}

} // namespace quillbrae::testing
