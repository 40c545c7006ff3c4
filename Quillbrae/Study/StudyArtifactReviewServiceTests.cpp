/*
 * Tests for the study artifact review service, run against a temporary app store: refreshes,
 * validation, summaries, acceptance, rejection and rollback. A fixture inserts and saves one
 * project, then builds candidates in one of two ways: by storing study text through
 * StudyArtifactService and refreshing it, or by inserting them directly with a chosen kind,
 * payload, caption and page. Several tests also read the store through a fresh context, so they
 * check what was really saved rather than what the fixture's context still holds.
 */
#include "Study/StudyArtifactReviewService.h"

#include "ResearchEntities/DatasetEntity.h"
#include "Store/ObjectStoreError.h"
#include "Study/StudyArtifactReviewError.h"
#include "Study/StudyArtifactService.h"
#include "StudyReviewTesting.h"
#include "Tabular/TabularDataset.h"
#include "TabularValueShorthands.h"
#include "TemporaryAppStore.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillbrae {
namespace {

using testing::canonicalGrid;
using testing::integer;
using testing::reviewFailure;
using testing::text;
using Kind = StudyArtifactReviewError::Kind;

// Page 1 announces Table 2 and Table 10 with their grids, page 2 a figure.
const std::vector<DocumentPageText> kPages = {
    {1, "Results\nTable 2: Doses\nArm | Dose\nA | 10\nB | 20\n\nTable 10: Sites\nSite | Region\nNorth | N\n"},
    {2, "Figure 1. Flow of participants\n"},
};

// Collects the labels in the order the refresh returned them, so a test can check order and
// membership in one comparison.
std::vector<QString> labels(const std::vector<std::shared_ptr<StudyArtifactCandidateEntity>>& candidates)
{
    std::vector<QString> result;
    for (const auto& candidate : candidates)
        result.push_back(candidate->label());
    return result;
}

// Each test gets its own temporary store and a new document ID, so candidates and dataset versions
// never carry over between tests.
class StudyArtifactReviewTest : public ::testing::Test {
protected:
    // The project is saved before any test runs, so candidates that refer to it can be stored and
    // acceptance has an owner to write into.
    void SetUp() override
    {
        context().insert(project);
        context().save();
    }

    StoreContext& context() { return store.context(); }

    // The document's study text stored as a new version with these pages.
    std::shared_ptr<DocumentTextArtifactEntity> storeText(std::vector<DocumentPageText> pages, std::string sourceHash)
    {
        // Only the source hash varies between calls; the extractor hash "x" and extraction version
        // "1" are the values the expected identities use.
        const DocumentTextArtifact artifact{.sourceHash = std::move(sourceHash),
                                            .extractorHash = "x",
                                            .extractionVersion = "1",
                                            .pages = std::move(pages)};
        // Each call stores a newer version for the same document ID, which is how a test makes an
        // earlier record no longer current.
        return StudyArtifactService::storeArtifact(artifact, documentID, context());
    }

    std::vector<std::shared_ptr<StudyArtifactCandidateEntity>>
    refresh(const DocumentTextArtifactEntity& record, const std::shared_ptr<ResearchProject>& owner = nullptr)
    {
        // A null owner falls back to the fixture's project, so most tests refresh for it without
        // naming it.
        return StudyArtifactReviewService::upsertCandidates(record, owner ? owner : project, context());
    }

    std::shared_ptr<StudyArtifactCandidateEntity> candidate(QString kind, std::optional<QByteArray> payload,
                                                            QString caption = "Doses", std::int64_t page = 5)
    {
        // A hand-made candidate with a fixed identity and the label "Table 2"; its page defaults
        // to 5, which summaries and source names show. It is saved at once, so the service sees it
        // as stored.
        auto made = std::make_shared<StudyArtifactCandidateEntity>(
            "identity", project, documentID, "hash", page, std::move(kind), QUuid::createUuid(), 1, "x", "1",
            "caption-grid-v2", "Table 2", std::move(caption), 0.9, "caption-pipe-grid-v2", std::move(payload));
        context().insert(made);
        context().save();
        return made;
    }

    // A valid two-column table, string Arm and integer Dose with one row, so acceptance passes
    // validation.
    std::shared_ptr<StudyArtifactCandidateEntity> table(QString caption = "Doses")
    {
        return candidate(
            StudyArtifactCandidateKind::table,
            canonicalGrid({{"Arm", TabularType::string}, {"Dose", TabularType::integer}}, {{text("A"), integer(10)}}),
            std::move(caption));
    }

    // Counts through a fresh context, so only rows that reached the store are counted, not changes
    // still pending in the fixture's context.
    std::size_t storedCount(const EntityType& type) { return store.freshContext()->fetchAll(type).size(); }

    testing::TemporaryAppStore store;
    std::shared_ptr<ResearchProject> project = std::make_shared<ResearchProject>("Trial");
    QUuid documentID = QUuid::createUuid();
};

TEST_F(StudyArtifactReviewTest, ARefreshStoresEachDiscoveredCandidatePendingInPageAndLabelOrder)
{
    const auto record = storeText(kPages, "h1");
    const auto candidates = refresh(*record);

    EXPECT_FALSE(context().hasChanges());
    // Both tables are on page 1 and sort by label in code-point order: "Table 10" comes before
    // "Table 2" because '1' < '2' at the seventh character. The page-2 figure comes last.
    ASSERT_EQ(labels(candidates), (std::vector<QString>{"Table 10", "Table 2", "Figure 1"}));
    const auto& doses = *candidates[1];
    // The expected identity joins, with '|', the upper-case braceless document ID, source hash,
    // page, kind, label, caption, text record ID, text version, extractor hash, extraction version
    // and discovery version.
    const QString documentText = documentID.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(doses.identity(),
              documentText + "|h1|1|table|Table 2|Doses|" + record->id().toString(QUuid::WithoutBraces).toUpper()
                  + "|1|x|1|caption-grid-v2");
    EXPECT_EQ(doses.project(), project);
    EXPECT_EQ(doses.documentID(), documentID);
    EXPECT_EQ(doses.sourceHash(), "h1");
    EXPECT_EQ(doses.textArtifactID(), record->id());
    EXPECT_EQ(doses.textArtifactVersion(), 1);
    EXPECT_EQ(doses.discoveryVersion(), "caption-grid-v2");
    EXPECT_EQ(doses.kind(), "table");
    EXPECT_EQ(doses.caption(), "Doses");
    EXPECT_EQ(doses.discoveryMethod(), "caption-pipe-grid-v2");
    EXPECT_EQ(doses.state(), "pending");
    EXPECT_TRUE(doses.isCurrent());
    // The discovered grid keeps every column as string, even Dose with its numeric cells.
    EXPECT_EQ(doses.payloadData(),
              canonicalGrid({{"Arm", TabularType::string}, {"Dose", TabularType::string}},
                            {{text("A"), text("10")}, {text("B"), text("20")}}));
    EXPECT_EQ(candidates[2]->kind(), "figure");
    EXPECT_FALSE(candidates[2]->payloadData().has_value());
}

TEST_F(StudyArtifactReviewTest, RefreshingTheSameVersionAgainKeepsTheCandidatesAndTheirReviews)
{
    const auto record = storeText(kPages, "h1");
    const auto first = refresh(*record);
    StudyArtifactReviewService::reject(*first[0], context());
    StudyArtifactReviewService::accept(*first[2], context());

    // The vectors hold shared pointers, so equality means the very same stored objects come back,
    // not copies.
    EXPECT_EQ(refresh(*record), first);
    EXPECT_EQ(first[0]->state(), "rejected");
    EXPECT_EQ(first[2]->state(), "accepted");
    EXPECT_EQ(storedCount(StudyArtifactCandidateEntity::mapping()), 3u);
}

// A different source hash makes a new text version. Its candidates are new objects, while the
// earlier ones are marked not current and keep their reviews.
TEST_F(StudyArtifactReviewTest, ANewExtractionStartsAFreshReview)
{
    const auto first = refresh(*storeText(kPages, "h1"));
    StudyArtifactReviewService::accept(*first[2], context());
    const auto second = refresh(*storeText(kPages, "h2"));

    ASSERT_EQ(second.size(), 3u);
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_NE(second[index], first[index]);
        EXPECT_FALSE(first[index]->isCurrent()) << first[index]->label().toStdString();
        EXPECT_EQ(second[index]->state(), "pending");
    }
    EXPECT_EQ(first[2]->state(), "accepted") << "a review is never undone";
}

TEST_F(StudyArtifactReviewTest, AVersionNoLongerCurrentRefreshesNothing)
{
    const auto old = storeText(kPages, "h1");
    const auto candidates = refresh(*old);
    storeText({{1, "No captions now"}}, "h2");
    // The old record was replaced by the "h2" version, so refreshing it returns nothing and leaves
    // the old candidates current and the context unchanged.
    EXPECT_TRUE(refresh(*old).empty());
    for (const auto& candidate : candidates)
        EXPECT_TRUE(candidate->isCurrent());
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(StudyArtifactReviewTest, TwoIdenticalCaptionsKeepTwoCandidatesWithTheirOwnReviews)
{
    const auto record = storeText({{3, "Figure 4. Flow\nFigure 4. Flow\n"}}, "h1");
    const auto first = refresh(*record);
    ASSERT_EQ(first.size(), 2u);
    // Duplicate captions on one page give equal identities. Because each stored candidate is
    // matched at most once, both are reused on the second refresh and the count stays two.
    EXPECT_EQ(first[0]->identity(), first[1]->identity());
    StudyArtifactReviewService::reject(*first[1], context());

    const auto again = refresh(*record);
    EXPECT_EQ(again, first) << "each stored candidate stands for one caption";
    EXPECT_EQ(again[1]->state(), "rejected");
    EXPECT_EQ(storedCount(StudyArtifactCandidateEntity::mapping()), 2u);
}

TEST_F(StudyArtifactReviewTest, CandidatesOfAnotherProjectAreLeftAlone)
{
    const auto other = std::make_shared<ResearchProject>("Other");
    const auto record = storeText(kPages, "h1");
    const auto theirs = refresh(*record, other);
    const auto ours = refresh(*record);
    ASSERT_EQ(ours.size(), theirs.size());
    // The same text refreshed for two projects gives separate candidates, and our refresh does not
    // mark the other project's candidates not current.
    EXPECT_NE(ours[0], theirs[0]);
    EXPECT_TRUE(theirs[0]->isCurrent());
}

TEST_F(StudyArtifactReviewTest, ASummaryLineCountsRowsAndColumns)
{
    const auto single =
        candidate(StudyArtifactCandidateKind::table,
                  canonicalGrid({{"a", TabularType::string}, {"b", TabularType::string}, {"c", TabularType::string}},
                                {{text("1"), text("2"), text("3")}}),
                  "Doses", 4);
    // One row and three columns on page 4; the row count reads "row" when it is one.
    EXPECT_EQ(StudyArtifactReviewService::summary(*single), "1 row, 3 columns · source page 4");
    const auto three =
        candidate(StudyArtifactCandidateKind::table,
                  canonicalGrid({{"a", TabularType::string}}, {{text("1")}, {text("2")}, {text("3")}}), "", 2);
    EXPECT_EQ(StudyArtifactReviewService::summary(*three), "3 rows, 1 columns · source page 2");
    EXPECT_EQ(StudyArtifactReviewService::summary(*candidate(StudyArtifactCandidateKind::figure, std::nullopt)),
              "Invalid table · source page 5");
}

// The issue for a duplicate header sits on the later column: index 2 for "DOSE" after "Dose",
// index 1 in the two-column cases.
TEST_F(StudyArtifactReviewTest, ValidationFindsHeadersEqualButForLetterCaseAndInvalidPayloads)
{
    // A payload issue has no row, column 0 and a fixed message; its id, checked below, is
    // "header-0-" followed by the message.
    const StudyArtifactValidationIssue invalid{std::nullopt, 0, "The table payload is invalid."};
    const struct {
        const char* name;
        std::optional<QByteArray> payload;
        std::vector<StudyArtifactValidationIssue> issues;
    } cases[] = {
        {"a valid table", canonicalGrid({{"Dose", TabularType::string}, {"Arm", TabularType::string}}, {}), {}},
        {"letter case",
         canonicalGrid({{"Dose", TabularType::string}, {"Arm", TabularType::string}, {"DOSE", TabularType::string}},
                       {}),
         {{std::nullopt, 2, "Header names must be unique."}}},
        {"canonical forms",
         canonicalGrid({{"Caf\u00e9", TabularType::string}, {"CAFE\u0301", TabularType::string}}, {}),
         {{std::nullopt, 1, "Header names must be unique."}}},
        {"surrounding spaces",
         canonicalGrid({{"Dose", TabularType::string}, {" dose ", TabularType::string}}, {}),
         {{std::nullopt, 1, "Header names must be unique."}}},
        {"no payload", std::nullopt, {invalid}},
        {"not a table", QByteArray(R"({"columns":[{"name":"a","type":"string"}],"rows":[[]]})"), {invalid}},
        {"not JSON", QByteArray("{"), {invalid}},
    };
    for (const auto& c : cases) {
        // A new candidate for each case, so no case sees another's payload.
        const auto made = candidate(StudyArtifactCandidateKind::table, c.payload);
        EXPECT_EQ(StudyArtifactReviewService::validationIssues(*made), c.issues) << c.name;
    }
    EXPECT_EQ(
        StudyArtifactReviewService::validationIssues(*candidate(StudyArtifactCandidateKind::figure, std::nullopt)),
        std::vector{invalid});
    EXPECT_EQ(invalid.id(), "header-0-The table payload is invalid.");
    // A row and column give the id "row-column-message", as in "3-1-x".
    EXPECT_EQ((StudyArtifactValidationIssue{3, 1, "x"}.id()), "3-1-x");
}

TEST_F(StudyArtifactReviewTest, AnAcceptedFigureIsOnlyMarked)
{
    const auto figure = candidate(StudyArtifactCandidateKind::figure, std::nullopt);
    EXPECT_EQ(StudyArtifactReviewService::accept(*figure, context()), nullptr);
    EXPECT_EQ(figure->state(), "accepted");
    EXPECT_TRUE(figure->reviewedAt().has_value());
    // Acceptance saved the marked figure, and no dataset was written for it.
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(storedCount(DatasetEntity::mapping()), 0u);
}

TEST_F(StudyArtifactReviewTest, AnAcceptedTableBecomesADatasetVersionNamedByItsCaptionOrLabel)
{
    const auto doses = table("Doses");
    const auto version = StudyArtifactReviewService::accept(*doses, context());
    ASSERT_TRUE(version);
    EXPECT_EQ(doses->state(), "accepted");
    EXPECT_EQ(doses->acceptedDatasetVersionID(), version->id());
    EXPECT_EQ(version->dataset()->name(), "Doses");
    EXPECT_EQ(version->dataset()->origin(), QString("extractedTable"));
    EXPECT_EQ(version->format(), QString("extractedTable"));
    // The source name joins the label and the candidate's page, 5 by default.
    EXPECT_EQ(version->sourceName(), QString("Table 2, page 5"));
    EXPECT_FALSE(context().hasChanges());

    const auto unnamed = table("");
    EXPECT_EQ(StudyArtifactReviewService::accept(*unnamed, context())->dataset()->name(), "Table 2");
    const auto sameGrid = table("Doses");
    // A third table with the same grid returns the first version object, so equal content is
    // written once.
    EXPECT_EQ(StudyArtifactReviewService::accept(*sameGrid, context()), version) << "one content, one version";
}

// Each refusal must leave the candidate pending and the context without changes.
TEST_F(StudyArtifactReviewTest, AcceptanceIsRefusedBeforeAnythingChanges)
{
    const auto noPayload = candidate(StudyArtifactCandidateKind::table, std::nullopt);
    const auto caseTwins = candidate(StudyArtifactCandidateKind::table,
                                     canonicalGrid({{"Dose", TabularType::string}, {"dose", TabularType::string}}, {}));
    const auto orphan = table();
    // The project is cleared and saved, so acceptance fails with missingProject rather than on
    // validation.
    orphan->setProject(nullptr);
    context().save();
    const auto done = table();
    StudyArtifactReviewService::reject(*done, context());

    // A table with no payload is refused as invalidReview, the same kind as one with case-equal
    // headers.
    EXPECT_EQ(reviewFailure([&] { StudyArtifactReviewService::accept(*noPayload, context()); }), Kind::invalidReview);
    EXPECT_EQ(reviewFailure([&] { StudyArtifactReviewService::accept(*caseTwins, context()); }), Kind::invalidReview);
    EXPECT_EQ(reviewFailure([&] { StudyArtifactReviewService::accept(*orphan, context()); }), Kind::missingProject);
    EXPECT_EQ(reviewFailure([&] { StudyArtifactReviewService::accept(*done, context()); }), Kind::notPending);
    EXPECT_EQ(reviewFailure([&] { StudyArtifactReviewService::reject(*done, context()); }), Kind::notPending);
    EXPECT_FALSE(context().hasChanges());
    for (const auto& refused : {noPayload, caseTwins, orphan})
        EXPECT_EQ(refused->state(), "pending");
}

TEST_F(StudyArtifactReviewTest, AnAcceptWhoseSaveFailsStaysPendingAndKeepsEarlierWork)
{
    const auto doses = table();
    project->setName("Renamed, not yet saved");
    // Replaces the standard save step, so the writer has already run when the failure comes; the
    // test then checks that the savepoint undid its work.
    const auto failingSave = [](StoreContext&) { throw std::runtime_error("disk full"); };

    EXPECT_THROW(StudyArtifactReviewService::accept(*doses, context(), failingSave), std::runtime_error);

    EXPECT_EQ(doses->state(), "pending");
    EXPECT_FALSE(doses->reviewedAt().has_value());
    EXPECT_FALSE(doses->acceptedDatasetVersionID().has_value());
    // The dataset and version the writer inserted are gone from the context, not only left
    // unsaved.
    EXPECT_TRUE(context().fetchAll<DatasetEntity>().empty()) << "the writer's dataset is discarded";
    EXPECT_TRUE(context().fetchAll<DatasetVersionEntity>().empty());
    // The rename was made before the acceptance and is outside its savepoint, so it survives the
    // rollback.
    EXPECT_EQ(project->name(), "Renamed, not yet saved") << "work pending before the acceptance stays";
    // Saving afterwards stores the rename and no dataset, and the stored candidate is still
    // pending.
    context().save();
    EXPECT_EQ(storedCount(DatasetEntity::mapping()), 0u);
    EXPECT_EQ(store.freshContext()->fetchAll<StudyArtifactCandidateEntity>().front()->state(), "pending");
}

TEST_F(StudyArtifactReviewTest, AnAcceptTheStoreRefusesToSaveStaysPending)
{
    const auto doses = table();
    // A trigger makes the store abort every insert into the dataset version table, so the standard
    // save fails inside the store and throws ObjectStoreError.
    store.store().connection().execute(
        "CREATE TRIGGER refuseVersions BEFORE INSERT ON DatasetVersionEntity BEGIN SELECT RAISE(ABORT, 'full'); END");

    EXPECT_THROW(StudyArtifactReviewService::accept(*doses, context()), ObjectStoreError);

    EXPECT_EQ(doses->state(), "pending");
    EXPECT_FALSE(doses->acceptedDatasetVersionID().has_value());
    // Nothing was pending before this acceptance, so after the rollback the context has no changes
    // at all.
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(storedCount(DatasetEntity::mapping()), 0u);
    EXPECT_EQ(store.freshContext()->fetchAll<StudyArtifactCandidateEntity>().front()->state(), "pending");
}

// Being no longer current does not block acceptance or rejection; both still save their review.
TEST_F(StudyArtifactReviewTest, APendingCandidateNoLongerCurrentCanStillBeReviewed)
{
    const auto stale = table();
    stale->setIsCurrent(false);
    ASSERT_TRUE(StudyArtifactReviewService::accept(*stale, context()));
    const auto other = table();
    other->setIsCurrent(false);
    StudyArtifactReviewService::reject(*other, context());
    EXPECT_EQ(other->state(), "rejected");
    EXPECT_TRUE(other->reviewedAt().has_value());
    EXPECT_FALSE(context().hasChanges());
}

} // namespace
} // namespace quillbrae
