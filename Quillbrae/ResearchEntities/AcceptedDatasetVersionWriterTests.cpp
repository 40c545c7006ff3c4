/*
 * Tests the writer against a real object store in a temporary folder. Each test starts with a
 * saved project and accepts small two-row tables. Results are read back through the returned
 * entities or through a second context over the same store. The cases cover a new dataset, reuse
 * by content hash, numbering past gaps, re-accepting unaccepted versions, the keys that separate
 * datasets, and unsaved changes.
 */
#include "ResearchEntities/AcceptedDatasetVersionWriter.h"

#include "ResearchEntities/DatasetEntity.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"
#include "Tabular/TabularDataset.h"
#include "TabularValueShorthands.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::integer;
using testing::text;

// table(10) holds doses 10 and 20, and table(20) holds 20 and 40, so different doses give
// different content.
TabularDataset table(std::int64_t dose)
{
    return TabularDataset({{"Arm", TabularType::string}, {"Dose/day", TabularType::integer}},
                          {{text("A"), integer(dose)}, {text("B"), integer(dose * 2)}}, {});
}

class AcceptedDatasetVersionWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The project is inserted and saved first, so the writer's pending changes in each test
        // are only its own.
        context.insert(project);
        context.save();
    }

    std::shared_ptr<DatasetVersionEntity> accept(const TabularDataset& dataset, bool save = true,
                                                 const QString& name = "Baseline",
                                                 const QString& origin = DatasetOrigin::extractedTable,
                                                 std::shared_ptr<ResearchProject> owner = nullptr)
    {
        // Source name and format are fixed. Name, origin and project vary per test, and a null
        // `owner` means the fixture's project.
        return AcceptedDatasetVersionWriter::persistAcceptedVersion(
            dataset, {.name = name, .sourceName = "Table 1, page 2", .format = "extractedTable", .origin = origin},
            owner ? owner : project, save, context);
    }

    // Version numbers by dataset name, as a fresh context reads them.
    std::vector<std::pair<QString, std::int64_t>> storedVersions()
    {
        // A separate context reads only what was saved, not the pending changes of `context`.
        StoreContext reader(store);
        std::vector<std::pair<QString, std::int64_t>> versions;
        for (const auto& version : reader.fetchAll<DatasetVersionEntity>())
            versions.emplace_back(version->dataset()->name(), version->versionNumber());
        return versions;
    }

    testing::TemporaryDirectory folder;
    // The store maps only projects, datasets and dataset versions, which is all the writer
    // touches.
    ObjectStore store{
        QString::fromStdString((folder / "Quillbrae.sqlite").string()),
        {"1.0.0", {&ResearchProject::mapping(), &DatasetEntity::mapping(), &DatasetVersionEntity::mapping()}}};
    StoreContext context{store};
    std::shared_ptr<ResearchProject> project = std::make_shared<ResearchProject>("Trial");
};

TEST_F(AcceptedDatasetVersionWriterTest, ANewTableBecomesVersionOneOfANewDatasetOfTheProject)
{
    const TabularDataset dataset = table(10);
    const auto version = accept(dataset);

    // With `save` left true, nothing is pending after the call.
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(version->versionNumber(), 1);
    const QString hash = QString::fromStdString(dataset.canonicalHash({}));
    EXPECT_EQ(version->contentHash(), hash);
    // A new version's scope hash equals its content hash.
    EXPECT_EQ(version->scopeHash(), hash);
    EXPECT_EQ(version->format(), QString("extractedTable"));
    EXPECT_EQ(version->rowCount(), 2);
    EXPECT_EQ(version->isAccepted(), true);
    EXPECT_EQ(version->sourceName(), QString("Table 1, page 2"));
    // The stored records are the table's rows JSON, byte for byte.
    EXPECT_EQ(version->recordsData().toStdString(), dataset.talvikRowsJSON({}));
    EXPECT_EQ(version->schemaData(),
              QByteArray(R"([{"name":"Arm","type":"string"},{"name":"Dose/day","type":"integer"}])"));
    EXPECT_EQ(version->dataset()->name(), "Baseline");
    EXPECT_EQ(version->dataset()->origin(), QString("extractedTable"));
    EXPECT_EQ(version->dataset()->project(), project);
}

TEST_F(AcceptedDatasetVersionWriterTest, TheSameContentGivesBackItsVersionAndNewContentTheNextNumber)
{
    const auto first = accept(table(10));
    // The same content returns the same entity object, not merely an equal one.
    EXPECT_EQ(accept(table(10)), first);
    const auto second = accept(table(20));
    EXPECT_EQ(second->versionNumber(), 2);
    EXPECT_EQ(second->dataset(), first->dataset());
    // Going back to table(10) after version 2 still returns version 1, so reuse goes by hash and
    // not by latest version.
    EXPECT_EQ(accept(table(10)), first);
    // Three identical acceptances and one new table leave only two stored versions.
    EXPECT_EQ(storedVersions(), (std::vector<std::pair<QString, std::int64_t>>{{"Baseline", 1}, {"Baseline", 2}}));
}

TEST_F(AcceptedDatasetVersionWriterTest, ANewVersionIsNumberedAboveTheHighestEvenWithGaps)
{
    accept(table(1));
    const auto second = accept(table(2));
    // Renumbering 2 to 3 leaves a gap, so the next version must be 4, not 3.
    second->setVersionNumber(3);
    context.save();
    EXPECT_EQ(accept(table(4))->versionNumber(), 4);
}

TEST_F(AcceptedDatasetVersionWriterTest, AnUnacceptedVersionOfTheSameContentIsAcceptedAgain)
{
    // Runs once with the flag false and once with it unset, since both count as not accepted.
    for (const std::optional<bool> flag : {std::optional<bool>(false), std::optional<bool>()}) {
        const auto version = accept(table(10));
        version->setIsAccepted(flag);
        context.save();

        // With `save` false the flag is set to true in memory but stays pending.
        EXPECT_EQ(accept(table(10), /*save=*/false), version);
        EXPECT_EQ(version->isAccepted(), true);
        EXPECT_TRUE(context.hasChanges()) << "saved only when asked";
        // Rollback restores the unaccepted flag, so the next call must set it again and this time
        // save it.
        context.rollback();
        EXPECT_EQ(accept(table(10), /*save=*/true), version);
        EXPECT_FALSE(context.hasChanges());
    }
}

TEST_F(AcceptedDatasetVersionWriterTest, AnotherProjectOriginOrNameMakesAnotherDataset)
{
    const auto other = std::make_shared<ResearchProject>("Other");
    const auto first = accept(table(10));
    // The other project yields its own dataset even with the same name, origin and content.
    const auto byProject = accept(table(10), true, "Baseline", DatasetOrigin::extractedTable, other);
    const auto byOrigin = accept(table(10), true, "Baseline", DatasetOrigin::imported);
    // A name differing only in case counts as another name.
    const auto byName = accept(table(10), true, "baseline");
    for (const auto& version : {byProject, byOrigin, byName}) {
        EXPECT_NE(version->dataset(), first->dataset());
        EXPECT_EQ(version->versionNumber(), 1);
    }
}

TEST_F(AcceptedDatasetVersionWriterTest, WithoutSavingTheNewDatasetAndVersionStayPending)
{
    accept(table(10), /*save=*/false);
    EXPECT_TRUE(context.hasChanges());
    // The new dataset and version stay pending, and nothing reaches the store.
    EXPECT_TRUE(storedVersions().empty());
}

} // namespace
} // namespace quillbrae
