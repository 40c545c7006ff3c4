/*
 * Checks that a new membership holds the given project and document ids. It also checks that it
 * gets its own non-null id and an addedAt time taken while it was being constructed.
 */
#include "ResearchEntities/ProjectDocumentMembership.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(ProjectDocumentMembership, HoldsTheGivenIdsNeverTheRandomDefaults)
{
    const QUuid projectID = QUuid::createUuid();
    const QUuid documentID = QUuid::createUuid();
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const ProjectDocumentMembership membership(projectID, documentID);
    EXPECT_EQ(membership.projectID(), projectID);
    EXPECT_EQ(membership.documentID(), documentID);
    EXPECT_FALSE(membership.id().isNull());
    EXPECT_NE(membership.id(), projectID);
    EXPECT_NE(membership.id(), documentID);
    // The bounds taken before and after construction show that the time is set at construction,
    // not left for the store.
    EXPECT_GE(membership.addedAt(), before);
    EXPECT_LE(membership.addedAt(), QDateTime::currentDateTimeUtc());
}

} // namespace
} // namespace quillbrae
