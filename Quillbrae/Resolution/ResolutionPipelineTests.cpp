/*
 * Tests the resolution pipeline against a real store in a temporary folder and a loopback HTTP
 * server. Each test builds a batch, runs a pipeline of real stages or inline coroutine stages, and
 * blocks on the task with waitForTask. The stage matrix checks that readiness() and run() agree
 * stage by stage. The other tests cover failure reporting, stopping, a batch deleted mid-run and
 * the sentence for each kind of failure.
 */
#include "Resolution/ResolutionPipeline.h"

#include "BatchStoreSchema.h"
#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include "CatalogFakes.h"
#include "HeldReply.h"
#include "LoopbackHTTPServer.h"
#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/URLSessionFetcher.h"
#include "StageOutcomePrinting.h"
#include "TaskWaiting.h"
#include "TemporaryDirectory.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <stop_token>

namespace quillbrae {

using Outcome = ResolutionPipeline::StageOutcome;
using Status = Outcome::Status;

namespace {

using namespace std::chrono_literals;
using testing::CannedReply;
using testing::waitForTask;

// The reason both the catalog and the resolver stage give while online lookups are off; offline,
// the resolver gives it rather than kChooseProvider.
const QString kOffline = QStringLiteral("Online lookups are off in Settings");
const QString kChooseProvider = QStringLiteral("Choose a local, direct, or hosted provider in Settings");

// The id is read as Latin-1 and the name as UTF-8. The resolved count defaults to 0, which is what
// a skipped stage reports.
Outcome outcome(const char* id, const char* name, Status status, int resolved = 0)
{
    return {QString::fromLatin1(id), QString::fromUtf8(name), std::move(status), resolved};
}

class ResolutionPipelineTest : public ::testing::Test {
protected:
    // A batch with one document for each of the first two stages: one without a title for the
    // on-device model, one with a DOI that the catalog confirms.
    std::shared_ptr<BatchEntity> newBatch()
    {
        auto batch = std::make_shared<BatchEntity>("Batch", QByteArray(), QByteArray());
        // The batch and both documents are saved together before any run, since the run finds the
        // batch in the context again after each stage.
        context.insert(batch);
        // This one has sample text but no title, so only the on-device stage can resolve it; that
        // is the 1 in every row where that stage completes.
        auto untitled = std::make_shared<DocumentEntity>("untitled.txt", "public.plain-text", "text", 10, "", 0);
        untitled->setSampleText(QStringLiteral("Notes on the cutting of quills"));
        untitled->setBatch(batch);
        context.insert(untitled);
        // This one already has a title and a DOI, so only the catalog lookup of /works/10.1/a
        // resolves it; that is the catalog stage's 1 when online.
        auto paper = std::make_shared<DocumentEntity>("paper.pdf", "com.adobe.pdf", "pdf", 10, "", 0);
        paper->setExtractedTitle(QStringLiteral("Quill Feathers in Flight"));
        paper->setExtractedDOI(QStringLiteral("10.1/a"));
        paper->setBatch(batch);
        context.insert(paper);
        context.save();
        return batch;
    }

    ResolutionPipeline pipeline(FoundationModelGate::Status modelStatus)
    {
        // The same three stages as the standard pipeline. The gate status is fixed by the caller,
        // the extractor is canned and the catalogs point at the loopback server, so no real model
        // or network is involved.
        return ResolutionPipeline(
            context,
            {ResolutionPipeline::onDeviceStage(
                 context, [modelStatus] { return modelStatus; },
                 [](OnDeviceDocument, std::stop_token) -> QCoro::Task<std::optional<Citation>> {
                     // Ignores its document and never returns an empty result, so every untitled
                     // document the stage hands it gets this title.
                     co_return Citation("document", std::string("Cutting Quills"), std::nullopt, std::nullopt);
                 }),
             ResolutionPipeline::catalogStage(context, settings, testing::loopbackCatalogs(server)),
             ResolutionPipeline::resolverStage(settings)});
    }

    // A stage that is always available and runs `run`.
    static ResolutionPipeline::Stage stage(const char* id, const char* name, ResolutionPipeline::Run run)
    {
        // An empty optional means the stage can run now.
        return {QString::fromLatin1(id), QString::fromLatin1(name), [] { return std::optional<QString>(); },
                std::move(run)};
    }

    // Members are built in declaration order. The folder must exist before the settings file and
    // the store placed in it, and the store must exist before the context over it.
    testing::TemporaryDirectory folder;
    QSettings defaults{QString::fromStdString((folder / "settings.ini").string()), QSettings::IniFormat};
    AppSettings settings{defaults};
    ObjectStore store{QString::fromStdString((folder / "store.sqlite").string()), batchStoreSchema()};
    StoreContext context{store};
    testing::LoopbackHTTPServer server;
};

TEST_F(ResolutionPipelineTest, EachStageRunsOrIsSkippedWithItsOwnReason)
{
    // Only the catalog stage requests this path, and only in online rows; offline rows never reach
    // the server.
    server.serve("GET", "/works/10.1/a",
                 testing::crossrefRecord({.title = "Quill Feathers in Flight", .family = "Lovelace", .year = 1843}));
    using Gate = FoundationModelGate::Status;
    struct Case {
        Gate model;
        bool online;
        std::vector<Outcome> expected;
    };
    // Example: unsupported, online. The on-device stage is skipped with the gate's reason, the
    // catalogs complete with 1 (the paper), and the resolver is skipped with kChooseProvider
    // because lookups are on but no provider is chosen.
    const Case cases[] = {
        {Gate::ready,
         false,
         {outcome("on-device", "On this computer", Status::completed(), 1),
          outcome("catalogs", "Scholarly catalogs", Status::skipped(kOffline)),
          outcome("resolver", "Model resolver", Status::skipped(kOffline))}},
        {Gate::needsAppleIntelligence,
         false,
         {outcome("on-device", "On this computer", Status::skipped("Turn on the on-device model in System Settings")),
          outcome("catalogs", "Scholarly catalogs", Status::skipped(kOffline)),
          outcome("resolver", "Model resolver", Status::skipped(kOffline))}},
        {Gate::downloading,
         false,
         {outcome("on-device", "On this computer", Status::skipped("The on-device model is still downloading")),
          outcome("catalogs", "Scholarly catalogs", Status::skipped(kOffline)),
          outcome("resolver", "Model resolver", Status::skipped(kOffline))}},
        {Gate::unsupported,
         true,
         {outcome("on-device", "On this computer",
                  Status::skipped("The on-device model is not supported on this computer")),
          outcome("catalogs", "Scholarly catalogs", Status::completed(), 1),
          outcome("resolver", "Model resolver", Status::skipped(kChooseProvider))}},
        {Gate::osTooOld,
         true,
         {outcome("on-device", "On this computer",
                  Status::skipped("The on-device model requires a newer operating system")),
          outcome("catalogs", "Scholarly catalogs", Status::completed(), 1),
          outcome("resolver", "Model resolver", Status::skipped(kChooseProvider))}},
        {Gate::ready,
         true,
         {outcome("on-device", "On this computer", Status::completed(), 1),
          outcome("catalogs", "Scholarly catalogs", Status::completed(), 1),
          outcome("resolver", "Model resolver", Status::skipped(kChooseProvider))}},
    };
    // Each row gets a new pipeline and a new batch, so every row's counts start from the same two
    // unresolved documents.
    for (const Case& c : cases) {
        const std::string row = std::string(rawValue(c.model)) + (c.online ? ", online" : ", offline");
        // Availability reads the setting when it is called, so the change applies to this row's
        // readiness and run.
        settings.setAllowOnlineLookups(c.online);
        const ResolutionPipeline resolution = pipeline(c.model);

        // A skipped outcome becomes a disabled entry whose reason is the skip text; any other
        // outcome becomes an enabled entry with no reason. The run and the readiness list must
        // agree stage by stage.
        std::vector<ResolutionPipeline::StageReadiness> expectedReadiness;
        for (const Outcome& stage : c.expected) {
            const bool skipped = stage.status.kind == Status::Kind::skipped;
            expectedReadiness.push_back(
                {stage.id, stage.name, !skipped, skipped ? std::optional(stage.status.text) : std::nullopt});
        }
        EXPECT_EQ(resolution.readiness(), expectedReadiness) << row;
        EXPECT_EQ(waitForTask(resolution.run(newBatch())), c.expected) << row;
    }
}

// On this computer the gate reports the page-layout reader ready, so the standard pipeline's first
// stage runs, with online lookups off as well.
TEST_F(ResolutionPipelineTest, TheStandardPipelineRunsTheOnDeviceStageOnThisComputer)
{
    // Uses the public catalogs and the placeholder model stage. Fresh settings have online lookups
    // off, hence kOffline for both later stages.
    const auto resolution =
        ResolutionPipeline::standard(context, settings, ResolutionPipeline::resolverStage(settings));
    EXPECT_EQ(resolution.readiness(),
              (std::vector<ResolutionPipeline::StageReadiness>{{"on-device", "On this computer", true, std::nullopt},
                                                               {"catalogs", "Scholarly catalogs", false, kOffline},
                                                               {"resolver", "Model resolver", false, kOffline}}));
    // Shows the first entry is enabled because the real gate reports ready on this machine.
    EXPECT_TRUE(OnDeviceResolver::modelIsReady());
}

TEST_F(ResolutionPipelineTest, AFailedStageIsReportedWithItsNameAndTheNextStageStillRuns)
{
    const ResolutionPipeline resolution(
        context,
        {stage("first", "First",
               [](std::shared_ptr<BatchEntity>, std::stop_token) -> QCoro::Task<int> {
                   // The co_return below makes the lambda a coroutine, so this throw is stored in
                   // the task and surfaces when the pipeline awaits it, not when the stage is
                   // called.
                   throw AcademicClientError::httpStatus(503);
                   co_return 0;
               }),
         stage("second", "Second",
               [](std::shared_ptr<BatchEntity>, std::stop_token) -> QCoro::Task<int> { co_return 4; }),
         stage("third", "Third", [](std::shared_ptr<BatchEntity>, std::stop_token) -> QCoro::Task<int> {
             // 418 is in no named class, so its message falls back to quoting the status.
             throw AcademicClientError::httpStatus(418);
             co_return 0;
         })});

    // The failure of the first stage does not stop the run. Each failed message is prefixed with
    // the stage name and a colon.
    const auto outcomes = waitForTask(resolution.run(newBatch()));
    const std::vector<Outcome> expected{
        outcome("first", "First", Status::failed("First: The service is temporarily unavailable. Try again later.")),
        outcome("second", "Second", Status::completed(), 4),
        outcome("third", "Third", Status::failed("Third: The service returned an error (HTTP 418).")),
    };
    EXPECT_EQ(outcomes, expected);
    // Keeps only the failed outcomes, in stage order. The next line gives an empty list when
    // nothing failed.
    EXPECT_EQ(ResolutionPipeline::failedOutcomes(outcomes), (std::vector<Outcome>{expected[0], expected[2]}));
    EXPECT_TRUE(ResolutionPipeline::failedOutcomes({expected[1]}).empty());
}

// A stop ends the run with CancellationError and no outcomes; what the stages before it saved stays.
TEST_F(ResolutionPipelineTest, AStopEndsTheRunAndKeepsWhatEarlierStagesSaved)
{
    std::stop_source stop;
    int thirdRuns = 0;
    const ResolutionPipeline resolution(
        context,
        {stage("first", "First",
               [this](std::shared_ptr<BatchEntity> batch, std::stop_token) -> QCoro::Task<int> {
                   // The save commits the rename before the stop, so it must survive the cancelled
                   // run.
                   batch->setName("Renamed by the first stage");
                   context.save();
                   co_return 1;
               }),
         stage("second", "Second",
               [&stop](std::shared_ptr<BatchEntity>, std::stop_token token) -> QCoro::Task<int> {
                   // Stops the shared source, then throws CancellationError through its own token.
                   // The run passes it on and never starts the third stage.
                   stop.request_stop();
                   throwIfCancelled(token);
                   co_return 1;
               }),
         stage("third", "Third", [&thirdRuns](std::shared_ptr<BatchEntity>, std::stop_token) -> QCoro::Task<int> {
             ++thirdRuns;
             co_return 1;
         })});

    const auto batch = newBatch();
    EXPECT_THROW(waitForTask(resolution.run(batch, stop.get_token())), CancellationError);
    EXPECT_EQ(thirdRuns, 0);
    // A separate context over the same store reads back what was saved, not the first context's
    // objects.
    EXPECT_EQ(StoreContext(store).fetchAll<BatchEntity>().at(0)->name(), "Renamed by the first stage");

    // The token is already stopped, so this run throws before its first stage.
    EXPECT_THROW(waitForTask(resolution.run(batch, stop.get_token())), CancellationError)
        << "a stopped token runs no stage at all";
}

TEST_F(ResolutionPipelineTest, ABatchDeletedDuringAStageEndsTheRunQuietly)
{
    int laterRuns = 0;
    const ResolutionPipeline resolution(
        context,
        {stage("first", "First",
               [this](std::shared_ptr<BatchEntity> batch, std::stop_token) -> QCoro::Task<int> {
                   // The batch is gone when the stage returns. The run keeps this outcome with its
                   // count of 2 and ends without the second stage or an error.
                   context.remove(batch);
                   context.save();
                   co_return 2;
               }),
         stage("second", "Second", [&laterRuns](std::shared_ptr<BatchEntity>, std::stop_token) -> QCoro::Task<int> {
             ++laterRuns;
             co_return 1;
         })});

    EXPECT_EQ(waitForTask(resolution.run(newBatch())),
              (std::vector<Outcome>{outcome("first", "First", Status::completed(), 2)}));
    EXPECT_EQ(laterRuns, 0);
}

// The sentence for each failure a stage can meet, the transport failures from real exchanges with
// a loopback server through this computer's HTTP stack.
TEST_F(ResolutionPipelineTest, WordsEachFailureForTheUser)
{
    const URLSessionFetcher fetcher;
    // Returns the user sentence for whatever the fetcher throws. A request that succeeds is
    // recorded as a test failure and yields an empty string.
    const auto failureOf = [&](HTTPRequest request) -> QString {
        try {
            (void)fetcher.data(request, {});
        } catch (const std::exception& error) {
            return ResolutionPipeline::message(error);
        }
        ADD_FAILURE() << request.url << " did not fail";
        return {};
    };
    // Serves /status with the given code and requests it. Each call runs, in order, while the
    // cases array below is built.
    const auto statusFailure = [&](int status) {
        server.serve("GET", "/status", CannedReply{.status = status, .body = "{}"});
        return failureOf(HTTPRequest(server.baseURL() + "/status"));
    };

    struct Case {
        std::string name;
        QString message;
        QString expected;
    };
    const QString rejectedKey = "The service rejected the API key. No documents were changed.";
    const QString notFound = "The selected model or endpoint wasn't found. Check the provider settings.";
    const QString unavailable = "The service is temporarily unavailable. Try again later.";
    const QString rejectedRequest = "The provider rejected the request. Check the selected model and server settings.";

    // The held reply does not answer until released, so the 200 ms timeout on this request gives
    // the timed-out case.
    testing::HeldReply held;
    server.serve("GET", "/silent", held.handler());
    HTTPRequest silent(server.baseURL() + "/silent");
    silent.timeout = 200ms;
    // Sends part of a body and then cuts the connection, which the fetcher reports as a lost
    // connection.
    server.serve("GET", "/cut",
                 testing::StreamedReply{.parts = {"{\"partial\":"}, .ending = testing::StreamedReply::Ending::cut});
    // The server is built and destroyed inside the lambda, so nothing is listening on its port
    // when the request is made.
    const std::string unreachable = [] {
        const testing::LoopbackHTTPServer gone;
        return gone.baseURL();
    }();
    // An HTTPS request to the plain HTTP server, so the secure handshake fails.
    const std::string https = "https://127.0.0.1:" + std::to_string(server.port()) + "/status";

    // Codes that share a class share a sentence: 401 and 403, 500 and 503, 400 and 422.
    const Case cases[] = {
        {"401", statusFailure(401), rejectedKey},
        {"403", statusFailure(403), rejectedKey},
        {"404", statusFailure(404), notFound},
        {"429", statusFailure(429), "The service is rate-limiting requests. Try again in a few minutes."},
        {"500", statusFailure(500), unavailable},
        {"503", statusFailure(503), unavailable},
        {"400", statusFailure(400), rejectedRequest},
        {"422", statusFailure(422), rejectedRequest},
        {"418", statusFailure(418), "The service returned an error (HTTP 418)."},
        {"not found", ResolutionPipeline::message(AcademicClientError::notFound()), notFound},
        {"unreadable reply", ResolutionPipeline::message(AcademicClientError::parseFailed()),
         "The service returned a response Quillbrae couldn't read."},
        {"connection lost", failureOf(HTTPRequest(server.baseURL() + "/cut")),
         "Couldn't reach the service — check your connection."},
        {"timed out", failureOf(silent), "The service took too long to respond. Try again."},
        {"TLS", failureOf(HTTPRequest(https)), "Quillbrae couldn't establish a secure connection to the service."},
        {"nobody listening", failureOf(HTTPRequest(unreachable + "/status")),
         "Couldn't reach the configured server. Check its address and whether it's running."},
        {"too large", ResolutionPipeline::message(HTTPTransportError(HTTPTransportError::Kind::tooLarge)),
         "Couldn't reach the service — The response was too large."},
        {"any other error", ResolutionPipeline::message(std::runtime_error("internal")),
         "The operation couldn't be completed."},
    };
    // Released only after every case has been built, since the silent request must time out first.
    held.release();
    for (const Case& c : cases)
        EXPECT_EQ(c.message, c.expected) << c.name;
}

} // namespace
} // namespace quillbrae
