/*
 * Checks that a new ResearchProject keeps its name and gets a non-null id, different from another
 * project with the same name. Its creation time falls within the test's window and equals its
 * update time, and it starts with no archive time.
 */
#include "ResearchEntities/ResearchProject.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(ResearchProject, StartsNamedCreatedAndUpdatedNowAndNotArchived)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const ResearchProject project("Untitled Data Project");
    EXPECT_FALSE(project.id().isNull());
    EXPECT_EQ(project.name(), "Untitled Data Project");
    EXPECT_GE(project.createdAt(), before);
    EXPECT_LE(project.createdAt(), QDateTime::currentDateTimeUtc());
    EXPECT_EQ(project.updatedAt(), project.createdAt());
    EXPECT_FALSE(project.archivedAt().has_value());
    EXPECT_NE(ResearchProject("Untitled Data Project").id(), project.id());
}

} // namespace
} // namespace quillbrae
