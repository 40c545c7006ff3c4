/*
 * Checks that a new dataset takes the given project, name and origin, and gets a non-null id and a
 * creation time no earlier than the test's start. It also checks that a null project and no origin
 * are both allowed.
 */
#include "ResearchEntities/DatasetEntity.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(DatasetEntity, BelongsToTheGivenProjectUnderTheGivenNameAndOrigin)
{
    const auto project = std::make_shared<ResearchProject>("Survey");
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const DatasetEntity dataset(project, "Survey", DatasetOrigin::citations);
    EXPECT_FALSE(dataset.id().isNull());
    EXPECT_EQ(dataset.project(), project);
    EXPECT_EQ(dataset.name(), "Survey");
    EXPECT_EQ(dataset.origin(), QString("citations"));
    EXPECT_GE(dataset.createdAt(), before);

    const DatasetEntity loose(nullptr, "Loose", std::nullopt);
    EXPECT_EQ(loose.project(), nullptr);
    EXPECT_FALSE(loose.origin().has_value());
}

} // namespace
} // namespace quillbrae
