#include "ResearchEntities/VisualizationSpecEntity.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(VisualizationSpecEntity, StartsWithTheGivenSpecificationCreatedAndUpdatedNow)
{
    const auto project = std::make_shared<ResearchProject>("Charts");
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const VisualizationSpecEntity visualization(project, "Years", R"({"mark":"bar"})");
    EXPECT_FALSE(visualization.id().isNull());
    EXPECT_EQ(visualization.project(), project);
    EXPECT_EQ(visualization.title(), "Years");
    EXPECT_EQ(visualization.specificationData(), R"({"mark":"bar"})");
    EXPECT_GE(visualization.createdAt(), before);
    EXPECT_EQ(visualization.updatedAt(), visualization.createdAt());
}

} // namespace
} // namespace quillbrae
