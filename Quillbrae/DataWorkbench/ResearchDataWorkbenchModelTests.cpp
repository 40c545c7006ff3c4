/*
 * Tests ResearchDataWorkbenchModel through a fixture that builds the model from the test bench's
 * project, settings, store context, change notifier and services. Imports are driven by choosing a
 * file with choose() and then calling startImport(). The tests then wait with QTest::qWaitFor
 * until isImporting() turns false and read the preview, the message and the import operation. A
 * PhaseGate holds a run at one phase so a test can act in the middle of it, and drainRuns() is
 * called before checking that whatever a run still delivers changed nothing. The list tests insert
 * entities into the store context, save them, and compare what the model lists. Signal spies count
 * the change signals the model emits.
 */
#include "DataWorkbench/ResearchDataWorkbenchModel.h"

#include "ResearchEntities/DatasetEntity.h"
#include "Store/StoreContext.h"

#include "DataWorkbenchTesting.h"

#include "Platform/Cancellation.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace quillbrae {
namespace {

using testing::drainRuns;
using testing::PhaseGate;
using testing::writeFile;

class ResearchDataWorkbenchModelTest : public ::testing::Test, protected testing::DataWorkbenchTestBench {
protected:
    // other.csv is a second small table, so a test can have one preview under review while it
    // imports trial.csv.
    void SetUp() override { writeFile(files / "other.csv", "site,age\nOslo,52\n"); }

    ResearchDataWorkbenchModel& model()
    {
        // Created on the first call and kept in model_, so every call within one test reaches the
        // same model and the same signals.
        if (!model_)
            model_ = std::make_unique<ResearchDataWorkbenchModel>(project, settings, context(),
                                                                  app.store().changeNotifier(), services());
        return *model_;
    }

    // Imports the file to the end and gives the preview under review.
    const TabularImportPreview& previewOf(std::string_view name)
    {
        choose(name);
        model().startImport();
        // EXPECT rather than ASSERT, so that a timeout is reported and the function still goes on;
        // the model's message, if any, is printed to show why no preview came.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model().isImporting(); }, 5000));
        EXPECT_TRUE(model().preview().has_value()) << model().message().value_or("").toStdString();
        return *model().preview();
    }

    std::unique_ptr<ResearchDataWorkbenchModel> model_;
};

TEST_F(ResearchDataWorkbenchModelTest, TheListsHoldTheProjectsOwnInTheirOrder)
{
    const auto other = std::make_shared<ResearchProject>("Other");
    const auto imported = std::make_shared<DatasetEntity>(project, "Sleep", DatasetOrigin::imported);
    const auto citations = std::make_shared<DatasetEntity>(project, "Sleep study", DatasetOrigin::citations);
    const auto foreign = std::make_shared<DatasetEntity>(other, "Other", DatasetOrigin::imported);
    const auto orphan = std::make_shared<DatasetEntity>(nullptr, "Orphan", DatasetOrigin::imported);
    const QDateTime start = QDateTime::currentDateTimeUtc();
    int minute = 0;
    const auto version = [&](const std::shared_ptr<DatasetEntity>& dataset, std::optional<bool> accepted,
                             std::optional<QString> format) {
        auto made = std::make_shared<DatasetVersionEntity>(dataset, 1, "scope");
        made->setIsAccepted(accepted);
        made->setFormat(std::move(format));
        // Each version is made one minute after the previous one: older is at start+60s and newer,
        // the eighth call, at start+480s.
        made->setCreatedAt(start.addSecs(60 * ++minute));
        context().insert(made);
        return made;
    };
    // Of the eight versions, only older and newer are accepted versions of this project's datasets
    // whose format is not the citation format. The others are not accepted, have an unknown
    // acceptance, have the citation format, or belong to another project, no project or no
    // dataset.
    const auto older = version(imported, true, DatasetVersionFormat::csv);
    version(imported, false, DatasetVersionFormat::csv);
    version(imported, std::nullopt, DatasetVersionFormat::json);
    version(citations, true, DatasetVersionFormat::citationRecords);
    version(foreign, true, DatasetVersionFormat::csv);
    version(orphan, true, DatasetVersionFormat::csv);
    version(nullptr, true, DatasetVersionFormat::csv);
    const auto newer = version(imported, true, std::nullopt); // no format is not the citation format

    const auto candidate = [&](const std::shared_ptr<ResearchProject>& owner, std::int64_t page, bool current) {
        auto made = std::make_shared<StudyArtifactCandidateEntity>("identity", owner, QUuid::createUuid(), "source",
                                                                   page, "figure", std::nullopt, 1, "extractor", "1",
                                                                   "1", "Figure", "", 0.5, "caption", std::nullopt);
        made->setIsCurrent(current);
        context().insert(made);
        return made;
    };
    const auto pageThree = candidate(project, 3, true);
    const auto pageOne = candidate(project, 1, true);
    // Page 2 is not current, and the last two belong to another project or to none, so only
    // pageOne and pageThree are listed.
    candidate(project, 2, false);
    candidate(other, 1, true);
    candidate(nullptr, 1, true);

    const auto visualization = [&](const std::shared_ptr<ResearchProject>& owner, int updated) {
        auto made = std::make_shared<VisualizationSpecEntity>(owner, "Chart", QByteArray("{}"));
        made->setUpdatedAt(start.addSecs(updated));
        context().insert(made);
        return made;
    };
    const auto earlier = visualization(project, 10);
    const auto later = visualization(project, 20);
    // Only the two charts owned by project are listed.
    visualization(other, 30);
    visualization(nullptr, 40);
    context().save();

    // Newest first by creation: newer (+480s) comes before older (+60s).
    EXPECT_EQ(model().acceptedVersions(), (std::vector{newer, older}));
    // Ordered by page, ascending: page 1, then page 3, whatever the order of insertion.
    EXPECT_EQ(model().currentCandidates(), (std::vector{pageOne, pageThree}));
    // Latest update first: later (+20s) comes before earlier (+10s).
    EXPECT_EQ(model().savedVisualizations(), (std::vector{later, earlier}));
}

TEST_F(ResearchDataWorkbenchModelTest, TheListsFollowTheSavesOfTheStore)
{
    EXPECT_TRUE(model().acceptedVersions().empty());
    QSignalSpy versionsChanged(&model(), &ResearchDataWorkbenchModel::acceptedVersionsChanged);
    QSignalSpy visualizationsChanged(&model(), &ResearchDataWorkbenchModel::savedVisualizationsChanged);

    const auto dataset = std::make_shared<DatasetEntity>(project, "Sleep", DatasetOrigin::imported);
    const auto version = std::make_shared<DatasetVersionEntity>(dataset, 1, "scope");
    version->setIsAccepted(true);
    version->setFormat(DatasetVersionFormat::csv);
    context().insert(version);
    context().save();
    // Fetched again once the save has returned, and once for several saves in a row.
    EXPECT_TRUE(model().acceptedVersions().empty());
    // A second save straight after the first; the spy below must still see a single change for
    // both saves.
    version->setRowCount(2);
    context().save();
    ASSERT_TRUE(versionsChanged.wait(5000));
    EXPECT_EQ(model().acceptedVersions(), (std::vector{version}));
    // Posted events are delivered, so a second queued refetch would show in the count.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(versionsChanged.size(), 1);
    EXPECT_EQ(visualizationsChanged.size(), 0) << "a save of other types fetches nothing again";
}

TEST_F(ResearchDataWorkbenchModelTest, StartingWhileAnImportRunsDoesNothing)
{
    // The run is held once it reaches the reading phase, while the model still reports
    // authorizing.
    gate = std::make_shared<PhaseGate>(TabularImportPhase::reading, PhaseGate::AfterStop::stops);
    choose("trial.csv");
    QSignalSpy importChanged(&model(), &ResearchDataWorkbenchModel::importChanged);
    model().startImport();
    const auto operationID = model().importOperation().operationID();
    ASSERT_TRUE(operationID.has_value());
    EXPECT_TRUE(model().isImporting());
    EXPECT_EQ(model().importOperation().progress()->phase, TabularImportPhase::authorizing);
    gate->waitForArrival();

    // A second start while the first run is held: the operation ID stays the same, the panel is
    // not shown again (panels stays 1) and importChanged does not fire again.
    model().startImport();
    EXPECT_EQ(model().importOperation().operationID(), operationID);
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(importChanged.size(), 1);

    gate->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().isImporting(); }, 5000));
    EXPECT_TRUE(model().preview().has_value());
    // Releasing the run ends the single import with a preview, and still with one panel.
    EXPECT_EQ(panels, 1);
}

TEST_F(ResearchDataWorkbenchModelTest, ACancelledPanelLeavesNothingAndStartingDropsThePreviewUnderReview)
{
    previewOf("trial.csv");
    QSignalSpy previewChanged(&model(), &ResearchDataWorkbenchModel::previewChanged);
    // With no choice set, the open panel answers with nothing, as if the panel had been cancelled.
    choice.reset();
    model().startImport();
    // The old preview is dropped synchronously by startImport, with one previewChanged.
    EXPECT_FALSE(model().preview().has_value()) << "dropped at once, before the panel answers";
    EXPECT_EQ(previewChanged.size(), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().isImporting(); }, 5000));
    // Once the cancelled panel is handled, nothing is left: no preview, message, operation,
    // progress or stored version.
    EXPECT_FALSE(model().preview().has_value());
    EXPECT_FALSE(model().message().has_value());
    EXPECT_FALSE(model().importOperation().operationID().has_value());
    EXPECT_FALSE(model().importOperation().progress().has_value());
    EXPECT_TRUE(storedVersions().empty());
}

TEST_F(ResearchDataWorkbenchModelTest, PhasesOnlyMoveForwardAndOnlyForTheCurrentRun)
{
    previewOf("other.csv");
    choose("trial.csv");
    gate = std::make_shared<PhaseGate>(TabularImportPhase::preparing, PhaseGate::AfterStop::stops);
    model().startImport();
    // An ID that belongs to no run of this model.
    const QUuid earlierRun = QUuid::createUuid();
    const QUuid currentRun = *model().importOperation().operationID();
    gate->waitForArrival();
    // The run is held on reaching preparing, before that phase is shown, so the model still shows
    // parsing.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model().importOperation().progress()->phase == TabularImportPhase::parsing; }, 5000));

    QSignalSpy importChanged(&model(), &ResearchDataWorkbenchModel::importChanged);
    // Reports go through posted events, hence sendPostedEvents below. Reading comes before
    // parsing, and earlierRun is not the current run, so both reports are ignored and emit
    // nothing.
    ResearchDataWorkbenchModel::reportImportProgress(&model(), TabularImportPhase::reading, currentRun);
    ResearchDataWorkbenchModel::reportImportProgress(&model(), TabularImportPhase::complete, earlierRun);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(model().importOperation().progress()->phase, TabularImportPhase::parsing);
    EXPECT_EQ(importChanged.size(), 0);

    // Preparing is past parsing and comes from the current run, so it is taken, with one
    // importChanged.
    ResearchDataWorkbenchModel::reportImportProgress(&model(), TabularImportPhase::preparing, currentRun);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(model().importOperation().progress()->phase, TabularImportPhase::preparing);
    EXPECT_EQ(importChanged.size(), 1);

    gate->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().isImporting(); }, 5000));
    EXPECT_EQ(model().preview()->sourceName, "trial.csv");
}

TEST_F(ResearchDataWorkbenchModelTest, CancellingEndsTheImportAtOnceAndNothingTheRunStillDeliversCounts)
{
    struct Case {
        const char* name;
        TabularImportPhase heldAt;
        PhaseGate::AfterStop afterStop;
    };
    // Each case holds the run at one phase and, after cancelling and releasing, lets it stop,
    // return its preview, or fail.
    const Case cases[] = {
        {"the run stops", TabularImportPhase::parsing, PhaseGate::AfterStop::stops},
        {"the run still returns its preview", TabularImportPhase::complete, PhaseGate::AfterStop::goesOn},
        {"the run still fails", TabularImportPhase::parsing, PhaseGate::AfterStop::fails},
    };
    // Chosen once; every start in the loop imports the same file.
    choose("trial.csv");
    for (const Case& c : cases) {
        // A fresh gate for each case, since the previous gate was already released.
        gate = std::make_shared<PhaseGate>(c.heldAt, c.afterStop);
        model().startImport();
        gate->waitForArrival();

        // Cancelling clears the running state, the operation ID and the progress synchronously,
        // before the held run is released.
        model().cancelImport();
        EXPECT_FALSE(model().isImporting()) << c.name;
        EXPECT_FALSE(model().importOperation().operationID().has_value()) << c.name;
        EXPECT_FALSE(model().importOperation().progress().has_value()) << c.name;

        QSignalSpy previewChanged(&model(), &ResearchDataWorkbenchModel::previewChanged);
        QSignalSpy importChanged(&model(), &ResearchDataWorkbenchModel::importChanged);
        gate->release();
        // Whatever the released run then delivers must leave no preview or message and emit no
        // signal.
        drainRuns();
        EXPECT_FALSE(model().preview().has_value()) << c.name;
        EXPECT_FALSE(model().message().has_value()) << c.name;
        EXPECT_EQ(previewChanged.size(), 0) << c.name;
        EXPECT_EQ(importChanged.size(), 0) << c.name;
    }
    // Cancelling with nothing running does nothing.
    QSignalSpy importChanged(&model(), &ResearchDataWorkbenchModel::importChanged);
    model().cancelImport();
    EXPECT_EQ(importChanged.size(), 0);
}

TEST_F(ResearchDataWorkbenchModelTest, AFailedImportIsToldAndLeavesNoPreview)
{
    // A .txt file is refused with a message and leaves no preview and no progress.
    choose("notes.txt");
    model().startImport();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().isImporting(); }, 5000));
    EXPECT_EQ(model().message(), QString("Choose a CSV or row-oriented JSON file."));
    EXPECT_FALSE(model().preview().has_value());
    EXPECT_FALSE(model().importOperation().progress().has_value());

    model().dismissMessage();
    EXPECT_FALSE(model().message().has_value());
}

TEST_F(ResearchDataWorkbenchModelTest, AcceptingStoresTheVersionOnceAndClosesTheReview)
{
    const TabularImportPreview shown = previewOf("trial.csv");
    QSignalSpy versionsChanged(&model(), &ResearchDataWorkbenchModel::acceptedVersionsChanged);
    // Pressed twice: the second acceptance finds the version the first made.
    model().acceptPreview();
    model().acceptPreview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().preview().has_value(); }, 5000));
    drainRuns();

    EXPECT_FALSE(model().message().has_value());
    const auto versions = storedVersions();
    ASSERT_EQ(versions.size(), 1u);
    // The stored version carries the hash of the preview that was shown, and its dataset is named
    // after the file, without its extension.
    EXPECT_EQ(versions[0]->contentHash(), shown.contentHash);
    EXPECT_EQ(versions[0]->dataset()->name(), "trial");
    // The signal may already have fired while the test waited above, so the count is checked
    // before waiting.
    ASSERT_TRUE(versionsChanged.size() > 0 || versionsChanged.wait(5000));
    ASSERT_EQ(model().acceptedVersions().size(), 1u);
    EXPECT_EQ(model().acceptedVersions()[0]->id(), versions[0]->id());
}

TEST_F(ResearchDataWorkbenchModelTest, AFailedAcceptanceKeepsThePreviewAndTellsWhy)
{
    const TabularImportPreview shown = previewOf("trial.csv");
    // Store writes fail from here on, so the acceptance's save fails.
    app.refuseWrites(true);
    model().acceptPreview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().message().has_value(); }, 5000));
    // Writes are allowed again before the checks.
    app.refuseWrites(false);
    EXPECT_TRUE(model().message()->startsWith("Quillbrae couldn't save its data store"));
    ASSERT_TRUE(model().preview().has_value());
    // The same preview stays under review, and nothing was stored.
    EXPECT_EQ(model().preview()->contentHash, shown.contentHash);
    EXPECT_TRUE(storedVersions().empty());
}

TEST_F(ResearchDataWorkbenchModelTest, AnAcceptanceThatEndsLateTakesAwayOnlyItsOwnPreview)
{
    // A large table, so that its acceptance, which checks the whole table again off the main
    // thread, ends after the small import started next has shown its preview.
    std::string large = "site,age,score\n";
    // 100,000 rows.
    for (int row = 0; row < 100'000; ++row)
        large += "Ghent," + std::to_string(row) + ",0.5\n";
    writeFile(files / "large.csv", large);
    previewOf("large.csv");

    std::vector<std::string> events;
    // Records each previewChanged as either the source now shown or "closed".
    QObject::connect(&model(), &ResearchDataWorkbenchModel::previewChanged, [&] {
        events.push_back(model().preview() ? "shown " + model().preview()->sourceName.toStdString() : "closed");
    });
    model().acceptPreview();
    choose("trial.csv");
    model().startImport();
    // Waits up to 20 s for the large table's version to be stored and the small import to end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedVersions().size() == 1 && !model().isImporting(); }, 20'000));
    drainRuns();

    // One "closed", from the acceptance of the large table, and then the new preview. The late end
    // of the large acceptance does not close the trial.csv preview.
    EXPECT_EQ(events, (std::vector<std::string>{"closed", "shown trial.csv"}));
    ASSERT_TRUE(model().preview().has_value());
    EXPECT_EQ(model().preview()->sourceName, "trial.csv");
    EXPECT_FALSE(model().message().has_value());
}

TEST_F(ResearchDataWorkbenchModelTest, OneProfileAtATimeAndItsFailureIsTold)
{
    const auto version = acceptedVersion(R"([{"age":31}])");

    // While the version is being profiled, analyzingID holds its ID and a second request does not
    // reach the service.
    model().profileVersion(version);
    EXPECT_EQ(model().analyzingID(), version->id());
    model().profileVersion(version);
    EXPECT_EQ(service.calls.size(), 1u);
    // Ends the pending call to the service.
    service.end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().analyzingID().has_value(); }, 5000));
    EXPECT_FALSE(model().message().has_value());

    // The next service call fails with a timeout, which reaches the user as a message.
    service.failure = LocalAnalysisError::Kind::timeout;
    model().profileVersion(version);
    service.end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().analyzingID().has_value(); }, 5000));
    EXPECT_EQ(model().message(), QString("Local analysis timed out."));

    // A version that is no longer accepted is refused without a call to the service, so the call
    // count stays at 2.
    version->setIsAccepted(false);
    context().save();
    model().profileVersion(version);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().analyzingID().has_value(); }, 5000));
    EXPECT_EQ(model().message(), QString("The operation couldn't be completed."));
    EXPECT_EQ(service.calls.size(), 2u);
}

} // namespace
} // namespace quillbrae
