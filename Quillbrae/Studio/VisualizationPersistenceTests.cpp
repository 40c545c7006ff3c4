/*
 * Exercises the loading of accepted dataset rows, the saving operations on visualizations and the
 * pure helpers, against a temporary app store. The fixture puts two projects in the store, each
 * with an accepted version of the same sales table, and saves them before each test. Load tests
 * save a changed version and read it back through a fresh context, so the rows and schema come
 * from the store and not from objects still in memory. Save, update, duplicate and rename tests
 * check two things: the operation leaves pending changes for the caller to save, and a failed call
 * leaves the context without changes. The tests for isStale, summary, availableVersions and
 * isVisualizable build entities in memory and need no store.
 */
#include "Studio/VisualizationPersistence.h"

#include "Foundation/StoredEntityUUID.h"
#include "Platform/JSONWriter.h"
#include "ResearchEntities/AcceptedDatasetVersionWriter.h"
#include "ResearchEntities/DatasetEntity.h"
#include "Store/StoreContext.h"
#include "Studio/VisualizationPersistenceError.h"

#include "ChartPayloads.h"
#include "TabularValueShorthands.h"
#include "TemporaryAppStore.h"

#include <QDateTime>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;

using testing::boolean;
using testing::chartOf;
using testing::chartTable;
using testing::integer;
using testing::null;
using testing::real;
using testing::TemporaryAppStore;
using testing::testID;
using testing::text;

// What a load gives: "loaded" with the accepted rows, or the error's what().
std::string loadOutcome(const DatasetVersionEntity& version, const TabularDataset& accepted)
{
    try {
        // A load that succeeds but gives a table different from the accepted one has its own
        // string, so a case that expects "loaded" fails on it as well.
        return visualizationDataset(version) == accepted ? "loaded" : "loaded other rows";
    } catch (const std::exception& failure) {
        // Failures turn into their what() text, the type and the kind joined by a dot. That lets
        // one case table expect a success or a failure of any error type in the same way.
        return failure.what();
    }
}

// Columns whose names do not come in sorted order, so that the stored records (keys sorted) never
// follow the schema.
const TabularDataset kSales = chartTable({{"region", TabularType::string},
                                          {"quarter", TabularType::string},
                                          {"revenue", TabularType::double_},
                                          {"units", TabularType::integer},
                                          {"audited", TabularType::boolean}},
                                         {{text("North"), text("Q1"), real(10.5), integer(3), boolean(true)},
                                          {text("South"), text("Q1"), real(7.25), null, boolean(false)},
                                          {text("North"), text("Q2"), null, integer(5), null}});

// Doubles with whole values and a null. The records alone cannot tell these values from integers,
// so only the schema can give them the double type.
const TabularDataset kWholeDoubles =
    chartTable({{"region", TabularType::string}, {"revenue", TabularType::double_}},
               {{text("North"), real(10)}, {text("South"), real(-2)}, {text("East"), null}});

// No rows at all: the records hold nothing, and only the schema names the columns and their types.
const TabularDataset kNoRows = chartTable({{"region", TabularType::string}, {"revenue", TabularType::double_}}, {});

// units and audited are null in every row, so the records hold no value to type those columns by;
// their types must come from the schema.
const TabularDataset kEmptyColumns =
    chartTable({{"region", TabularType::string}, {"units", TabularType::integer}, {"audited", TabularType::boolean}},
               {{text("North"), null, null}, {text("South"), null, null}});

// Encodes columns as the JSON a version stores for its schema. A case can use it to give a version
// a different schema while its records and hash stay as they were.
QByteArray schemaOf(const std::vector<TabularColumn>& columns)
{
    return QByteArray::fromStdString(encodeJSON(jsonArrayOf(columns)));
}

// Each test gets its own temporary store, already holding two projects and one accepted Sales
// version for each of them.
class VisualizationPersistenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The projects go in before any version is accepted under them, and a single save at the
        // end writes them all.
        context().insert(project);
        context().insert(otherProject);
        version = accept(kSales, "Sales");
        // otherVersion has the same rows, and so the same hash, as version, but it belongs to
        // otherProject, so only the project check can refuse a chart bound to it.
        otherVersion = accept(kSales, "Sales", otherProject);
        context().save();
    }

    StoreContext& context() { return store.context(); }

    // The version the app's one writer of accepted versions makes of the table.
    std::shared_ptr<DatasetVersionEntity> accept(const TabularDataset& table, const QString& name,
                                                 std::shared_ptr<ResearchProject> owner = nullptr)
    {
        // Passing false leaves the save to the caller, so a case can change the version before
        // anything is written.
        return AcceptedDatasetVersionWriter::persistAcceptedVersion(
            table,
            {.name = name, .sourceName = name + ".csv", .format = DatasetVersionFormat::csv, .origin = "imported"},
            owner ? owner : project, /*save=*/false, context());
    }

    // A bar chart of revenue by region, bound to the version.
    static VisualizationSpec revenueChart(const DatasetVersionEntity& boundTo)
    {
        // chartOf gets kSales, so the specification carries a hash that matches any version
        // accepted from kSales; only the bound id is replaced afterwards.
        VisualizationSpec chart =
            chartOf(VisualizationTemplate::bar, {{Channel::x, "region"}, {Channel::y, "revenue"}}, kSales);
        chart.datasetVersionID = uuidOf(boundTo.id());
        chart.title = "Sales";
        return chart;
    }

    // The saved visualizations as another window reads them; its context stays open until the next
    // call, so that their payloads can still be read.
    std::vector<std::shared_ptr<VisualizationSpecEntity>> storedVisualizations()
    {
        // Each call replaces the previous reader, whose fetched entities stay readable until then.
        // Reading through a new context shows what the save wrote, not the objects the test
        // context holds.
        reader = store.freshContext();
        return reader->fetchAll<VisualizationSpecEntity>();
    }

    std::shared_ptr<VisualizationSpecEntity> savedSales()
    {
        // The save happens at once, so a test that uses this starts from a stored visualization,
        // and hasChanges afterwards reflects only its own steps.
        auto saved = VisualizationPersistence::saveNew(revenueChart(*version), project, context());
        context().save();
        return saved;
    }

    TemporaryAppStore store;
    std::shared_ptr<ResearchProject> project = std::make_shared<ResearchProject>("Retail");
    std::shared_ptr<ResearchProject> otherProject = std::make_shared<ResearchProject>("Elsewhere");
    std::shared_ptr<DatasetVersionEntity> version;
    std::shared_ptr<DatasetVersionEntity> otherVersion;
    // Declared after store, so it is destroyed before the store it reads from.
    std::unique_ptr<StoreContext> reader;
};

// One load scenario: the table to accept, a change to make to the version before it is saved, and
// the string loadOutcome should give.
struct LoadCase {
    std::string_view name;
    // A reference to one of the file's constant tables, which outlive the case array.
    const TabularDataset& accepted;
    std::function<void(DatasetVersionEntity&)> afterwards;
    std::string_view outcome;
};

TEST_F(VisualizationPersistenceTest, LoadsOnlyAcceptedRowsThatMatchTheirSchemaAndHash)
{
    const auto unchanged = [](DatasetVersionEntity&) {};
    // Replaces the stored records while the schema and the content hash stay as they were
    // accepted.
    const auto withRecords = [](std::string records) {
        return [records](DatasetVersionEntity& v) { v.setRecordsData(QByteArray::fromStdString(records)); };
    };
    // Replaces the stored schema only; the records and the content hash stay as they were
    // accepted.
    const auto withSchema = [](std::vector<TabularColumn> columns) {
        return [columns](DatasetVersionEntity& v) { v.setSchemaData(schemaOf(columns)); };
    };
    // With no rows there are no records to contradict a changed schema, so only the hash can
    // refuse it: staleDataset. With rows, values that disagree with the schema's types fail as
    // missingSchema before the hash is checked.
    const LoadCase cases[] = {
        {"as accepted", kSales, unchanged, "loaded"},
        {"records keyed in another order", kSales,
         withRecords(R"([{"units":3,"revenue":10.5,"region":"North","quarter":"Q1","audited":true},)"
                     R"({"audited":false,"quarter":"Q1","region":"South","revenue":7.25,"units":null},)"
                     R"({"region":"North","quarter":"Q2","units":5,"revenue":null,"audited":null}])"),
         "loaded"},
        // The records cannot tell these types; the schema does, and the hash proves it.
        {"a double column of whole numbers", kWholeDoubles, unchanged, "loaded"},
        {"no rows", kNoRows, unchanged, "loaded"},
        {"columns without a value", kEmptyColumns, unchanged, "loaded"},
        {"no rows under another schema", kNoRows,
         withSchema({{"region", TabularType::string}, {"revenue", TabularType::integer}}),
         "VisualizationPersistenceError.staleDataset"},

        {"acceptance never set", kSales, [](DatasetVersionEntity& v) { v.setIsAccepted(std::nullopt); },
         "VisualizationPersistenceError.unacceptedDataset"},
        {"not accepted", kSales, [](DatasetVersionEntity& v) { v.setIsAccepted(false); },
         "VisualizationPersistenceError.unacceptedDataset"},
        {"no schema", kSales, [](DatasetVersionEntity& v) { v.setSchemaData(std::nullopt); },
         "VisualizationPersistenceError.missingSchema"},
        {"records with a column more", kWholeDoubles, withRecords(R"([{"region":"North","revenue":10.0,"units":1}])"),
         "VisualizationPersistenceError.missingSchema"},
        {"records with a column fewer", kWholeDoubles, withRecords(R"([{"region":"North"}])"),
         "VisualizationPersistenceError.missingSchema"},
        {"integers where the schema says text", kSales,
         withSchema({{"region", TabularType::string},
                     {"quarter", TabularType::string},
                     {"revenue", TabularType::double_},
                     {"units", TabularType::string},
                     {"audited", TabularType::boolean}}),
         "VisualizationPersistenceError.missingSchema"},
        {"fractions where the schema says integer", kSales,
         withSchema({{"region", TabularType::string},
                     {"quarter", TabularType::string},
                     {"revenue", TabularType::integer},
                     {"units", TabularType::integer},
                     {"audited", TabularType::boolean}}),
         "VisualizationPersistenceError.missingSchema"},
        {"empty content hash", kSales, [](DatasetVersionEntity& v) { v.setContentHash(QString()); },
         "VisualizationPersistenceError.staleDataset"},
        {"no content hash", kSales, [](DatasetVersionEntity& v) { v.setContentHash(std::nullopt); },
         "VisualizationPersistenceError.staleDataset"},
        {"records altered after acceptance", kSales,
         withRecords(R"([{"audited":true,"quarter":"Q1","region":"North","revenue":10.75,"units":3},)"
                     R"({"audited":false,"quarter":"Q1","region":"South","revenue":7.25,"units":null},)"
                     R"({"audited":null,"quarter":"Q2","region":"North","revenue":null,"units":5}])"),
         "VisualizationPersistenceError.staleDataset"},

        {"a schema that is no JSON", kSales,
         [](DatasetVersionEntity& v) { v.setSchemaData(QByteArray("[{\"name\":")); }, "JSONReadError.malformedJSON"},
        {"records that are no JSON", kSales, withRecords("[{\"region\":"), "TabularImportError.invalidJSON"},
        {"a schema naming a column twice", kWholeDoubles,
         withSchema(
             {{"region", TabularType::string}, {"revenue", TabularType::double_}, {"region", TabularType::string}}),
         "TabularDatasetError.duplicateColumn"},
    };
    for (const LoadCase& c : cases) {
        // Each case accepts its own version, named after the case. Cases therefore do not disturb
        // each other or the fixture's version.
        const auto loaded = accept(c.accepted, QString::fromUtf8(c.name.data(), static_cast<qsizetype>(c.name.size())));
        // The change comes before the save, so the store holds the altered data next to the hash
        // recorded at acceptance.
        c.afterwards(*loaded);
        context().save();
        // Read back as another window would: the rows and schema come from the store.
        reader = store.freshContext();
        // The fresh context returns every stored version, including the fixture's and those of
        // earlier cases, so the case's version is found by its id.
        const auto stored = reader->fetchAll<DatasetVersionEntity>();
        const auto reread = std::ranges::find_if(stored, [&](const auto& v) { return v->id() == loaded->id(); });
        ASSERT_NE(reread, stored.end()) << c.name;
        EXPECT_EQ(loadOutcome(**reread, c.accepted), c.outcome) << c.name;
    }
}

TEST_F(VisualizationPersistenceTest, LoadedColumnsAndRowsFollowTheSchema)
{
    // Loads straight from the test context's entity. Comparing the columns first makes a wrong
    // order or type fail before the rows are compared.
    const TabularDataset loaded = visualizationDataset(*version);

    ASSERT_EQ(loaded.columns(), kSales.columns());
    EXPECT_EQ(loaded.rows(), kSales.rows());
    const TabularDataset wholeDoubles = visualizationDataset(*accept(kWholeDoubles, "Whole"));
    // Row 0, column 1 is North's revenue, accepted as real(10). It comes back as a double because
    // the schema types the column, not the whole-number value.
    EXPECT_EQ(wholeDoubles.rows()[0][1].kind(), TabularValue::Kind::double_);
}

// A table within the import's limits is stored with every column's name in every row, which can
// take more bytes than the file did; the studio still opens it.
TEST_F(VisualizationPersistenceTest, LoadsRowsStoredInMoreBytesThanAFileMayHave)
{
    std::vector<TabularRow> rows;
    // 100,000 rows of a 230-character note, with both long column names repeated in every stored
    // row, make the records large.
    const std::string note(230, 'n');
    for (int row = 0; row < 100'000; ++row)
        rows.push_back({integer(row), text(note)});
    const TabularDataset wide = chartTable({{"a citation's identifier in this table", TabularType::integer},
                                            {"what the reviewer noted", TabularType::string}},
                                           std::move(rows));
    const auto stored = accept(wide, "Wide");
    // Checks the premise: the stored records really exceed 25,000,000 bytes, so the load below is
    // tested on rows that large.
    ASSERT_GT(stored->recordsData().size(), 25'000'000);
    EXPECT_EQ(visualizationDataset(*stored), wide);
}

TEST_F(VisualizationPersistenceTest, SaveNewStoresTheCanonicalSpecificationUnderItsTitle)
{
    // Taken before the save, so the creation time can be checked as not earlier than this.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto saved = VisualizationPersistence::saveNew(revenueChart(*version), project, context());
    EXPECT_TRUE(context().hasChanges()) << "the caller saves";
    context().save();

    const auto stored = storedVisualizations();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->id(), saved->id());
    EXPECT_EQ(stored[0]->title(), "Sales");
    // The stored bytes must be the canonical encoding byte for byte, not just data that happens to
    // decode to the same specification.
    EXPECT_EQ(stored[0]->specificationData().toStdString(), revenueChart(*version).canonicalData());
    EXPECT_EQ(decodedSpecification(*stored[0]), revenueChart(*version));
    ASSERT_NE(stored[0]->project(), nullptr);
    EXPECT_EQ(stored[0]->project()->id(), project->id());
    EXPECT_GE(stored[0]->createdAt(), before);
    // A newly saved visualization has the same update time as its creation time.
    EXPECT_EQ(stored[0]->updatedAt(), stored[0]->createdAt());
}

TEST_F(VisualizationPersistenceTest, AVersionWithNoRowsOrWholeDoublesCanBeChartedAndSaved)
{
    const auto whole = accept(kWholeDoubles, "Whole");
    context().save();
    VisualizationSpec chart =
        chartOf(VisualizationTemplate::bar, {{Channel::x, "region"}, {Channel::y, "revenue"}}, kWholeDoubles);
    // The chart's hash comes from kWholeDoubles and matches the version accepted from that table,
    // so the save passes the hash check even though every revenue value is whole.
    chart.datasetVersionID = uuidOf(whole->id());

    VisualizationPersistence::saveNew(chart, project, context());
    context().save();
    EXPECT_EQ(storedVisualizations().size(), 1u);
}

TEST_F(VisualizationPersistenceTest, UpdateRewritesTheSavedVisualizationInPlace)
{
    const auto saved = savedSales();
    const QDateTime createdAt = saved->createdAt();
    const QDateTime before = QDateTime::currentDateTimeUtc();

    VisualizationSpec changed = revenueChart(*version);
    changed.title = "Units by quarter";
    // Both new mappings name columns of kSales, so the check against the loaded rows passes.
    changed.mappings = {{Channel::x, "quarter"}, {Channel::y, "units"}};
    VisualizationPersistence::update(*saved, changed, context());
    context().save();

    const auto stored = storedVisualizations();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->id(), saved->id());
    EXPECT_EQ(stored[0]->title(), "Units by quarter");
    EXPECT_EQ(decodedSpecification(*stored[0]), changed);
    // Update keeps the creation time and moves only the update time forward.
    EXPECT_EQ(stored[0]->createdAt(), createdAt);
    EXPECT_GE(stored[0]->updatedAt(), before);
    EXPECT_EQ(stored[0]->project()->id(), project->id());
}

TEST_F(VisualizationPersistenceTest, DuplicateAddsACopyUnderTheGivenTitle)
{
    const auto saved = savedSales();

    const auto copy = VisualizationPersistence::duplicate(*saved, saved->title() + " copy", context());
    context().save();
    // Duplicating a copy adds nothing to the title by itself, so the title grows only by what the
    // caller passes.
    const auto copyOfCopy = VisualizationPersistence::duplicate(*copy, copy->title() + " copy", context());
    context().save();

    EXPECT_NE(copy->id(), saved->id());
    EXPECT_EQ(copy->title(), "Sales copy");
    // The given title is written both to the entity and into the stored specification.
    EXPECT_EQ(decodedSpecification(*copy).title, "Sales copy");
    EXPECT_EQ(copyOfCopy->title(), "Sales copy copy");
    // Compared by pointer: the copy holds the same project object as the original in this context.
    EXPECT_EQ(copy->project(), project);
    VisualizationSpec expected = revenueChart(*version);
    expected.title = "Sales copy";
    EXPECT_EQ(decodedSpecification(*copy), expected);
    EXPECT_EQ(saved->title(), "Sales");
    // The original, the copy and the copy of the copy are all stored.
    EXPECT_EQ(storedVisualizations().size(), 3u);
}

TEST_F(VisualizationPersistenceTest, RenameStoresTheTrimmedTitleInBothPlaces)
{
    const auto saved = savedSales();
    const QDateTime before = QDateTime::currentDateTimeUtc();

    // Leading spaces and the trailing line break are removed.
    VisualizationPersistence::rename(*saved, "  Quarterly sales\n", context());
    context().save();

    const auto stored = storedVisualizations();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->title(), "Quarterly sales");
    EXPECT_EQ(decodedSpecification(*stored[0]).title, "Quarterly sales");
    EXPECT_GE(stored[0]->updatedAt(), before);
}

TEST_F(VisualizationPersistenceTest, RenamingToBlanksChangesNothing)
{
    const auto saved = savedSales();
    const QDateTime updatedAt = saved->updatedAt();

    // Only blanks. hasChanges stays false below, so the entity is not touched at all, not even its
    // update time.
    VisualizationPersistence::rename(*saved, " \t\n ", context());

    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(saved->title(), "Sales");
    EXPECT_EQ(saved->updatedAt(), updatedAt);
}

TEST_F(VisualizationPersistenceTest, AFailedSaveInsertsNothing)
{
    struct Case {
        std::string_view name;
        std::function<VisualizationSpec()> chart;
        std::string_view failure;
    };
    // Builds a chart bound to the fixture's version and applies one change to it, so each case
    // differs from a valid save in one respect only.
    const auto bound = [this](std::function<void(VisualizationSpec&)> change) {
        return [this, change] {
            VisualizationSpec chart = revenueChart(*version);
            change(chart);
            return chart;
        };
    };
    const Case cases[] = {
        {"a version of another project's dataset", [this] { return revenueChart(*otherVersion); },
         "VisualizationPersistenceError.datasetIdentityMismatch"},
        {"a version the store does not have", bound([](VisualizationSpec& c) { c.datasetVersionID = testID(9); }),
         "VisualizationPersistenceError.datasetIdentityMismatch"},
        {"a content hash one digit off", bound([](VisualizationSpec& c) {
             // Swaps the last character between '0' and '1', so the hash differs in exactly one
             // place whatever it ended with.
             c.datasetContentHash.back() = c.datasetContentHash.back() == '0' ? '1' : '0';
         }),
         "VisualizationPersistenceError.staleDataset"},
        // The specification is validated against the loaded rows before the hashes are compared.
        {"a field the rows lack and another hash", bound([](VisualizationSpec& c) {
             // mappings[1] is the y mapping, revenue. profit is not a column of kSales.
             c.mappings[1].field = "profit";
             // A wrong hash as well, so the expected error shows which of the two checks runs
             // first.
             c.datasetContentHash = std::string(64, 'a');
         }),
         "VisualizationSpecError.unknownField"},
    };
    // Every case runs on the same context, so a change left by one case would also fail the checks
    // of every case after it.
    for (const Case& c : cases) {
        try {
            VisualizationPersistence::saveNew(c.chart(), project, context());
            ADD_FAILURE() << c.name << ": saved";
        } catch (const std::exception& failure) {
            EXPECT_EQ(std::string(failure.what()), c.failure) << c.name;
        }
        // The context has no pending changes and no visualization, so each failure came before
        // anything was inserted.
        EXPECT_FALSE(context().hasChanges()) << c.name;
        EXPECT_TRUE(context().fetchAll<VisualizationSpecEntity>().empty()) << c.name;
    }
}

TEST_F(VisualizationPersistenceTest, SavingAVersionThatIsNoLongerAcceptedIsRefused)
{
    // The version stays in the store and keeps its rows and hash; only its acceptance is
    // withdrawn.
    version->setIsAccepted(false);
    context().save();

    EXPECT_THROW(VisualizationPersistence::saveNew(revenueChart(*version), project, context()),
                 VisualizationPersistenceError);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(VisualizationPersistenceTest, AVersionWhoseDatasetLostItsProjectBindsToNoProject)
{
    // The dataset no longer has a project, so the version matches no owning project, although the
    // version itself still exists.
    version->dataset()->setProject(nullptr);
    context().save();

    try {
        VisualizationPersistence::saveNew(revenueChart(*version), project, context());
        FAIL() << "saved";
    } catch (const VisualizationPersistenceError& failure) {
        EXPECT_EQ(failure.kind(), VisualizationPersistenceError::Kind::datasetIdentityMismatch);
    }
}

TEST_F(VisualizationPersistenceTest, AStoreThatRefusesTheSaveKeepsNoneOfTheOperation)
{
    // Leaves an insert pending, then makes the store refuse the save that would write it.
    VisualizationPersistence::saveNew(revenueChart(*version), project, context());
    store.refuseWrites(true);
    EXPECT_ANY_THROW(context().save());
    store.refuseWrites(false);

    // After the refused save, the pending insert is gone from the context and from the store
    // alike.
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(context().fetchAll<VisualizationSpecEntity>().empty());
    EXPECT_TRUE(storedVisualizations().empty());

    const auto saved = savedSales();
    // A rename changes the entity's title and its specification data. After the refused save, both
    // read back as they were before it.
    VisualizationPersistence::rename(*saved, "Renamed", context());
    store.refuseWrites(true);
    EXPECT_ANY_THROW(context().save());
    store.refuseWrites(false);
    EXPECT_EQ(saved->title(), "Sales");
    EXPECT_EQ(decodedSpecification(*saved).title, "Sales");
    EXPECT_EQ(storedVisualizations().at(0)->title(), "Sales");
}

TEST_F(VisualizationPersistenceTest, AFailedUpdateLeavesTheVisualizationAsItWas)
{
    const auto saved = savedSales();
    const QByteArray data = saved->specificationData();
    const QDateTime updatedAt = saved->updatedAt();

    VisualizationSpec stale = revenueChart(*version);
    stale.title = "Stale";
    // A hash the bound version does not have, so update throws staleDataset before writing
    // anything.
    stale.datasetContentHash = std::string(64, 'b');
    EXPECT_THROW(VisualizationPersistence::update(*saved, stale, context()), VisualizationPersistenceError);

    // A title that cannot be written as JSON fails after every check has passed; it is encoded
    // before anything is written.
    VisualizationSpec unwritable = revenueChart(*version);
    unwritable.title = "Sales \xff";
    EXPECT_THROW(VisualizationPersistence::update(*saved, unwritable, context()), JSONWriteError);

    // Neither failure left a change: the title, the specification bytes and the update time are as
    // before.
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(saved->title(), "Sales");
    EXPECT_EQ(saved->specificationData(), data);
    EXPECT_EQ(saved->updatedAt(), updatedAt);
}

TEST_F(VisualizationPersistenceTest, AVisualizationWithoutItsProjectCanNeitherBeUpdatedNorDuplicated)
{
    const auto saved = savedSales();
    // Removing the project clears the visualization's reference to it, as the assertion below
    // checks.
    context().remove(project);
    context().save();
    ASSERT_EQ(saved->project(), nullptr);

    const auto expectMismatch = [](const std::function<void()>& operation) {
        try {
            operation();
            ADD_FAILURE() << "no failure";
        } catch (const VisualizationPersistenceError& failure) {
            EXPECT_EQ(failure.kind(), VisualizationPersistenceError::Kind::datasetIdentityMismatch);
        }
    };
    expectMismatch([&] { VisualizationPersistence::duplicate(*saved, "Sales copy", context()); });
    expectMismatch([&] { VisualizationPersistence::update(*saved, revenueChart(*version), context()); });
    // Rename refuses too, because it runs the same checks as update.
    expectMismatch([&] { VisualizationPersistence::rename(*saved, "Renamed", context()); });
    EXPECT_FALSE(context().hasChanges());
    // It can still be read and captioned.
    EXPECT_EQ(decodedSpecification(*saved).title, "Sales");
}

TEST(VisualizationPersistence, StaleWhenTheBindingNamesAnotherVersionOrHash)
{
    const std::string hash = kSales.canonicalHash({});
    const auto project = std::make_shared<ResearchProject>("Retail");
    // Built in memory with no dataset. isStale reads only the id and the content hash, so no store
    // or rows are needed.
    DatasetVersionEntity bound(nullptr, 1, "");
    bound.setContentHash(QString::fromStdString(hash));
    VisualizationSpec chart = chartOf(VisualizationTemplate::bar, {{Channel::x, "region"}}, kSales);
    chart.datasetVersionID = uuidOf(bound.id());
    // Bound to bound's id with kSales's hash, which is the hash set on bound just above, so the
    // binding matches exactly.
    const VisualizationSpecEntity visualization(project, "Sales", QByteArray::fromStdString(chart.canonicalData()));

    EXPECT_FALSE(VisualizationPersistence::isStale(visualization, bound));
    bound.setIsAccepted(false);
    EXPECT_FALSE(VisualizationPersistence::isStale(visualization, bound)) << "acceptance plays no part";

    // other is a separate entity with the same hash, so the id alone makes the binding stale.
    DatasetVersionEntity other(nullptr, 2, "");
    other.setContentHash(QString::fromStdString(hash));
    EXPECT_TRUE(VisualizationPersistence::isStale(visualization, other));

    // A different hash makes it stale, and so does no hash at all.
    bound.setContentHash(QString(64, 'c'));
    EXPECT_TRUE(VisualizationPersistence::isStale(visualization, bound));
    bound.setContentHash(std::nullopt);
    EXPECT_TRUE(VisualizationPersistence::isStale(visualization, bound));

    bound.setContentHash(QString::fromStdString(hash));
    // Data that does not decode counts as stale instead of throwing.
    const VisualizationSpecEntity unreadable(project, "Sales", "{\"version\":1");
    EXPECT_TRUE(VisualizationPersistence::isStale(unreadable, bound));
}

TEST(VisualizationPersistence, SummaryNamesTemplateMappingsVersionAndHash)
{
    VisualizationSpec chart =
        chartOf(VisualizationTemplate::scatter, {{Channel::y, "revenue"}, {Channel::x, "units"}}, kSales);
    const VisualizationSpecEntity visualization(nullptr, "Sales", QByteArray::fromStdString(chart.canonicalData()));
    // The dataset id is the one chartOf leaves in the specification, since this test never rebinds
    // it.
    EXPECT_EQ(VisualizationPersistence::summary(visualization).toStdString(),
              "Scatter · x: units · y: revenue · dataset 00000000-0000-0000-0000-000000000007 · hash "
                  + chart.datasetContentHash);

    chart.mappings = {{Channel::color, "region"}, {Channel::label, "quarter"}, {Channel::size, "units"}};
    chart.template_ = VisualizationTemplate::treemap;
    const VisualizationSpecEntity treemap(nullptr, "Sales", QByteArray::fromStdString(chart.canonicalData()));
    EXPECT_EQ(VisualizationPersistence::summary(treemap).toStdString(),
              "Treemap · color: region · label: quarter · size: units · dataset 00000000-0000-0000-0000-000000000007 "
              "· hash "
                  + chart.datasetContentHash);

    const VisualizationSpecEntity unreadable(nullptr, "Sales", "not JSON");
    // Data that does not decode gives a fixed caption instead of throwing.
    EXPECT_EQ(VisualizationPersistence::summary(unreadable), "Unreadable visualization specification");
}

TEST(VisualizationPersistence, AvailableVersionsAreTheAcceptedOnesOfTheSameDatasetInOrder)
{
    const auto sales = std::make_shared<DatasetEntity>(nullptr, "Sales", "imported");
    const auto costs = std::make_shared<DatasetEntity>(nullptr, "Costs", "imported");
    const auto versionOf = [](std::shared_ptr<DatasetEntity> dataset, std::int64_t number,
                              std::optional<bool> accepted) {
        auto version = std::make_shared<DatasetVersionEntity>(std::move(dataset), number, "");
        version->setIsAccepted(accepted);
        return version;
    };
    // The versions come out of number order, with a rejected one, one never accepted, one of
    // another dataset and two without a dataset among them.
    const auto v3 = versionOf(sales, 3, true);
    const auto v1 = versionOf(sales, 1, true);
    const auto v4 = versionOf(sales, 4, false);
    const auto v2 = versionOf(sales, 2, true);
    const auto unset = versionOf(sales, 5, std::nullopt);
    const auto otherDataset = versionOf(costs, 1, true);
    const auto loose = versionOf(nullptr, 1, true);
    const auto otherLoose = versionOf(nullptr, 2, true);

    // v4 (rejected), unset (never accepted), otherDataset and loose drop out; v1, v2 and v3 come
    // back sorted by number.
    EXPECT_THAT(VisualizationPersistence::availableVersions(*v2, {v3, v1, v4, otherDataset, v2, unset, loose}),
                ::testing::ElementsAre(v1, v2, v3));
    // Two versions without a dataset count as one dataset, so both loose versions qualify and v1
    // does not; they come back by number, 1 then 2.
    EXPECT_THAT(VisualizationPersistence::availableVersions(*loose, {v1, otherLoose, loose}),
                ::testing::ElementsAre(loose, otherLoose));
}

TEST(VisualizationPersistence, OnlyAcceptedVersionsOtherThanCitationSnapshotsAreVisualizable)
{
    struct Case {
        std::optional<bool> accepted;
        std::optional<QString> format;
        bool visualizable;
    };
    const Case cases[] = {
        {true, std::nullopt, true},
        {true, DatasetVersionFormat::csv, true},
        {true, DatasetVersionFormat::citationRecords, false},
        {false, std::nullopt, false},
        {std::nullopt, DatasetVersionFormat::json, false},
    };
    // An accepted version with no format is still visualizable. Only the citation-records format
    // is excluded, and acceptance that was never set counts as not accepted.
    for (const Case& c : cases) {
        DatasetVersionEntity version(nullptr, 1, "");
        version.setIsAccepted(c.accepted);
        version.setFormat(c.format);
        // The failure message names the format, or "no format" when there is none.
        EXPECT_EQ(isVisualizable(version), c.visualizable) << c.format.value_or("no format").toStdString();
    }
}

} // namespace
} // namespace quillbrae
