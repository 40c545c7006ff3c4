/*
 * Tests that a candidate's given fields and defaults survive a save and reload, including a figure
 * saved with no payload. They also check that accepting records the review time and, for a table,
 * the dataset version. Every pair of reviews is tried to show that only a pending candidate
 * changes state.
 */
#include "ResearchEntities/StudyArtifactCandidateEntity.h"

#include "TemporaryAppStore.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

namespace quillbrae {
namespace {

// Each call makes a new project, document id and artifact id, so separate candidates share no
// project. The identity string is an arbitrary key.
std::shared_ptr<StudyArtifactCandidateEntity> makeCandidate(QString kind, std::optional<QByteArray> payload)
{
    return std::make_shared<StudyArtifactCandidateEntity>(
        "t1|artifact|2|x|v|caption-grid-v2", std::make_shared<ResearchProject>("P"), QUuid::createUuid(), "source", 4,
        std::move(kind), QUuid::createUuid(), 2, "x", "v", "caption-grid-v2", "Table 1", "Results", 0.8,
        "caption-pipe-grid-v2", std::move(payload));
}

// Each given field has a place of its own in the store: a later reading finds every one as given,
// and the candidate pending, current and not yet reviewed.
TEST(StudyArtifactCandidateEntity, StartsPendingAndCurrentAndTheStoreKeepsItsSixteenGivenFields)
{
    // Gives the test its own store, so saved candidates do not mix with other tests.
    testing::TemporaryAppStore app;
    const auto project = std::make_shared<ResearchProject>("P");
    const QUuid documentID = QUuid::createUuid();
    const QUuid artifactID = QUuid::createUuid();
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto given = std::make_shared<StudyArtifactCandidateEntity>(
        "identity", project, documentID, "source", 4, StudyArtifactCandidateKind::table, artifactID, 2, "x", "v",
        "caption-grid-v2", "Table 1", "Results", 0.8, "caption-pipe-grid-v2", QByteArray("{}"));
    // A second candidate, a figure with no payload, is saved alongside the first to check that a
    // missing payload reads back as missing.
    const auto figure = makeCandidate(StudyArtifactCandidateKind::figure, std::nullopt);
    app.context().insert(given);
    app.context().insert(figure);
    // Saving before reading back makes every check below depend on what the store kept, not on the
    // object in memory.
    app.context().save();

    // The copy compared below is whatever app.storedCopy returns for the saved candidate. ASSERT
    // stops the test before a null would be dereferenced.
    const auto candidate = app.storedCopy(*given);
    ASSERT_NE(candidate, nullptr);
    EXPECT_EQ(candidate->identity(), "identity");
    ASSERT_NE(candidate->project(), nullptr);
    EXPECT_EQ(candidate->project()->id(), project->id());
    EXPECT_EQ(candidate->documentID(), documentID);
    EXPECT_EQ(candidate->sourceHash(), "source");
    EXPECT_EQ(candidate->pageNumber(), 4);
    EXPECT_EQ(candidate->kind(), "table");
    EXPECT_EQ(candidate->textArtifactID(), artifactID);
    EXPECT_EQ(candidate->textArtifactVersion(), 2);
    EXPECT_EQ(candidate->extractorHash(), "x");
    EXPECT_EQ(candidate->artifactExtractionVersion(), "v");
    EXPECT_EQ(candidate->discoveryVersion(), "caption-grid-v2");
    EXPECT_EQ(candidate->label(), "Table 1");
    EXPECT_EQ(candidate->caption(), "Results");
    // Exact equality holds because the same literal 0.8 was given and is expected back unchanged.
    EXPECT_EQ(candidate->confidence(), 0.8);
    EXPECT_EQ(candidate->discoveryMethod(), "caption-pipe-grid-v2");
    EXPECT_EQ(candidate->payloadData(), QByteArray("{}"));
    EXPECT_EQ(candidate->state(), "pending");
    EXPECT_TRUE(candidate->isCurrent());
    // The stored createdAt must equal the original value, not the time of reading. `before` bounds
    // it from below.
    EXPECT_EQ(candidate->createdAt(), given->createdAt());
    EXPECT_GE(candidate->createdAt(), before);
    EXPECT_FALSE(candidate->reviewedAt().has_value());
    EXPECT_FALSE(candidate->acceptedDatasetVersionID().has_value());

    const auto storedFigure = app.storedCopy(*figure);
    ASSERT_NE(storedFigure, nullptr);
    EXPECT_EQ(storedFigure->kind(), "figure");
    // The nullopt payload must come back as no value, not as empty bytes.
    EXPECT_FALSE(storedFigure->payloadData().has_value());
}

TEST(StudyArtifactCandidateEntity, AcceptingATableNamesItsDatasetVersionAndAFigureNone)
{
    const QUuid versionID = QUuid::createUuid();
    const auto table = makeCandidate(StudyArtifactCandidateKind::table, QByteArray("{}"));
    // Taken before accept, so reviewedAt, set inside accept, can be no earlier than this.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(table->accept(versionID));
    EXPECT_EQ(table->state(), "accepted");
    EXPECT_EQ(table->acceptedDatasetVersionID(), versionID);
    ASSERT_TRUE(table->reviewedAt().has_value());
    EXPECT_GE(*table->reviewedAt(), before);

    const auto figure = makeCandidate(StudyArtifactCandidateKind::figure, std::nullopt);
    // A figure is accepted with no dataset version, and none is recorded.
    ASSERT_TRUE(figure->accept(std::nullopt));
    EXPECT_EQ(figure->state(), "accepted");
    EXPECT_FALSE(figure->acceptedDatasetVersionID().has_value());
}

TEST(StudyArtifactCandidateEntity, OnlyAPendingCandidateIsReviewed)
{
    // Pairs a label with a review action so every ordered pair can be tried below.
    struct Review {
        const char* name;
        std::function<bool(StudyArtifactCandidateEntity&)> apply;
    };
    const Review reviews[] = {
        {"accept", [](StudyArtifactCandidateEntity& c) { return c.accept(QUuid::createUuid()); }},
        {"reject", [](StudyArtifactCandidateEntity& c) { return c.reject(); }},
    };
    // Four cases: accept then accept, accept then reject, reject then accept, reject then reject.
    // Each uses a new pending candidate.
    for (const auto& first : reviews) {
        for (const auto& second : reviews) {
            const auto candidate = makeCandidate(StudyArtifactCandidateKind::table, QByteArray("{}"));
            ASSERT_TRUE(first.apply(*candidate)) << first.name;
            // State, review time and version id are captured after the first review, so the
            // refused second review can be shown to leave all three as they were.
            const QString state = candidate->state();
            const auto reviewedAt = candidate->reviewedAt();
            const auto versionID = candidate->acceptedDatasetVersionID();
            EXPECT_FALSE(second.apply(*candidate)) << first.name << " then " << second.name;
            EXPECT_EQ(candidate->state(), state) << first.name << " then " << second.name;
            EXPECT_EQ(candidate->reviewedAt(), reviewedAt) << first.name << " then " << second.name;
            EXPECT_EQ(candidate->acceptedDatasetVersionID(), versionID) << first.name << " then " << second.name;
        }
    }
    // A plain rejection sets the state and records no dataset version.
    const auto rejected = makeCandidate(StudyArtifactCandidateKind::table, QByteArray("{}"));
    ASSERT_TRUE(rejected->reject());
    EXPECT_EQ(rejected->state(), "rejected");
    EXPECT_FALSE(rejected->acceptedDatasetVersionID().has_value());
}

} // namespace
} // namespace quillbrae
