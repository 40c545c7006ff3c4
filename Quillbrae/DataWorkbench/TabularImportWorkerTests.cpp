/*
 * Tests the worker's blocking run against real files written to a temporary folder, plus its
 * background preview and cancellation. RunRecord::worker swaps the live worker's file access,
 * checkpoint and step observer for lambdas that record into the record, so a test can refuse
 * access or throw at a chosen phase. The fixture writes files and runs the worker, and failure
 * returns the one exception type a test expects. Each test then compares the recorded phases,
 * steps and start and stop counts with the path the run should have taken.
 */
#include "DataWorkbench/TabularImportWorker.h"

#include "DataWorkbench/TabularImportServiceError.h"

#include "Platform/Cancellation.h"
#include "Platform/RegularFileError.h"
#include "Tabular/ArrowImportError.h"
#include "Tabular/TabularImportError.h"

#include "TabularValueShorthands.h"
#include "TaskWaiting.h"
#include "TemporaryDirectory.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <latch>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace quillbrae {
namespace {

using testing::TemporaryDirectory;
using testing::writeFile;

// Two columns and two data rows; Lyon's empty age parses to null. Its exact byte count is used as
// a byte limit below.
constexpr std::string_view kTrial = "site,age\nGhent,31\nLyon,\n";
// The first field is the byte limit and the second the row limit, as the tests below rely on; all
// three are far above what kTrial needs.
constexpr TabularImportLimits kRoomy{1'000'000, 1'000, 100};

// The step order of a full successful run whose access was granted; tests where access is refused
// drop the final "scopeStop".
const std::vector<std::string> kEverySteps{"scopeStart", "size",     "read",       "parse",
                                           "hash",       "rowsJSON", "schemaJSON", "scopeStop"};

// Stops a run from its checkpoint, as a caller's own checkpoint may.
struct CheckpointStop : std::exception { };

// Keeps what one run did: its phases, its steps and its calls to start and stop access.
class RunRecord {
public:
    // What the recording start returns; false means access counts as not started, so the worker
    // must not call stop.
    bool grantsAccess = true;
    // The phase whose checkpoint throws CheckpointStop; while empty, it never equals a phase, so
    // no checkpoint throws it.
    std::optional<TabularImportPhase> stopAt;

    std::vector<TabularImportPhase> phases;
    std::vector<std::string> steps;
    int starts = 0;
    int stops = 0;

    // The lambdas capture this, so the record must outlive every worker it makes; assigning a
    // fresh RunRecord resets the counters in place and keeps that address valid.
    TabularImportWorker worker(TabularImportWorker base = TabularImportWorker::live())
    {
        base.fileAccess.start = [this](const std::filesystem::path&) {
            ++starts;
            return grantsAccess;
        };
        base.fileAccess.stop = [this](const std::filesystem::path&) { ++stops; };
        // The chosen phase throws before cancellation is checked, so it ends the run even when no
        // stop was requested; every other phase only checks cancellation, as the live checkpoint
        // does.
        base.checkpoint = [this](TabularImportPhase phase, const std::stop_token& stopToken) {
            if (phase == stopAt)
                throw CheckpointStop();
            throwIfCancelled(stopToken);
        };
        // Kept as std::string because the string_view is only known to be valid during the call.
        base.didExecute = [this](std::string_view step) { steps.emplace_back(step); };
        return base;
    }

    TabularImportWorker::Progress progress()
    {
        return [this](TabularImportPhase phase) { phases.push_back(phase); };
    }

    // The phases from the first up to and including `last`.
    static std::vector<TabularImportPhase> phasesThrough(TabularImportPhase last)
    {
        std::vector<TabularImportPhase> through;
        // Relies on allCases listing phases in order and on that order matching operator>;
        // phasesThrough(sizing) ends with sizing and holds every phase before it.
        for (const TabularImportPhase phase : allCases<TabularImportPhase>()) {
            if (phase > last)
                break;
            through.push_back(phase);
        }
        return through;
    }
};

class TabularImportWorkerTest : public ::testing::Test {
protected:
    // Writes the bytes under the temporary folder, which is removed with the fixture.
    std::filesystem::path file(std::string_view name, std::string_view bytes = kTrial)
    {
        const auto path = folder / name;
        writeFile(path, bytes);
        return path;
    }

    TabularImportPreview run(const std::filesystem::path& path, const TabularImportLimits& limits = kRoomy)
    {
        // The empty stop token can never be triggered, so these runs end only by finishing or by
        // an error.
        return record.worker().run(path, limits, record.progress(), {});
    }

    // The exception the run ends with, caught as `Failure`.
    template <class Failure>
    Failure failure(const std::filesystem::path& path, const TabularImportLimits& limits = kRoomy)
    {
        // Only Failure is caught: any other exception leaves the test as a failure, and a run that
        // succeeds throws logic_error instead.
        try {
            run(path, limits);
        } catch (const Failure& caught) {
            return caught;
        }
        throw std::logic_error("the run did not fail as expected");
    }

    TemporaryDirectory folder;
    RunRecord record;
};

TEST_F(TabularImportWorkerTest, ASuccessfulRunGoesThroughEveryPhaseAndStep)
{
    const TabularImportPreview preview = run(file("Trial data.csv"));
    EXPECT_EQ(record.phases, RunRecord::phasesThrough(TabularImportPhase::complete));
    EXPECT_EQ(record.steps, kEverySteps);
    EXPECT_EQ(record.starts, 1);
    EXPECT_EQ(record.stops, 1);

    // The name drops the extension, while the source name keeps the file name whole.
    EXPECT_EQ(preview.name, "Trial data");
    EXPECT_EQ(preview.sourceName, "Trial data.csv");
    EXPECT_EQ(preview.format, TabularImportFormat::csv);
    EXPECT_EQ(preview.dataset.rows(),
              (std::vector<TabularRow>{{testing::text("Ghent"), testing::integer(31)},
                                       {testing::text("Lyon"), testing::null}}));
    // The three encodings are the dataset's own, so acceptance can check them.
    EXPECT_EQ(preview.contentHash.toStdString(), preview.dataset.canonicalHash({}));
    EXPECT_EQ(preview.recordsData.toStdString(), preview.dataset.talvikRowsJSON({}));
    EXPECT_EQ(preview.schemaData.toStdString(), preview.dataset.canonicalSchemaBytes({}));
    EXPECT_EQ(preview.table, TabularPreviewTable::make(preview.dataset, {}));
}

TEST_F(TabularImportWorkerTest, AccessThatWasNotStartedIsNotStopped)
{
    record.grantsAccess = false;
    run(file("trial.csv"));
    // Access was never granted, so the run ends without its "scopeStop" step.
    std::vector<std::string> withoutStop = kEverySteps;
    withoutStop.pop_back();
    EXPECT_EQ(record.steps, withoutStop);
    EXPECT_EQ(record.starts, 1);
    EXPECT_EQ(record.stops, 0);
}

TEST_F(TabularImportWorkerTest, AFileOfExactlyTheByteLimitPassesAndOneByteMoreFailsInSizing)
{
    // The byte limit is exactly kTrial's size, so the file just fits.
    const TabularImportLimits tiny{static_cast<std::int64_t>(kTrial.size()), 2, 2};
    EXPECT_EQ(run(file("exact.csv"), tiny).dataset.rows().size(), 2u);

    // Resets the counts so the second run is checked on its own.
    record = RunRecord();
    // One extra newline makes the file one byte over the limit; the error must carry the limit,
    // not the file's size.
    const auto error = failure<TabularImportError>(file("over.csv", std::string(kTrial) + "\n"), tiny);
    EXPECT_EQ(error, TabularImportError::byteLimitExceeded(tiny.maximumBytes)) << "the limit, not the size";
    EXPECT_EQ(record.phases, RunRecord::phasesThrough(TabularImportPhase::sizing));
    EXPECT_EQ(record.steps, (std::vector<std::string>{"scopeStart", "size", "scopeStop"})) << "nothing was read";
    EXPECT_EQ(record.stops, 1);
}

TEST_F(TabularImportWorkerTest, AFileThatGrewSinceItWasSizedIsStoppedAfterReadingAtOneByteOverTheLimit)
{
    const TabularImportLimits tiny{static_cast<std::int64_t>(kTrial.size()), 100, 10};
    const auto path = file("growing.csv");
    // Wraps open so the test can see how many bytes readBounded really returned.
    TabularImportWorker worker = record.worker();
    std::size_t bytesRead = 0;
    const auto open = worker.fileAccess.open;
    worker.fileAccess.open = [&](const std::filesystem::path& opened) {
        TabularOpenedFile live = open(opened);
        const auto read = live.readBounded;
        live.readBounded = [&bytesRead, read](std::int64_t maximumBytes, const std::stop_token& stopToken) {
            std::string bytes = read(maximumBytes, stopToken);
            bytesRead = bytes.size();
            return bytes;
        };
        return live;
    };
    const auto observe = worker.didExecute;
    // The "read" step is announced after sizing passed and before reading, so appending here grows
    // the file between the two checks; 4 << 20 is 4,194,304 bytes.
    worker.didExecute = [&](std::string_view step) {
        observe(step);
        // Sized already, read next: the open file grows by far more than the limit.
        if (step == "read")
            std::ofstream(path, std::ios::app) << std::string(4 << 20, 'x');
    };

    try {
        worker.run(path, tiny, record.progress(), {});
        ADD_FAILURE() << "imported";
    } catch (const TabularImportError& error) {
        EXPECT_EQ(error, TabularImportError::byteLimitExceeded(tiny.maximumBytes));
    }
    EXPECT_EQ(record.phases, RunRecord::phasesThrough(TabularImportPhase::reading));
    // Asked for more than the limit allows, the read returned the limit plus one byte, which is
    // how the overflow shows after sizing passed.
    EXPECT_EQ(bytesRead, kTrial.size() + 1) << "the read stops one byte past the limit";
}

TEST_F(TabularImportWorkerTest, AFileWithoutAKnownSizeIsStillStoppedAfterReading)
{
    const TabularImportLimits tiny{4, 100, 10};
    TabularImportWorker worker = record.worker();
    // Size 0 with a read that always returns one byte past its bound leaves the check after
    // reading as the only guard; the path need not exist since open is replaced.
    worker.fileAccess.open = [](const std::filesystem::path&) {
        return TabularOpenedFile{.size = 0, .readBounded = [](std::int64_t maximumBytes, const std::stop_token&) {
                                     return std::string(static_cast<std::size_t>(maximumBytes) + 1, 'a');
                                 }};
    };
    try {
        worker.run(folder / "unsized.csv", tiny, record.progress(), {});
        ADD_FAILURE() << "imported";
    } catch (const TabularImportError& error) {
        EXPECT_EQ(error, TabularImportError::byteLimitExceeded(4));
    }
    EXPECT_EQ(record.phases, RunRecord::phasesThrough(TabularImportPhase::reading));
}

TEST_F(TabularImportWorkerTest, TheExtensionAloneDecidesTheFormat)
{
    struct FormatCase {
        const char* name;
        std::optional<TabularImportFormat> format; // none: refused
        std::string_view bytes = kTrial;
    };
    // Only the last extension counts, in any letter case: "data.csv.txt" is refused, and so are
    // ".csv" and a name with an empty extension.
    const FormatCase cases[] = {
        {"DATA.CSV", TabularImportFormat::csv},
        {"Data.Csv", TabularImportFormat::csv},
        {"rows.JSON", TabularImportFormat::json, R"([{"site":"Ghent"}])"},
        // CSV contents under any other name are refused all the same.
        {"data.tsv", std::nullopt},
        {"data.txt", std::nullopt},
        {"data", std::nullopt},
        {"data.", std::nullopt},
        {".csv", std::nullopt},
        {"data.csv.txt", std::nullopt},
    };
    for (const FormatCase& expected : cases) {
        SCOPED_TRACE(expected.name);
        // A new record per case keeps counts from earlier cases out of the checks.
        record = RunRecord();
        const auto path = file(expected.name, expected.bytes);
        if (expected.format) {
            EXPECT_EQ(run(path).format, *expected.format);
            continue;
        }
        // The refusal comes after the parsing phase began, yet access is still stopped.
        EXPECT_EQ(failure<TabularImportServiceError>(path).kind(), TabularImportServiceError::Kind::unsupportedFormat);
        EXPECT_EQ(record.phases, RunRecord::phasesThrough(TabularImportPhase::parsing))
            << "refused after the parsing phase began";
        EXPECT_EQ(record.steps.back(), "scopeStop");
        EXPECT_EQ(record.stops, 1);
    }
}

// Hands back a fixed table and keeps the bytes it was given.
class ScriptedArrowDecoder final : public ArrowTabularDecoding {
public:
    explicit ScriptedArrowDecoder(TabularDataset table) : table_(std::move(table)) { }
    TabularDataset decode(std::string_view data) const override
    {
        // Mutable because decode is const; it keeps the exact bytes the worker handed over.
        received = std::string(data);
        return table_;
    }
    mutable std::string received;

private:
    TabularDataset table_;
};

TEST_F(TabularImportWorkerTest, ArrowAndFeatherFilesReachTheArrowDecoder)
{
    for (const char* name : {"table.feather", "table.arrow", "TABLE.Feather"}) {
        SCOPED_TRACE(name);
        record = RunRecord();
        // The live decoder refuses every Arrow or Feather file with unavailable, whatever the
        // bytes.
        const auto error = failure<ArrowImportError>(file(name, "ARROW1"));
        EXPECT_EQ(error.kind(), ArrowImportError::Kind::unavailable) << "this build's decoder refuses them";
        EXPECT_EQ(record.phases, RunRecord::phasesThrough(TabularImportPhase::parsing));
        EXPECT_EQ(record.stops, 1);
    }

    // A decoder that reads them is given the bytes, and no limits: three rows pass a limit of one.
    const TabularDataset decoded({{"n", TabularType::integer}},
                                 {{testing::integer(1)}, {testing::integer(2)}, {testing::integer(3)}}, {});
    const auto decoder = std::make_shared<ScriptedArrowDecoder>(decoded);
    TabularImportWorker base = TabularImportWorker::live();
    base.arrowDecoder = decoder;
    record = RunRecord();
    // worker(base) keeps base's scripted decoder and replaces only access, checkpoint and
    // observer; the row limit of one would stop a CSV of three rows.
    const auto preview = record.worker(base).run(file("table.feather", "ARROW1"), {100, 1, 1}, record.progress(), {});
    EXPECT_EQ(decoder->received, "ARROW1");
    EXPECT_EQ(preview.format, TabularImportFormat::arrow);
    EXPECT_EQ(preview.dataset, decoded);
    EXPECT_EQ(preview.name, "table");
}

TEST_F(TabularImportWorkerTest, OnlyARegularFileIsReadAndAnythingElseIsRefusedAtOnce)
{
    const auto fifo = folder / "pipe.csv";
    // Mode 0600 makes a pipe that only its owner may use; nothing ever writes to it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto link = folder / "link.csv";
    // The link points at a regular file yet is refused with ELOOP, so opening does not follow a
    // final symbolic link.
    std::filesystem::create_symlink(file("target.csv"), link);
    std::filesystem::create_directory(folder / "folder.csv");

    struct RefusalCase {
        std::filesystem::path path;
        RegularFileError::Kind kind;
        int errorNumber;
    };
    // An error number of 0 marks refusals found after opening, from the file's type rather than
    // from a failed open.
    const RefusalCase cases[] = {
        // No writer will ever open the pipe: a blocking open or read would wait for ever.
        {fifo, RegularFileError::Kind::notRegularFile, 0},
        {"/dev/zero", RegularFileError::Kind::notRegularFile, 0},
        {folder / "folder.csv", RegularFileError::Kind::notRegularFile, 0},
        {link, RegularFileError::Kind::openFailed, ELOOP},
        {folder / "missing.csv", RegularFileError::Kind::openFailed, ENOENT},
    };
    for (const RefusalCase& expected : cases) {
        SCOPED_TRACE(expected.path.string());
        record = RunRecord();
        const auto error = failure<RegularFileError>(expected.path);
        EXPECT_EQ(error.kind(), expected.kind);
        EXPECT_EQ(error.errorNumber(), expected.errorNumber);
        // Every refusal comes while sizing, before anything is read.
        EXPECT_EQ(record.phases, RunRecord::phasesThrough(TabularImportPhase::sizing));
        EXPECT_EQ(record.stops, 1);
    }
}

TEST_F(TabularImportWorkerTest, TheImportersErrorsPassThroughUnchanged)
{
    // The importer's own error value comes through as it was built, not wrapped.
    EXPECT_EQ(failure<TabularImportError>(file("ragged.csv", "a,b\n1,2,3\n")), TabularImportError::raggedRow(2, 2, 3));
    record = RunRecord();
    // Three data rows against a row limit of two fail inside the importer.
    EXPECT_EQ(failure<TabularImportError>(file("rows.csv", "a\n1\n2\n3\n"), {1000, 2, 10}),
              TabularImportError::rowLimitExceeded(2));
    EXPECT_EQ(record.phases, RunRecord::phasesThrough(TabularImportPhase::parsing));
    EXPECT_EQ(record.stops, 1);
}

// A file without even a header holds no table to review; a header alone is a table of no rows.
TEST_F(TabularImportWorkerTest, AFileWithoutColumnsIsRefusedAndAHeaderAloneIsATableOfNoRows)
{
    struct Case {
        const char* name;
        std::string_view bytes;
    };
    // None of these has a column: an empty file, an empty JSON array, and objects with no keys.
    for (const Case& c : {Case{"empty.csv", ""}, Case{"empty.json", "[]"}, Case{"objects.json", "[{}, {}]"}}) {
        record = RunRecord();
        EXPECT_EQ(failure<TabularImportServiceError>(file(c.name, c.bytes)).kind(),
                  TabularImportServiceError::Kind::noColumns)
            << c.name;
        EXPECT_EQ(record.phases, RunRecord::phasesThrough(TabularImportPhase::parsing)) << c.name;
        EXPECT_EQ(record.stops, 1) << c.name;
    }

    record = RunRecord();
    // A header alone gives two columns and zero rows, which the preview still shows.
    const TabularImportPreview header = run(file("header.csv", "site,age\n"));
    EXPECT_EQ(header.table.totalRows, 0);
    EXPECT_EQ(header.table.totalColumns, 2);
    EXPECT_TRUE(header.table.rows.empty());
    EXPECT_EQ(header.table.summary(), "Showing 0 of 0 rows and 2 of 2 columns.");
}

TEST_F(TabularImportWorkerTest, ACheckpointThatThrowsEndsTheRunAndStopsOnlyStartedAccess)
{
    // Every phase is tried both with access granted and refused, so stop is checked in all of
    // them.
    for (const bool granted : {true, false}) {
        for (const TabularImportPhase phase : allCases<TabularImportPhase>()) {
            SCOPED_TRACE(std::string(rawValue(phase)) + (granted ? ", access started" : ", access not started"));
            record = RunRecord();
            record.grantsAccess = granted;
            record.stopAt = phase;
            failure<CheckpointStop>(file("trial.csv"));

            // The stopped phase is left out because progress is reported only after a phase's
            // checkpoint returns.
            std::vector<TabularImportPhase> reported = RunRecord::phasesThrough(phase);
            reported.pop_back();
            EXPECT_EQ(record.phases, reported) << "a phase is reported only after its checkpoint";
            // The authorizing checkpoint runs before access is started, so neither start nor any
            // step happens.
            if (phase == TabularImportPhase::authorizing) {
                EXPECT_EQ(record.starts, 0);
                EXPECT_TRUE(record.steps.empty());
            } else {
                EXPECT_EQ(record.starts, 1);
                EXPECT_EQ(record.stops, granted ? 1 : 0);
                EXPECT_EQ(record.steps.front(), "scopeStart");
                EXPECT_EQ(record.steps.back() == "scopeStop", granted);
            }
        }
    }
}

TEST_F(TabularImportWorkerTest, ThePreviewRunsOffTheCallersThreadAndReportsFromThere)
{
    // Progress arrives on the pool thread, so the list and flag are guarded against the test
    // thread's reads.
    std::mutex mutex;
    std::vector<TabularImportPhase> phases;
    bool reportedOnCallersThread = false;
    QThread* const caller = QThread::currentThread();
    auto previewing = TabularImportWorker::live().preview(file("trial.csv"), kRoomy,
                                                          [&](TabularImportPhase phase) {
                                                              const std::lock_guard lock(mutex);
                                                              phases.push_back(phase);
                                                              reportedOnCallersThread = reportedOnCallersThread
                                                                  || QThread::currentThread() == caller;
                                                          },
                                                          {});
    // Waits for the task, letting the caller's thread resume it with the result.
    const TabularImportPreview preview = testing::waitForTask(std::move(previewing));
    EXPECT_EQ(preview.sourceName, "trial.csv");
    const std::lock_guard lock(mutex);
    EXPECT_EQ(phases, RunRecord::phasesThrough(TabularImportPhase::complete));
    EXPECT_FALSE(reportedOnCallersThread);
}

TEST_F(TabularImportWorkerTest, StoppingTheCallerCancelsTheRunningPreview)
{
    // The run waits in its reading checkpoint until the caller has asked it to stop.
    std::latch reading(1);
    std::mutex mutex;
    std::condition_variable_any stopped;
    TabularImportWorker worker = record.worker();
    worker.checkpoint = [&](TabularImportPhase phase, const std::stop_token& stopToken) {
        if (phase == TabularImportPhase::reading) {
            reading.count_down();
            std::unique_lock lock(mutex);
            // The predicate is always false, so only a stop request ends this wait; the check
            // after it then throws CancellationError.
            stopped.wait(lock, stopToken, [] { return false; });
        }
        throwIfCancelled(stopToken);
    };
    std::stop_source stop;
    auto previewing = worker.preview(
        file("trial.csv"), kRoomy, [](TabularImportPhase) {}, stop.get_token());
    reading.wait();
    stop.request_stop();
    EXPECT_THROW(testing::waitForTask(std::move(previewing)), CancellationError);
    EXPECT_EQ(record.stops, 1) << "access is stopped on the way out";
    // Cancelled in its reading checkpoint, the run never reached its "read" step.
    EXPECT_EQ(std::count(record.steps.begin(), record.steps.end(), "read"), 0);
}

} // namespace
} // namespace quillbrae
