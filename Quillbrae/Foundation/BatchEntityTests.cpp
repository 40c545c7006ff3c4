#include "Foundation/BatchEntity.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(BatchEntity, StartsCreatedAcademicAndEmpty)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const BatchEntity batch("Batch 1", "archive", "");
    EXPECT_FALSE(batch.id().isNull());
    EXPECT_EQ(batch.name(), "Batch 1");
    EXPECT_GE(batch.createdAt(), before);
    EXPECT_LE(batch.createdAt(), QDateTime::currentDateTimeUtc());
    EXPECT_EQ(batch.kind(), "academic");
    EXPECT_EQ(batch.sourceBookmarkArchive(), "archive");
    EXPECT_EQ(batch.destinationBookmarkData(), "");
    EXPECT_FALSE(batch.perceptualGroupsData().has_value());
    EXPECT_EQ(batch.skippedFileCount(), 0);
    EXPECT_TRUE(batch.renameJournalData().isEmpty());
    EXPECT_EQ(batch.state(), "created");
    EXPECT_TRUE(batch.documents().empty());
    EXPECT_NE(BatchEntity("Batch 1", "archive", "").id(), batch.id());
}

} // namespace
} // namespace quillbrae
