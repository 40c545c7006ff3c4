/*
 * Tests acceptance against a real object store in a temporary folder. Each test writes a file, has
 * a worker turn it into a preview, accepts it through the service, and then reads what was stored
 * through a second, fresh context. Together they fix how versions are matched to datasets and
 * numbered, that a preview whose encodings no longer match its dataset is refused, that a failed
 * save leaves nothing behind, and how names taken from files are stored.
 */
#include "DataWorkbench/TabularImportService.h"

#include "ResearchEntities/AcceptedDatasetVersionWriter.h"

#include "DataWorkbench/TabularImportServiceError.h"
#include "ResearchEntities/DatasetEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ResearchProject.h"
#include "Store/ObjectStore.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreContext.h"

#include "TabularValueShorthands.h"
#include "TaskWaiting.h"
#include "TemporaryDirectory.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrae {
namespace {

using testing::TemporaryDirectory;
using testing::writeFile;

// Registers the mappings of the three entity types the tests insert and fetch.
StoreSchema researchSchema()
{
    return {"1.0.0", {&ResearchProject::mapping(), &DatasetEntity::mapping(), &DatasetVersionEntity::mapping()}};
}

// Stands in for a build that reads Arrow files.
class ReadingArrowDecoder final : public ArrowTabularDecoding {
public:
    // Ignores the bytes and returns one integer column "n" holding the value 7, so the Arrow path
    // runs without a real decoder.
    TabularDataset decode(std::string_view) const override
    {
        return TabularDataset({{"n", TabularType::integer}}, {{testing::integer(7)}}, {});
    }
};

class TabularImportServiceTest : public ::testing::Test {
protected:
    // Each test starts with one saved project, which owns the versions unless a test passes
    // another project.
    void SetUp() override
    {
        project->setName("Sleep study");
        context.insert(project);
        context.save();
    }

    // A preview made by the worker from a file of that name and content.
    TabularImportPreview preview(std::string_view name, std::string_view bytes,
                                 TabularImportWorker worker = TabularImportWorker::live())
    {
        // Runs the worker on this thread with the standard limits, a progress callback that does
        // nothing, and no stop token.
        writeFile(files / name, bytes);
        return worker.run(files / name, kStandardTabularImportLimits, [](TabularImportPhase) {}, {});
    }

    std::shared_ptr<DatasetVersionEntity> accept(const TabularImportPreview& reviewed,
                                                 const std::shared_ptr<ResearchProject>& owner)
    {
        // Blocks until the acceptance ends, so tests read its result or catch its exception right
        // here.
        return testing::waitForTask(service.accept(reviewed, owner));
    }
    std::shared_ptr<DatasetVersionEntity> accept(const TabularImportPreview& reviewed)
    {
        return accept(reviewed, project);
    }

    // What the store holds, seen through a context of its own.
    struct Stored {
        std::vector<std::shared_ptr<DatasetEntity>> datasets;
        std::vector<std::shared_ptr<DatasetVersionEntity>> versions;
    };
    Stored stored()
    {
        // A new context on each call reads only what was saved, not the unsaved objects of
        // `context`. It is kept as a member until the next call.
        storedContext = std::make_unique<StoreContext>(store);
        return {storedContext->fetchAll<DatasetEntity>(), storedContext->fetchAll<DatasetVersionEntity>()};
    }

    QString databasePath() const { return QString::fromStdString((folder / "Quillbrae.sqlite").string()); }

    // Declared before store, whose initializer reads folder through databasePath(). Members are
    // initialized in declaration order.
    TemporaryDirectory folder;
    TemporaryDirectory files;
    ObjectStore store{databasePath(), researchSchema()};
    StoreContext context{store};
    std::unique_ptr<StoreContext> storedContext;
    TabularImportService service{context, TabularImportWorker::live()};
    // Created here and inserted and saved in SetUp.
    std::shared_ptr<ResearchProject> project = std::make_shared<ResearchProject>("Sleep study");
};

TEST_F(TabularImportServiceTest, AnAcceptedPreviewIsStoredAsVersionOneOfANewDataset)
{
    // Two data rows, the second with an empty age.
    const TabularImportPreview trial = preview("Trial data.csv", "site,age\nGhent,31\nLyon,\n");
    const auto version = accept(trial);
    // The service asks the writer to save, so no change is left pending.
    EXPECT_FALSE(context.hasChanges()) << "saved";

    const Stored saved = stored();
    ASSERT_EQ(saved.datasets.size(), 1u);
    ASSERT_EQ(saved.versions.size(), 1u);
    const auto& dataset = saved.datasets[0];
    // The name is the file's stem: "Trial data.csv" gives "Trial data".
    EXPECT_EQ(dataset->name(), "Trial data");
    EXPECT_EQ(dataset->origin(), QString("imported"));
    ASSERT_NE(dataset->project(), nullptr);
    EXPECT_EQ(dataset->project()->id(), project->id());

    const auto& row = saved.versions[0];
    EXPECT_EQ(row->id(), version->id());
    EXPECT_EQ(row->dataset(), dataset);
    EXPECT_EQ(row->versionNumber(), 1);
    // For an accepted import the scope hash equals the content hash.
    EXPECT_EQ(row->scopeHash(), trial.contentHash);
    EXPECT_EQ(row->contentHash(), trial.contentHash);
    EXPECT_EQ(row->contentHash()->size(), 64);
    EXPECT_EQ(row->format(), QString("csv"));
    // The header line is not counted.
    EXPECT_EQ(row->rowCount(), 2);
    EXPECT_EQ(row->isAccepted(), true);
    EXPECT_EQ(row->sourceName(), QString("Trial data.csv"));
    EXPECT_EQ(row->recordsData(), trial.recordsData);
    EXPECT_EQ(row->schemaData(), trial.schemaData);
}

TEST_F(TabularImportServiceTest, TheSamePreviewAcceptedTwiceGivesOneVersion)
{
    const TabularImportPreview trial = preview("trial.csv", "a\n1\n");
    const auto first = accept(trial);
    const auto second = accept(trial);
    // The same content accepted again returns the existing version rather than a second one.
    EXPECT_EQ(second, first);
    const Stored saved = stored();
    ASSERT_EQ(saved.versions.size(), 1u);
    EXPECT_EQ(saved.versions[0]->versionNumber(), 1);
    EXPECT_EQ(saved.datasets.size(), 1u);
}

TEST_F(TabularImportServiceTest, NewContentUnderTheSameNameIsTheNextVersionAndOldContentItsOwnVersion)
{
    const auto first = accept(preview("trial.csv", "a\n1\n"));
    // Changed content under the same name gets the next number in the same dataset.
    const auto second = accept(preview("trial.csv", "a\n2\n"));
    EXPECT_EQ(second->versionNumber(), 2);
    EXPECT_EQ(second->dataset(), first->dataset());
    // Content that an earlier version already holds gives back that version, not a third.
    EXPECT_EQ(accept(preview("trial.csv", "a\n1\n")), first);

    // Another format under the same name extends the same dataset.
    const auto json = accept(preview("trial.json", R"([{"a":3}])"));
    EXPECT_EQ(json->dataset(), first->dataset());
    // The JSON row {"a":3} matches neither earlier content, so it becomes version 3.
    EXPECT_EQ(json->versionNumber(), 3);
    EXPECT_EQ(json->format(), QString("json"));
    EXPECT_EQ(stored().datasets.size(), 1u);
}

TEST_F(TabularImportServiceTest, TheNextNumberIsOneAboveTheHighestNotTheCount)
{
    const TabularImportPreview trial = preview("trial.csv", "a\n1\n");
    // Versions 1 and 3 are inserted by hand, leaving a gap. The count is 2, but the highest number
    // is 3, so the writer must give 4.
    auto dataset = std::make_shared<DatasetEntity>(project, "trial", DatasetOrigin::imported);
    for (const std::int64_t number : {1, 3}) {
        auto version = std::make_shared<DatasetVersionEntity>(dataset, number, "scope");
        // Each hand-made version gets its own 64-character hash, one of repeated '1's and one of
        // repeated '3's.
        version->setContentHash(QString(64, QChar('0' + static_cast<char>(number))));
        context.insert(version);
    }
    context.save();
    EXPECT_EQ(accept(trial)->versionNumber(), 4);
}

TEST_F(TabularImportServiceTest, AnotherProjectOrOriginMakesAnotherDataset)
{
    const TabularImportPreview trial = preview("trial.csv", "a\n1\n");
    const auto imported = accept(trial);

    auto otherProject = std::make_shared<ResearchProject>("Other");
    context.insert(otherProject);
    // otherProject is inserted but not yet saved. The same content under it starts a new dataset
    // at 1.
    const auto elsewhere = accept(trial, otherProject);
    EXPECT_NE(elsewhere->dataset(), imported->dataset());
    EXPECT_EQ(elsewhere->versionNumber(), 1);

    // Same project and name, but the origin is extractedTable, so this makes a third dataset.
    const auto extracted = AcceptedDatasetVersionWriter::persistAcceptedVersion(
        trial.dataset, {"trial", "trial, page 2", "extractedTable", "extractedTable"}, project, true, context);
    EXPECT_NE(extracted->dataset(), imported->dataset());
    EXPECT_EQ(extracted->versionNumber(), 1);
    EXPECT_EQ(stored().datasets.size(), 3u);
}

TEST_F(TabularImportServiceTest, AVersionOfTheSameContentThatWasNotAcceptedIsAcceptedAgain)
{
    const TabularImportPreview trial = preview("trial.csv", "a\n1\n");
    const std::optional<PreparedTabularPayload> payload =
        PreparedTabularPayload{trial.contentHash, trial.recordsData, trial.schemaData};
    // Covers every pairing of an earlier flag of false or absent with saving or not. Each round
    // rolls back at its end, and the next round's accept marks the stored version accepted again.
    for (const std::optional<bool> before : {std::optional<bool>(false), std::optional<bool>()}) {
        for (const bool save : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "accepted " << (before ? "false" : "absent") << ", save " << save);
            const auto version = accept(trial);
            version->setIsAccepted(before);
            context.save();

            // The description differs in source name and format, yet only the acceptance flag of
            // the existing version changes.
            const auto again = AcceptedDatasetVersionWriter::persistAcceptedVersion(
                trial.dataset, {trial.name, "other name.csv", "json", "imported"}, project, save, context, payload);
            EXPECT_EQ(again, version);
            EXPECT_EQ(again->isAccepted(), true);
            EXPECT_EQ(again->sourceName(), QString("trial.csv")) << "nothing else of the version changes";
            EXPECT_EQ(again->format(), QString("csv"));
            EXPECT_EQ(context.hasChanges(), !save);
            // Without a save the store keeps the earlier flag; with one it holds true.
            EXPECT_EQ(stored().versions.at(0)->isAccepted(), save ? std::optional<bool>(true) : before);
            // Drops the unsaved change before the next round.
            context.rollback();
        }
    }
}

TEST_F(TabularImportServiceTest, APreviewWhoseDatasetNoLongerMatchesItsEncodingsIsRefused)
{
    const TabularImportPreview trial = preview("trial.csv", "a,b\n1,2\n");
    // Four copies of the preview, each with one part changed: another dataset, a wrong hash, one
    // extra byte of records, and other schema bytes.
    std::vector<std::pair<const char*, TabularImportPreview>> altered;
    altered.emplace_back("dataset", trial);
    // The value 2 becomes 3, while the encodings still describe the old dataset.
    altered.back().second.dataset = preview("other.csv", "a,b\n1,3\n").dataset;
    altered.emplace_back("hash", trial);
    altered.back().second.contentHash = QString(64, 'f');
    altered.emplace_back("records", trial);
    // One trailing space makes the stored records one byte longer than what the dataset writes.
    // Only the final length check sees it.
    altered.back().second.recordsData += ' ';
    altered.emplace_back("schema", trial);
    altered.back().second.schemaData = "[]";
    for (const auto& [what, changed] : altered) {
        SCOPED_TRACE(what);
        try {
            accept(changed);
            ADD_FAILURE() << "accepted";
        } catch (const TabularImportServiceError& error) {
            EXPECT_EQ(error.kind(), TabularImportServiceError::Kind::integrityMismatch);
        }
        // The check runs before any write.
        EXPECT_FALSE(context.hasChanges()) << "nothing was inserted";
    }
    const Stored saved = stored();
    EXPECT_TRUE(saved.datasets.empty());
    EXPECT_TRUE(saved.versions.empty());
}

TEST_F(TabularImportServiceTest, AnAcceptedFeatherFileIsStoredInTheArrowFormat)
{
    TabularImportWorker reading = TabularImportWorker::live();
    // Swaps in the stub decoder, so the .feather file yields a dataset.
    reading.arrowDecoder = std::make_shared<ReadingArrowDecoder>();
    // The stub never looks at the bytes; the ".feather" extension alone selects the Arrow format.
    const auto version = accept(preview("measurements.feather", "ARROW1", reading));
    EXPECT_EQ(version->format(), QString("arrow"));
    EXPECT_EQ(version->sourceName(), QString("measurements.feather"));
    EXPECT_EQ(version->dataset()->name(), "measurements");
}

TEST_F(TabularImportServiceTest, WithoutPreparedEncodingsTheWriterMakesThemAndSavesOnlyWhenAsked)
{
    // The writer is called directly, with no prepared encodings and with save false.
    const TabularDataset table({{"a/b", TabularType::string}}, {{testing::text("x/y")}}, {});
    const auto version = AcceptedDatasetVersionWriter::persistAcceptedVersion(
        table, {"Table 1", "Table 1, page 4", "extractedTable", "extractedTable"}, project, false, context);
    EXPECT_EQ(version->contentHash(), QString::fromStdString(table.canonicalHash({})));
    EXPECT_EQ(version->scopeHash(), version->contentHash());
    EXPECT_EQ(version->recordsData().toStdString(), table.talvikRowsJSON({}));
    // The plain encoding of the columns, in field order.
    EXPECT_EQ(version->schemaData(), QByteArray(R"([{"name":"a/b","type":"string"}])"));
    EXPECT_EQ(version->format(), QString("extractedTable"));
    EXPECT_EQ(version->dataset()->origin(), QString("extractedTable"));
    EXPECT_TRUE(context.hasChanges()) << "the caller saves with its own changes";
    EXPECT_TRUE(stored().versions.empty());
}

TEST_F(TabularImportServiceTest, AFailedSaveLeavesNothingBehindAndTheSamePreviewCanBeAcceptedLater)
{
    const TabularImportPreview trial = preview("trial.csv", "a\n1\n");
    // The database now refuses writes, so the save inside accept fails.
    store.connection().execute("PRAGMA query_only = 1");
    try {
        accept(trial);
        ADD_FAILURE() << "saved";
    } catch (const ObjectStoreError& error) {
        EXPECT_EQ(error.kind(), ObjectStoreError::Kind::databaseFailure);
    }
    store.connection().execute("PRAGMA query_only = 0");
    EXPECT_FALSE(context.hasChanges()) << "the failed acceptance was rolled back";
    EXPECT_TRUE(context.fetchAll<DatasetEntity>().empty());
    EXPECT_TRUE(context.fetchAll<DatasetVersionEntity>().empty());

    // Once writes are allowed again, the same preview becomes version 1, so the failed attempt
    // used up no number.
    EXPECT_EQ(accept(trial)->versionNumber(), 1);
    EXPECT_EQ(stored().versions.size(), 1u);
}

TEST_F(TabularImportServiceTest, NamesFromFilesAreStoredAsTheyAreAndNeverNameAPayloadFile)
{
    // A large table, so that its rows are kept in a payload file beside the store.
    std::string rows = "value\n";
    // 20,000 rows of about 16 characters each. Their JSON passes 128 KiB, as the assertion below
    // checks.
    for (int row = 0; row < 20'000; ++row)
        rows += "row number " + std::to_string(row) + "\n";
    // The name holds quotes, SQL comment characters and a trailing "..", and must be stored
    // exactly as given.
    const std::string hostile = "x'); DROP TABLE \"DatasetEntity\"; -- ..";
    const auto version = accept(preview(hostile + ".csv", rows));
    ASSERT_GT(version->recordsData().size(), 128 * 1024);

    const Stored saved = stored();
    ASSERT_EQ(saved.datasets.size(), 1u);
    EXPECT_EQ(saved.datasets[0]->name().toStdString(), hostile);
    EXPECT_EQ(saved.versions.at(0)->sourceName(), QString::fromStdString(hostile + ".csv"));

    // Payload files sit in a folder named after the database path plus "-payloads". Each file name
    // must begin with the version's id, never with the source file's name.
    const QStringList payloadFiles = QDir(databasePath() + "-payloads").entryList(QDir::Files);
    ASSERT_FALSE(payloadFiles.isEmpty());
    for (const QString& name : payloadFiles)
        EXPECT_TRUE(name.startsWith(version->id().toString(QUuid::WithoutBraces))) << name.toStdString();
}

} // namespace
} // namespace quillbrae
