/*
 * Exercises the export controller end to end on real charts and a temporary folder. Each test
 * starts exports and spins the event loop until the run ends. It then checks the phases passed,
 * the final status and progress, the exact progress history and the files left behind. The cases
 * cover every format; failures from the destination, the file system and the chart itself;
 * refusing a second run; cancelling in each stage; raising progress only forwards; and runs that
 * outlive their controller.
 */
#include "Studio/VisualizationAsyncExportController.h"

#include "Charts/VisualizationExportError.h"
#include "Charts/VisualizationExportLifecycleError.h"
#include "Charts/VisualizationSVGWriter.h"
#include "Charts/VisualizationSceneBuilder.h"
#include "Platform/SystemFileOperations.h"

#include "ChartPayloads.h"
#include "FailingFileOperations.h"
#include "TabularValueShorthands.h"
#include "TemporaryDirectory.h"

#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <vector>

namespace quillbrae {
namespace {

using Channel = VisualizationChannel;
using Format = VisualizationExportFormat;
using Phase = VisualizationExportPhase;

using testing::chartOf;
using testing::chartTable;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using testing::filesBelow;
using testing::FileTree;
using testing::integer;
using testing::null;
using testing::payloadOf;
using ::testing::Pointwise;
using testing::readFile;
using testing::TemporaryDirectory;
using testing::text;
using testing::writeFile;

// The status for a destination that is already taken, whether before the export or during the
// write.
const QString kExistingDestination = "Export failed: A file already exists at the selected destination.";

// Rows "Venue 0" to "Venue n-1" with papers 1 to n, so every bar has a value.
std::vector<TabularRow> numberedVenues(std::size_t count)
{
    std::vector<TabularRow> rows;
    for (std::size_t i = 0; i < count; ++i)
        rows.push_back({text("Venue " + std::to_string(i)), integer(static_cast<std::int64_t>(i + 1))});
    return rows;
}

// A bar chart of venue against papers with 40 rows by default; kRenderHistory assumes those 40
// rows.
VisualizationExportRequest barChart(Format format, std::vector<TabularRow> rows = numberedVenues(40),
                                    VisualizationExportOptions options = {})
{
    const TabularDataset table =
        chartTable({{"venue", TabularType::string}, {"papers", TabularType::integer}}, std::move(rows));
    return {
        .payload = payloadOf(
            chartOf(VisualizationTemplate::bar, {{Channel::x, "venue"}, {Channel::y, "papers"}}, table), table),
        .format = format,
        .options = options,
        .provenance = "Venues v1",
        .appearance = {},
    };
}

// The progress a 40-row chart logs while it is rendered: the start, then rows 0, 16 and 32, then
// the finished SVG.
const std::vector<double> kRenderHistory{0.05, 0.05, 0.05 + 0.55 * 16 / 40, 0.05 + 0.55 * 32 / 40, 0.6};

// Copied into a vector so that gmock's container matchers can compare it.
std::vector<double> history(const VisualizationAsyncExportController& controller)
{
    return {controller.progressHistory().begin(), controller.progressHistory().end()};
}

std::vector<double> joined(std::vector<double> first, const std::vector<double>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The real file system, where a file appears at the destination just before the export is moved
// there: another program writing the same name while the export was being written.
class RacingFileOperations final : public SystemFileOperations {
public:
    // Creates the destination exclusively just before the move, so the no-replace rename finds it
    // taken; the file it creates stays empty.
    void renameAtNoReplace(int fromDirectory, const std::string& from, int toDirectory, const std::string& to) override
    {
        openAt(toDirectory, to, O_WRONLY | O_CREAT | O_EXCL, 0644);
        SystemFileOperations::renameAtNoReplace(fromDirectory, from, toDirectory, to);
    }
};

class VisualizationAsyncExportControllerTest : public ::testing::Test {
protected:
    void runToEnd(VisualizationAsyncExportController& exporter)
    {
        // qWaitFor keeps the event loop running, which the run needs, since its stages report and
        // resume through the main thread.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !exporter.isRunning(); }, 60000)) << "the export never ended";
    }

    // Starts the export and waits for its end, noting every phase it passes through.
    std::vector<Phase> exportToEnd(VisualizationAsyncExportController& exporter, VisualizationExportRequest request,
                                   const std::filesystem::path& destination)
    {
        std::vector<Phase> phases;
        // Records a phase only when it differs from the last one recorded, since changed also
        // fires for progress alone.
        const auto connection = QObject::connect(&exporter, &VisualizationAsyncExportController::changed, [&] {
            if (phases.empty() || phases.back() != exporter.phase())
                phases.push_back(exporter.phase());
        });
        EXPECT_TRUE(exporter.start(std::move(request), destination));
        runToEnd(exporter);
        // The lambda captures the local list by reference, so it must not outlive this call.
        QObject::disconnect(connection);
        return phases;
    }

    // Calls cancel() as soon as the export reaches the phase.
    static void cancelOnReaching(VisualizationAsyncExportController& exporter, Phase phase)
    {
        // Connected with the exporter as context and never removed; each test builds its own
        // exporter, so the handler dies with it.
        QObject::connect(&exporter, &VisualizationAsyncExportController::changed, &exporter, [&exporter, phase] {
            if (exporter.phase() == phase)
                exporter.cancel();
        });
    }

    TemporaryDirectory folder;
};

// A new controller has published nothing.
TEST_F(VisualizationAsyncExportControllerTest, StartsIdle)
{
    const VisualizationAsyncExportController exporter;
    EXPECT_EQ(exporter.phase(), Phase::idle);
    EXPECT_EQ(exporter.progress(), 0);
    EXPECT_EQ(exporter.lastStatus(), "");
    EXPECT_TRUE(exporter.progressHistory().isEmpty());
    EXPECT_FALSE(exporter.isRunning());
}

TEST_F(VisualizationAsyncExportControllerTest, ExportsAnSVGThroughEveryStage)
{
    VisualizationAsyncExportController exporter;
    const VisualizationExportRequest request = barChart(Format::svg);
    const std::string expected =
        VisualizationRenderer::svg(VisualizationRenderer::scene(request.payload, request.appearance));

    EXPECT_THAT(exportToEnd(exporter, request, folder / "chart.svg"),
                ElementsAre(Phase::rendering, Phase::encoding, Phase::writing, Phase::succeeded));
    EXPECT_EQ(exporter.lastStatus(), "Exported chart.svg");
    // After the render history come 0.65 on entering encoding, then encoding reports at fractions
    // 0.05 and 1, giving 0.66 and 0.85. Then 0.9 on entering writing and 1 on success.
    EXPECT_EQ(exporter.progress(), 1);
    // The SVG is not encoded again: encoding reports only its start and its end.
    EXPECT_THAT(history(exporter), Pointwise(DoubleNear(1e-12), joined(kRenderHistory, {0.65, 0.66, 0.85, 0.9, 1.0})));
    // The file is, byte for byte, what the renderer produces directly.
    EXPECT_EQ(filesBelow(folder.path()), (FileTree{{"chart.svg", expected}}));
}

TEST_F(VisualizationAsyncExportControllerTest, LogsThePNGDrawingOnTheEncodingShare)
{
    VisualizationAsyncExportController exporter;
    EXPECT_THAT(exportToEnd(exporter, barChart(Format::png), folder / "chart.png"),
                ElementsAre(Phase::rendering, Phase::encoding, Phase::writing, Phase::succeeded));
    EXPECT_EQ(exporter.lastStatus(), "Exported chart.png");

    // 84 marks (the title, the axes, 40 bars with their names and the footer): reports at marks 0,
    // 16, 32, 48, 64 and 80.
    std::vector<double> drawing;
    // Each drawing fraction f lands on the encoding share as 0.65 + 0.2 * f: 0.05 gives 0.66, and
    // mark 16 of 84 gives about 0.2738, so about 0.7048.
    for (const double fraction : {0.05, 0.1, 0.15, 0.15 + 0.65 * 16 / 84, 0.15 + 0.65 * 32 / 84, 0.15 + 0.65 * 48 / 84,
                                  0.15 + 0.65 * 64 / 84, 0.15 + 0.65 * 80 / 84, 0.82, 0.9, 1.0})
        drawing.push_back(0.65 + 0.2 * fraction);
    // The render history, 0.65 on entering encoding, the drawing reports, then 0.9 for writing and
    // 1 for success.
    EXPECT_THAT(history(exporter),
                Pointwise(DoubleNear(1e-12), joined(joined(kRenderHistory, {0.65}), joined(drawing, {0.9, 1.0}))));

    const QImage image(QString::fromStdString((folder / "chart.png").string()));
    EXPECT_EQ(image.size(), QSize(960, 560));
}

TEST_F(VisualizationAsyncExportControllerTest, ExportsPDFAndHTML)
{
    VisualizationAsyncExportController exporter;
    exportToEnd(exporter, barChart(Format::pdf), folder / "chart.pdf");
    EXPECT_EQ(exporter.lastStatus(), "Exported chart.pdf");
    EXPECT_TRUE(readFile(folder / "chart.pdf").starts_with("%PDF-"));

    // The same controller runs again; a finished run no longer blocks start.
    exportToEnd(exporter, barChart(Format::html), folder / "chart.html");
    EXPECT_EQ(exporter.lastStatus(), "Exported chart.html");
    EXPECT_TRUE(readFile(folder / "chart.html").starts_with("<!doctype html>"));
    EXPECT_EQ(exporter.progressHistory().constFirst(), 0.05) << "a new start begins a new history";
    // Both files remain: the second export leaves the first alone.
    EXPECT_EQ(filesBelow(folder.path()).size(), 2);
}

TEST_F(VisualizationAsyncExportControllerTest, RefusesAnExistingDestinationAndKeepsTheFile)
{
    writeFile(folder / "chart.png", "the user's own file");
    VisualizationAsyncExportController exporter;
    // The failure comes only in the writing stage, after rendering and encoding have run.
    EXPECT_THAT(exportToEnd(exporter, barChart(Format::png), folder / "chart.png"),
                ElementsAre(Phase::rendering, Phase::encoding, Phase::writing, Phase::failed));
    EXPECT_EQ(exporter.lastStatus(), kExistingDestination);
    EXPECT_EQ(exporter.progress(), 0);
    EXPECT_EQ(exporter.progressHistory().constLast(), 0.9) << "the history shows how far the export got";
    EXPECT_EQ(filesBelow(folder.path()), (FileTree{{"chart.png", "the user's own file"}}));
}

TEST_F(VisualizationAsyncExportControllerTest, RefusesADestinationThatAppearsWhileTheFileIsWritten)
{
    VisualizationAsyncExportController exporter(std::make_shared<RacingFileOperations>());
    exportToEnd(exporter, barChart(Format::svg), folder / "chart.svg");
    // The race is reported in the same words as a destination taken beforehand.
    EXPECT_EQ(exporter.phase(), Phase::failed);
    EXPECT_EQ(exporter.lastStatus(), kExistingDestination);
    EXPECT_EQ(filesBelow(folder.path()), (FileTree{{"chart.svg", ""}})) << "the other file is kept, no partial file";
}

TEST_F(VisualizationAsyncExportControllerTest, ShowsTheSystemsWordsForAFailedWrite)
{
    // Counted on a run that succeeds: the last call is the move into place.
    auto counting = std::make_shared<FailingFileOperations>(0);
    VisualizationAsyncExportController counted(counting);
    exportToEnd(counted, barChart(Format::svg), folder / "counted.svg");
    ASSERT_EQ(counted.phase(), Phase::succeeded);

    // Built with the count from the successful run and EIO, aiming the failure at that last call.
    VisualizationAsyncExportController exporter(std::make_shared<FailingFileOperations>(counting->calls(), EIO));
    exportToEnd(exporter, barChart(Format::svg), folder / "chart.svg");
    EXPECT_EQ(exporter.phase(), Phase::failed);
    // The status carries the system's text for EIO.
    EXPECT_EQ(exporter.lastStatus(), "Export failed: Input/output error");
    EXPECT_EQ(filesBelow(folder.path()).count("chart.svg"), 0);
    // The single file is counted.svg from the first controller.
    EXPECT_EQ(filesBelow(folder.path()).size(), 1) << "no partial file is left";
}

TEST_F(VisualizationAsyncExportControllerTest, ShowsWhyAChartCouldNotBeDrawn)
{
    const struct {
        const char* name;
        VisualizationExportRequest request;
        QString status;
    } cases[] = {
        {"a blank cell", barChart(Format::png, {{text("Lancet"), null}}),
         "Export failed: papers has 1 blank cell, which a chart cannot place. To leave its row out, add a filter: "
         "papers, notEqual, Missing."},
        {"too many pixels",
         barChart(Format::png, numberedVenues(2), {2001, 2000, 1, VisualizationExportBackground::white}),
         "Export failed: Quillbrae could not render the visualization export."},
        {"a transparent PDF",
         barChart(Format::pdf, numberedVenues(2), {960, 560, 1, VisualizationExportBackground::transparent}),
         "Export failed: Quillbrae could not render the visualization export."},
    };
    // Each case must leave the folder empty, so a stray file from one case would also fail the
    // cases after it.
    for (const auto& c : cases) {
        VisualizationAsyncExportController exporter;
        exportToEnd(exporter, c.request, folder / "chart.png");
        EXPECT_EQ(exporter.phase(), Phase::failed) << c.name;
        EXPECT_EQ(exporter.lastStatus(), c.status) << c.name;
        EXPECT_EQ(exporter.progress(), 0) << c.name;
        EXPECT_TRUE(filesBelow(folder.path()).empty()) << c.name;
    }
}

TEST_F(VisualizationAsyncExportControllerTest, RunsOneExportAtATime)
{
    VisualizationAsyncExportController exporter;
    ASSERT_TRUE(exporter.start(barChart(Format::svg), folder / "first.svg"));
    const std::vector<double> started = history(exporter);

    // Refused while the first run is in flight; the phase, status and history stay as the first
    // start left them.
    EXPECT_FALSE(exporter.start(barChart(Format::png), folder / "second.png"));
    EXPECT_EQ(exporter.phase(), Phase::rendering);
    EXPECT_EQ(exporter.lastStatus(), "Rendering visualization");
    EXPECT_EQ(history(exporter), started);

    runToEnd(exporter);
    EXPECT_EQ(exporter.lastStatus(), "Exported first.svg");
    // Only the first export reaches the disk.
    EXPECT_EQ(filesBelow(folder.path()).count("first.svg"), 1);
    EXPECT_EQ(filesBelow(folder.path()).size(), 1);
}

TEST_F(VisualizationAsyncExportControllerTest, CancelsInEveryStageAndLeavesNoFile)
{
    // One pass per stage, each with its own controller that cancels itself on entering that stage.
    for (const Phase phase : {Phase::rendering, Phase::encoding, Phase::writing}) {
        VisualizationAsyncExportController exporter;
        cancelOnReaching(exporter, phase);
        // 400 rows instead of 40 make every stage longer.
        exportToEnd(exporter, barChart(Format::png, numberedVenues(400)), folder / "chart.png");
        EXPECT_EQ(exporter.phase(), Phase::cancelled) << int(phase);
        EXPECT_EQ(exporter.progress(), 0) << int(phase);
        EXPECT_EQ(exporter.lastStatus(), "Export cancelled") << int(phase);
        EXPECT_EQ(exporter.progressHistory().constFirst(), 0.05) << int(phase) << ": the history is kept";
        EXPECT_TRUE(filesBelow(folder.path()).empty()) << int(phase) << ": neither the file nor a partial file";
    }
}

TEST_F(VisualizationAsyncExportControllerTest, ReportsExportsThatEndBeforeTheyStart)
{
    VisualizationAsyncExportController exporter;
    // With no run in flight, both mark calls settle the state at once.
    exporter.markCancelled();
    EXPECT_EQ(exporter.phase(), Phase::cancelled);
    EXPECT_EQ(exporter.lastStatus(), "Export cancelled");
    EXPECT_EQ(exporter.progress(), 0);

    // The lifecycle error's own words follow the "Export failed: " prefix.
    exporter.markFailed(VisualizationExportLifecycleError(VisualizationExportLifecycleError::Kind::cancelled));
    EXPECT_EQ(exporter.phase(), Phase::failed);
    EXPECT_EQ(exporter.lastStatus(), "Export failed: The export was cancelled.");

    // Neither touches a run in flight.
    ASSERT_TRUE(exporter.start(barChart(Format::svg), folder / "chart.svg"));
    // Both are ignored: the run in flight keeps its rendering phase and status.
    exporter.markCancelled();
    exporter.markFailed(VisualizationExportError(VisualizationExportError::Kind::renderingFailed));
    EXPECT_EQ(exporter.phase(), Phase::rendering);
    EXPECT_EQ(exporter.lastStatus(), "Rendering visualization");
    runToEnd(exporter);
    // The run started while the marks were ignored finishes normally.
    EXPECT_EQ(exporter.phase(), Phase::succeeded);
}

TEST_F(VisualizationAsyncExportControllerTest, RaisesProgressOnlyForwards)
{
    VisualizationAsyncExportController exporter;
    // 0.3 is taken, 0.2 is dropped, and 0.3 is logged again as equal. The render call with -1
    // gives 0.05, below 0.3, and is dropped. So the history gets 0.3, 0.3, 0.6, 0.65, 0.75, 0.85.
    exporter.record(0.3);
    exporter.record(0.2);
    exporter.record(0.3);
    exporter.recordRenderProgress(-1); // 0.05
    exporter.recordRenderProgress(2); // 0.6
    exporter.recordEncodingProgress(0); // 0.65
    exporter.recordEncodingProgress(0.5); // 0.75
    exporter.recordEncodingProgress(7); // 0.85
    EXPECT_THAT(history(exporter), Pointwise(DoubleNear(1e-12), std::vector<double>{0.3, 0.3, 0.6, 0.65, 0.75, 0.85}));
    EXPECT_DOUBLE_EQ(exporter.progress(), 0.85);
}

TEST_F(VisualizationAsyncExportControllerTest, ARunOutlivesItsControllerWithoutReporting)
{
    for (const Phase phase : {Phase::rendering, Phase::encoding, Phase::writing}) {
        const std::filesystem::path destination = folder / ("chart-" + std::to_string(int(phase)) + ".png");
        // Allocated on the heap so that deleteLater can destroy it mid-run; the deletion happens
        // once qWaitFor spins the event loop.
        auto* exporter = new VisualizationAsyncExportController;
        QObject::connect(exporter, &VisualizationAsyncExportController::changed, exporter, [exporter, phase] {
            if (exporter->phase() == phase)
                exporter->deleteLater();
        });
        ASSERT_TRUE(exporter->start(barChart(Format::png, numberedVenues(400)), destination));
        // The file still appears, so the run carried on to its end without the controller.
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(destination); }, 60000)) << int(phase);
    }
    // A controller gone before its run took its first step.
    auto* exporter = new VisualizationAsyncExportController;
    ASSERT_TRUE(exporter->start(barChart(Format::svg), folder / "early.svg"));
    // Deleted at once, before the event loop has handled any of the run's posted work.
    delete exporter;
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(folder / "early.svg"); }, 60000));
}

} // namespace
} // namespace quillbrae
