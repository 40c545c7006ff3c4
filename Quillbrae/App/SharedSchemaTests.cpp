/*
 * Checks the shared schema against a hand-written table of the eleven expected types, then opens
 * real stores in a temporary folder through ObjectStore and StoreContext. The tests check property
 * names and their order, which properties are kept outside the row, and delete rules. They also
 * check round trips across a relaunch and what deleting a batch or a project does to the objects
 * that point at it.
 */
#include "App/SharedSchema.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "ResearchEntities/AnalysisRunEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/DocumentTextArtifactEntity.h"
#include "ResearchEntities/ProjectDocumentMembership.h"
#include "ResearchEntities/StudyArtifactCandidateEntity.h"
#include "ResearchEntities/SynthesisRunEntity.h"
#include "ResearchEntities/VisualizationSpecEntity.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrae {
namespace {

using ::testing::ElementsAreArray;

// Expected shape of one entity type. Properties hold the fields followed by the to-many
// relationships, matching what declaredProperties builds.
struct DeclaredType {
    std::string name;
    std::vector<std::string> properties; // in declaration order
    std::vector<std::string> externalStorage; // properties kept outside the row
};

// Kept in the same order as the list in sharedSchema(), because the test pairs entry i with schema
// type i. The per-type counts are 11, 26, 5, 4, 5, 12, 13, 6, 13, 22 and 15, which add up to the
// 132 the test expects.
const std::vector<DeclaredType> kDeclaredTypes = {
    {"BatchEntity",
     {"id", "name", "createdAt", "kind", "sourceBookmarkArchive", "destinationBookmarkData", "perceptualGroupsData",
      "skippedFileCount", "renameJournalData", "state", "documents"},
     {"sourceBookmarkArchive", "destinationBookmarkData", "perceptualGroupsData"}},
    {"DocumentEntity",
     {"id",
      "relativePath",
      "contentType",
      "category",
      "byteCount",
      "sha256",
      "extractedTitle",
      "extractedAuthor",
      "extractedYear",
      "extractedDOI",
      "extractedArxiv",
      "extractedPMID",
      "extractedISBN",
      "extractedContainer",
      "extractedPublisher",
      "enrichmentSource",
      "needsReview",
      "reviewedByUser",
      "excludedFromLibrary",
      "perceptualHash",
      "sampleText",
      "extractionState",
      "sourceRootIndex",
      "consolidatedFilename",
      "consolidationOutcome",
      "batch"},
     {"sampleText"}},
    {"ResearchProject", {"id", "name", "createdAt", "updatedAt", "archivedAt"}, {}},
    {"ProjectDocumentMembership", {"id", "projectID", "documentID", "addedAt"}, {}},
    {"DatasetEntity", {"id", "name", "createdAt", "project", "origin"}, {}},
    {"DatasetVersionEntity",
     {"id", "versionNumber", "scopeHash", "createdAt", "dataset", "format", "contentHash", "rowCount", "isAccepted",
      "sourceName", "recordsData", "schemaData"},
     {"recordsData", "schemaData"}},
    {"AnalysisRunEntity",
     {"id", "scopeHash", "status", "createdAt", "completedAt", "errorCode", "engineName", "engineVersion", "progress",
      "datasetVersion", "operation", "comparisonVersionID", "resultData"},
     {"resultData"}},
    {"VisualizationSpecEntity",
     {"id", "title", "createdAt", "updatedAt", "project", "specificationData"},
     {"specificationData"}},
    {"DocumentTextArtifactEntity",
     {"id", "documentID", "sourceHash", "extractorHash", "extractionVersion", "extractionMethod", "createdAt",
      "versionNumber", "isCurrent", "supersededAt", "pagesData", "sectionsData", "evidenceData"},
     {"pagesData", "sectionsData", "evidenceData"}},
    {"StudyArtifactCandidateEntity",
     {"id",
      "identity",
      "project",
      "documentID",
      "sourceHash",
      "textArtifactID",
      "textArtifactVersion",
      "extractorHash",
      "artifactExtractionVersion",
      "discoveryVersion",
      "pageNumber",
      "kind",
      "label",
      "caption",
      "confidence",
      "discoveryMethod",
      "state",
      "isCurrent",
      "createdAt",
      "reviewedAt",
      "acceptedDatasetVersionID",
      "payloadData"},
     {"payloadData"}},
    {"SynthesisRunEntity",
     {"id", "project", "createdAt", "completedAt", "status", "question", "provider", "model", "scopeHash",
      "errorMessage", "retryOfID", "requestHash", "destination", "evidenceData", "resultData"},
     {"evidenceData", "resultData"}},
};

// Appends fields first and relationships after them, so a to-many relationship always comes last.
// For BatchEntity this puts "documents" in eleventh place, after its ten fields.
std::vector<std::string> declaredProperties(const EntityType& type)
{
    std::vector<std::string> names;
    for (const FieldMapping& field : type.fields)
        names.push_back(field.name);
    for (const ToManyRelationship& relationship : type.relationships)
        names.push_back(relationship.name);
    return names;
}

// Keeps only fields whose storage is payload, in field order, so the expected lists must follow
// declaration order as well. For BatchEntity this yields three names; renameJournalData is not
// among them, although its name also ends in Data.
std::vector<std::string> externallyStored(const EntityType& type)
{
    std::vector<std::string> names;
    for (const FieldMapping& field : type.fields) {
        if (field.storage == FieldMapping::Storage::payload)
            names.push_back(field.name);
    }
    return names;
}

// Checks the version string, that the schema is a single instance, the number of types, and then
// the name, properties and payload fields of each type by position.
TEST(SharedSchema, DeclaresElevenTypesWith132PropertiesAtVersion100)
{
    const StoreSchema& schema = sharedSchema();
    EXPECT_EQ(schema.version, "1.0.0");
    // Equal addresses show that the static is built only once and shared by every caller.
    EXPECT_EQ(&sharedSchema(), &schema);
    // ASSERT rather than EXPECT, so the loop below never indexes past the end of entityTypes when
    // the counts differ.
    ASSERT_EQ(schema.entityTypes.size(), kDeclaredTypes.size());

    std::size_t propertyCount = 0;
    for (std::size_t i = 0; i < kDeclaredTypes.size(); ++i) {
        const EntityType& type = *schema.entityTypes[i];
        const DeclaredType& expected = kDeclaredTypes[i];
        // Reports positions 1-based, so a failure on the first type reads "position 1".
        EXPECT_EQ(type.name, expected.name) << "position " << i + 1;
        EXPECT_THAT(declaredProperties(type), ElementsAreArray(expected.properties)) << expected.name;
        EXPECT_THAT(externallyStored(type), ElementsAreArray(expected.externalStorage)) << expected.name;
        // front() needs at least one field, and this line also requires that field to be named
        // "id", not merely present somewhere.
        EXPECT_EQ(type.fields.front().name, "id") << expected.name;
        propertyCount += declaredProperties(type).size();
    }
    // Adds up the declaredProperties sizes of all types, so an extra or missing property anywhere
    // changes the total away from 132.
    EXPECT_EQ(propertyCount, 132u);
}

// Only DocumentEntity.batch may cascade: every other reference nullifies, and BatchEntity is the
// only type with a to-many relationship.
TEST(SharedSchema, OnlyTheDocumentsOfABatchCascade)
{
    // at(0) throws if BatchEntity declares no relationship, so the test fails rather than reading
    // out of range.
    const ToManyRelationship& documents = BatchEntity::mapping().relationships.at(0);
    EXPECT_EQ(&documents.targetType(), &DocumentEntity::mapping());
    // The relationship is paired with the "batch" reference field on DocumentEntity that points
    // back to the owning batch.
    EXPECT_EQ(documents.inverseField, "batch");

    for (const EntityType* type : sharedSchema().entityTypes) {
        // Exactly one relationship on BatchEntity and none on any other type.
        EXPECT_EQ(type->relationships.size(), type == &BatchEntity::mapping() ? 1u : 0u) << type->name;
        for (const FieldMapping& field : type->fields) {
            // Only reference fields carry a delete rule that matters here; all other storage kinds
            // are skipped.
            if (field.storage != FieldMapping::Storage::reference)
                continue;
            const bool isBatchOfDocument = type == &DocumentEntity::mapping() && field.name == "batch";
            // Example: for DocumentEntity.batch the expected rule is cascade. For
            // DatasetEntity.project, or any other reference, it is nullify.
            EXPECT_EQ(field.deleteRule, isBatchOfDocument ? DeleteRule::cascade : DeleteRule::nullify)
                << type->name << '.' << field.name;
        }
    }
}

// Each test gets its own temporary folder, which is removed when folder_ is destroyed, so no store
// carries over from one test to the next.
class SharedStoreTest : public ::testing::Test {
protected:
    QString path() const { return folder_.filePath("Quillbrae.sqlite"); }

    QTemporaryDir folder_;
};

// Opening a path that has no file yet must give a store in which every entity type fetches as
// empty.
TEST_F(SharedStoreTest, AFirstLaunchStartsEmpty)
{
    ObjectStore store(path(), sharedSchema());
    StoreContext context(store);
    for (const EntityType* type : sharedSchema().entityTypes)
        EXPECT_TRUE(context.fetchAll(*type).empty()) << type->name;
}

// Writes inside an inner scope so that the store and its context are destroyed before the same
// path is opened again, which mimics a relaunch.
TEST_F(SharedStoreTest, ResearchObjectsAndTheirLinksSurviveARelaunch)
{
    // 300 KiB of records (307200 bytes) must come back byte-equal, because recordsData is one of
    // the properties kept outside the row.
    const QByteArray largeRecords(300 * 1024, 'r');
    QUuid projectID;
    QUuid versionID;
    {
        ObjectStore store(path(), sharedSchema());
        StoreContext context(store);
        auto project = std::make_shared<ResearchProject>("Reading group");
        auto dataset = std::make_shared<DatasetEntity>(project, "Reading group", DatasetOrigin::citations);
        auto version = std::make_shared<DatasetVersionEntity>(dataset, 2, QString(64, 'a'));
        version->setRecordsData(largeRecords);
        version->setSchemaData(QByteArray("[]"));
        auto run = std::make_shared<AnalysisRunEntity>(version, QString(64, 'a'));
        run->markRunningComparison(version->id());
        // Only the run is inserted explicitly. The project, dataset and version are reached
        // through its references, and after the relaunch the test expects exactly one project to
        // have been saved.
        context.insert(run);
        // The membership holds only IDs. The random document ID never names a stored document, and
        // the membership is still kept.
        context.insert(std::make_shared<ProjectDocumentMembership>(project->id(), QUuid::createUuid()));
        context.insert(std::make_shared<VisualizationSpecEntity>(project, "Years", "{}"));
        context.save();
        projectID = project->id();
        versionID = version->id();
    }

    ObjectStore store(path(), sharedSchema());
    StoreContext context(store);
    const auto projects = context.fetchAll<ResearchProject>();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0]->id(), projectID);
    EXPECT_EQ(projects[0]->name(), "Reading group");

    const auto runs = context.fetchAll<AnalysisRunEntity>();
    ASSERT_EQ(runs.size(), 1u);
    // markRunningComparison is expected to set the status to running and the operation to compare,
    // to record the given version ID as the comparison version, and to leave resultData unset.
    EXPECT_EQ(runs[0]->status(), AnalysisRunStatus::running);
    EXPECT_EQ(runs[0]->operation(), AnalysisOperation::compare);
    EXPECT_EQ(runs[0]->comparisonVersionID(), versionID);
    EXPECT_FALSE(runs[0]->resultData().has_value());
    const auto& version = runs[0]->datasetVersion();
    ASSERT_TRUE(version);
    EXPECT_EQ(version->id(), versionID);
    EXPECT_EQ(version->versionNumber(), 2);
    // contentHash, sourceName and isAccepted are never set above. These lines check that the
    // values the version had when it was constructed survive the reload.
    EXPECT_EQ(version->contentHash(), QString(""));
    EXPECT_EQ(version->sourceName(), QString(""));
    EXPECT_EQ(version->isAccepted(), true);
    EXPECT_EQ(version->recordsData(), largeRecords);
    EXPECT_EQ(version->schemaData(), QByteArray("[]"));
    ASSERT_TRUE(version->dataset());
    // Equality of shared pointers shows that one context hands out the same object for a project,
    // whether it is reached through a reference or through fetchAll.
    EXPECT_EQ(version->dataset()->project(), projects[0]);
    EXPECT_EQ(context.fetchAll<VisualizationSpecEntity>().at(0)->project(), projects[0]);
    EXPECT_EQ(context.fetchAll<ProjectDocumentMembership>().at(0)->projectID(), projectID);
}

// Three documents are created: two belong to "Batch" and one to "Other". Removing the first batch
// must delete its two documents and leave the third document with its batch.
TEST_F(SharedStoreTest, DeletingABatchDeletesItsDocuments)
{
    ObjectStore store(path(), sharedSchema());
    StoreContext context(store);
    auto batch = std::make_shared<BatchEntity>("Batch", "", "");
    auto other = std::make_shared<BatchEntity>("Other", "", "");
    // The braced list holds shared_ptr copies, so batch appears twice and gets two documents.
    for (const auto& owner : {batch, batch, other}) {
        auto document = std::make_shared<DocumentEntity>("a.pdf", "com.adobe.pdf", "pdf", 1, QString(64, 'f'), 0);
        document->setBatch(owner);
        context.insert(document);
    }
    context.save();

    context.remove(batch);
    context.save();
    const auto documents = context.fetchAll<DocumentEntity>();
    ASSERT_EQ(documents.size(), 1u);
    // The surviving document still points at the same BatchEntity instance, not merely at an equal
    // one.
    EXPECT_EQ(documents[0]->batch(), other);
}

// Deleting a project clears every reference to it but removes no other object. The chain below it
// (dataset, version, run) and every ID-only link must stay intact.
TEST_F(SharedStoreTest, DeletingAProjectOnlyClearsTheReferencesToIt)
{
    ObjectStore store(path(), sharedSchema());
    StoreContext context(store);
    auto project = std::make_shared<ResearchProject>("Doomed");
    auto dataset = std::make_shared<DatasetEntity>(project, "Doomed", DatasetOrigin::citations);
    auto version = std::make_shared<DatasetVersionEntity>(dataset, 1, "scope");
    auto run = std::make_shared<AnalysisRunEntity>(version, "scope");
    auto visualization = std::make_shared<VisualizationSpecEntity>(project, "Chart", "{}");
    auto candidate = std::make_shared<StudyArtifactCandidateEntity>(
        "t|a|1|x|v|caption-grid-v2", project, QUuid::createUuid(), "source", 3, StudyArtifactCandidateKind::figure,
        std::nullopt, 1, "x", "v", "caption-grid-v2", "Figure 1", "A caption", 0.5, "caption-pattern-v2", std::nullopt);
    auto synthesis = std::make_shared<SynthesisRunEntity>(project, "Why?", "local", "m", "scope", "[]", std::nullopt,
                                                          std::nullopt, std::nullopt);
    auto membership = std::make_shared<ProjectDocumentMembership>(project->id(), QUuid::createUuid());
    // A vector of base pointers is needed because the five objects have different types. The
    // project, dataset and version are not inserted directly and are reached through references.
    for (const std::shared_ptr<PersistentObject>& object :
         std::vector<std::shared_ptr<PersistentObject>>{run, visualization, candidate, synthesis, membership})
        context.insert(object);
    context.save();
    // Captured before the removal, so it can later be compared with the membership's plain UUID.
    const QUuid projectID = project->id();

    context.remove(project);
    context.save();

    EXPECT_TRUE(context.fetchAll<ResearchProject>().empty());
    EXPECT_EQ(context.fetchAll<DatasetEntity>(), std::vector{dataset});
    EXPECT_EQ(dataset->project(), nullptr);
    EXPECT_EQ(context.fetchAll<DatasetVersionEntity>(), std::vector{version});
    // References that point at something other than the project (version to dataset, run to
    // version) stay as they were.
    EXPECT_EQ(version->dataset(), dataset);
    EXPECT_EQ(context.fetchAll<AnalysisRunEntity>(), std::vector{run});
    EXPECT_EQ(run->datasetVersion(), version);
    EXPECT_EQ(context.fetchAll<VisualizationSpecEntity>(), std::vector{visualization});
    EXPECT_EQ(visualization->project(), nullptr);
    EXPECT_EQ(context.fetchAll<StudyArtifactCandidateEntity>(), std::vector{candidate});
    EXPECT_EQ(candidate->project(), nullptr);
    EXPECT_EQ(context.fetchAll<SynthesisRunEntity>(), std::vector{synthesis});
    EXPECT_EQ(synthesis->project(), nullptr);
    EXPECT_EQ(context.fetchAll<ProjectDocumentMembership>(), std::vector{membership});
    // The membership keeps the deleted project's ID because it stores a plain UUID rather than a
    // reference, so no delete rule applies to it.
    EXPECT_EQ(membership->projectID(), projectID);

    // Checks the cleared references through a second context over the same store as well, so the
    // result does not rest only on the objects the first context holds.
    StoreContext relaunched(store);
    EXPECT_EQ(relaunched.fetchAll<DatasetEntity>().at(0)->project(), nullptr);
    EXPECT_EQ(relaunched.fetchAll<VisualizationSpecEntity>().at(0)->project(), nullptr);
    EXPECT_EQ(relaunched.fetchAll<StudyArtifactCandidateEntity>().at(0)->project(), nullptr);
    EXPECT_EQ(relaunched.fetchAll<SynthesisRunEntity>().at(0)->project(), nullptr);
    EXPECT_NE(relaunched.fetchAll<AnalysisRunEntity>().at(0)->datasetVersion(), nullptr);
}

} // namespace
} // namespace quillbrae
