/*
 * Checks the defaults of a new dataset version, and checks that nextVersionNumber counts from the
 * highest existing number rather than from the number of versions.
 */
#include "ResearchEntities/DatasetVersionEntity.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(DatasetVersionEntity, StartsAsAnAcceptedEmptyCitationVersion)
{
    const auto dataset = std::make_shared<DatasetEntity>(nullptr, "Citations", DatasetOrigin::citations);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // The number and hash are stored as given, while the format, content fields and acceptance
    // come from the constructor's citation defaults.
    const DatasetVersionEntity version(dataset, 3, "abc");
    EXPECT_FALSE(version.id().isNull());
    EXPECT_EQ(version.dataset(), dataset);
    EXPECT_EQ(version.versionNumber(), 3);
    EXPECT_EQ(version.scopeHash(), "abc");
    EXPECT_GE(version.createdAt(), before);
    EXPECT_EQ(version.format(), QString("citationRecords"));
    // Present but empty, not absent.
    ASSERT_TRUE(version.contentHash().has_value());
    EXPECT_TRUE(version.contentHash()->isEmpty());
    ASSERT_TRUE(version.sourceName().has_value());
    EXPECT_TRUE(version.sourceName()->isEmpty());
    EXPECT_EQ(version.rowCount(), 0);
    EXPECT_EQ(version.isAccepted(), true);
    EXPECT_TRUE(version.recordsData().isEmpty());
    EXPECT_FALSE(version.schemaData().has_value());
}

TEST(DatasetVersionEntity, TheNextNumberFollowsTheHighestNotTheCount)
{
    const auto dataset = std::make_shared<DatasetEntity>(nullptr, "Citations", DatasetOrigin::citations);
    // Builds versions of one dataset with the given numbers; only versionNumber matters to
    // nextVersionNumber.
    const auto versions = [&](std::initializer_list<std::int64_t> numbers) {
        std::vector<std::shared_ptr<DatasetVersionEntity>> made;
        for (const auto number : numbers)
            made.push_back(std::make_shared<DatasetVersionEntity>(dataset, number, "hash"));
        return made;
    };
    EXPECT_EQ(nextVersionNumber({}), 1);
    EXPECT_EQ(nextVersionNumber(versions({1})), 2);
    // With a gap, {1, 3} gives 4, not 3, and the reversed order gives the same result, since only
    // the maximum counts.
    EXPECT_EQ(nextVersionNumber(versions({1, 3})), 4);
    EXPECT_EQ(nextVersionNumber(versions({3, 1})), 4);
}

} // namespace
} // namespace quillbrae
