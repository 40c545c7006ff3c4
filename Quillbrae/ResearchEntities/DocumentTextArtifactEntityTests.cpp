#include "ResearchEntities/DocumentTextArtifactEntity.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

std::shared_ptr<DocumentTextArtifactEntity> makeArtifact(QUuid documentID, std::optional<QByteArray> sections,
                                                         std::optional<QByteArray> evidence)
{
    return std::make_shared<DocumentTextArtifactEntity>(documentID, "source", "extractor", "2", "embeddedText",
                                                        R"([{"pageNumber":1,"text":"A"}])", std::move(sections),
                                                        std::move(evidence), 1, true);
}

TEST(DocumentTextArtifactEntity, StartsCurrentWithTheGivenFields)
{
    const QUuid documentID = QUuid::createUuid();
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto artifact = makeArtifact(documentID, QByteArray("[]"), QByteArray(R"([{"label":null}])"));
    EXPECT_FALSE(artifact->id().isNull());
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
    EXPECT_GE(artifact->createdAt(), before);

    const auto bare = makeArtifact(documentID, std::nullopt, std::nullopt);
    EXPECT_FALSE(bare->sectionsData().has_value());
    EXPECT_FALSE(bare->evidenceData().has_value());
}

TEST(DocumentTextArtifactEntity, ASupersededVersionIsNeverCurrentAgain)
{
    const auto artifact = makeArtifact(QUuid::createUuid(), QByteArray("[]"), QByteArray("[]"));
    const QDateTime moment = QDateTime::currentDateTimeUtc().addSecs(-5);
    ASSERT_TRUE(artifact->supersede(moment));
    EXPECT_FALSE(artifact->isCurrent());
    EXPECT_EQ(artifact->supersededAt(), moment);

    EXPECT_FALSE(artifact->supersede(moment.addSecs(60)));
    EXPECT_EQ(artifact->supersededAt(), moment);
}

} // namespace
} // namespace quillbrae
