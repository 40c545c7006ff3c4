/*
 * Tests a document text artifact in two ways: that each field survives a save and a read-back
 * through a temporary app store, and that an artifact can be superseded only once. makeArtifact
 * fixes every field except the document id, sections and evidence, so each test varies only those.
 * The store test inserts, saves once, and then compares stored copies with the in-memory objects.
 */
#include "ResearchEntities/DocumentTextArtifactEntity.h"

#include "TemporaryAppStore.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

std::shared_ptr<DocumentTextArtifactEntity> makeArtifact(QUuid documentID, std::optional<QByteArray> sections,
                                                         std::optional<QByteArray> evidence)
{
    // Version 1 and the final true are the artifact's starting version number and current flag,
    // and the first test expects both back from the store.
    return std::make_shared<DocumentTextArtifactEntity>(documentID, "source", "extractor", "2", "embeddedText",
                                                        R"([{"pageNumber":1,"text":"A"}])", std::move(sections),
                                                        std::move(evidence), 1, true);
}

// Each given field has a place of its own in the store: a later reading finds every one as given,
// and the version current; sections and evidence not given stay absent.
TEST(DocumentTextArtifactEntity, StartsCurrentAndTheStoreKeepsItsGivenFields)
{
    testing::TemporaryAppStore app;
    const QUuid documentID = QUuid::createUuid();
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // Sections and evidence are set to different texts, so a mix-up of the two columns would fail
    // the test.
    const auto given = makeArtifact(documentID, QByteArray("[]"), QByteArray(R"([{"label":null}])"));
    // A second artifact for the same document shows that absent sections and evidence stay absent
    // after a save and are not read back as empty data.
    const auto bare = makeArtifact(documentID, std::nullopt, std::nullopt);
    app.context().insert(given);
    app.context().insert(bare);
    app.context().save();

    const auto artifact = app.storedCopy(*given);
    ASSERT_NE(artifact, nullptr);
    // The artifact gets an id of its own; it is not the document id it points to.
    EXPECT_NE(artifact->id(), documentID);
    EXPECT_EQ(artifact->documentID(), documentID);
    EXPECT_EQ(artifact->sourceHash(), "source");
    EXPECT_EQ(artifact->extractorHash(), "extractor");
    EXPECT_EQ(artifact->extractionVersion(), "2");
    EXPECT_EQ(artifact->extractionMethod(), "embeddedText");
    EXPECT_EQ(artifact->pagesData(), R"([{"pageNumber":1,"text":"A"}])");
    EXPECT_EQ(artifact->sectionsData(), QByteArray("[]"));
    EXPECT_EQ(artifact->evidenceData(), QByteArray(R"([{"label":null}])"));
    EXPECT_EQ(artifact->versionNumber(), 1);
    EXPECT_TRUE(artifact->isCurrent());
    EXPECT_FALSE(artifact->supersededAt().has_value());
    // The stored creation time must equal the in-memory one, so the time is set when the artifact
    // is made, not when it is saved.
    EXPECT_EQ(artifact->createdAt(), given->createdAt());
    EXPECT_GE(artifact->createdAt(), before);

    const auto storedBare = app.storedCopy(*bare);
    ASSERT_NE(storedBare, nullptr);
    EXPECT_FALSE(storedBare->sectionsData().has_value());
    EXPECT_FALSE(storedBare->evidenceData().has_value());
}

TEST(DocumentTextArtifactEntity, ASupersededVersionIsNeverCurrentAgain)
{
    const auto artifact = makeArtifact(QUuid::createUuid(), QByteArray("[]"), QByteArray("[]"));
    const QDateTime moment = QDateTime::currentDateTimeUtc().addSecs(-5);
    // The supersede time lies five seconds in the past, so the test shows the given moment is kept
    // rather than the current time.
    ASSERT_TRUE(artifact->supersede(moment));
    EXPECT_FALSE(artifact->isCurrent());
    EXPECT_EQ(artifact->supersededAt(), moment);

    // A second supersede returns false and leaves the first moment in place.
    EXPECT_FALSE(artifact->supersede(moment.addSecs(60)));
    EXPECT_EQ(artifact->supersededAt(), moment);
}

} // namespace
} // namespace quillbrae
