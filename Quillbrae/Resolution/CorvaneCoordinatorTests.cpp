/*
 * Drives the gateway coordinator against a loopback HTTP server that records each request and
 * replies with JSON built by a handler, over a fresh store and an INI settings file that holds the
 * keyless allowance. Each test adds documents through the fixture, serves a handler on the extract
 * path, and runs resolve to completion with waitForTask. It then checks three things: the sizes
 * and headers of the requests the server saw, the descriptions the store holds afterwards, and
 * what the allowance recorded. Allowances are rebuilt from the settings file at every check, so
 * they see only what a run wrote to the store.
 */
#include "Resolution/CorvaneCoordinator.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Resolution/IncompleteResolutionError.h"
#include "Store/StoreContext.h"

#include "LoopbackHTTPServer.h"
#include "ModelStageFakes.h"
#include "Platform/AcademicClientError.h"
#include "Platform/URLSessionFetcher.h"
#include "Platform/UUID.h"
#include "TaskWaiting.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <atomic>
#include <map>

namespace quillbrae {
namespace {

using testing::CannedReply;
using testing::RecordedRequest;
using testing::waitForTask;

// Every test serves this one path, so server.requests() holds every call a run made, in order.
const std::string kExtract = "/v1/citations/extract";

// A request body that is not JSON makes parse throw, and the test fails; it is not skipped.
nlohmann::json requestBody(const RecordedRequest& request)
{
    return nlohmann::json::parse(request.body);
}

// Answers every document of a request with a confident citation "Found <file name>".
CannedReply answerAll(const RecordedRequest& request)
{
    std::vector<nlohmann::json> results;
    const nlohmann::json body = requestBody(request);
    // One result per sent document, keyed by the document_id the request gave, so every document
    // of a chunk gets an answer.
    for (const auto& document : body["documents"])
        results.push_back(
            testing::gatewayResult(document["document_id"], "Found " + document["filename"].get<std::string>()));
    return testing::gatewayReply(results);
}

class CorvaneCoordinatorTest : public testing::ModelStageFixture {
protected:
    void addMany(int count)
    {
        // The names are zero-padded to three digits (index 7 gives doc007), so they sort in index
        // order and a test can name the tail of the batch by index, as the left-out test does for
        // doc020 to doc024.
        for (int index = 0; index < count; ++index)
            add(QStringLiteral("doc%1").arg(index, 3, 10, QLatin1Char('0')));
        // Saved once after all inserts, so a run starts from a store that already holds every
        // document.
        context.save();
    }

    // A limit of 100 with a clock fixed at kNow in UTC. Every allowance built in a test therefore
    // counts the same day, and one can be built at any point because the count lives only in the
    // settings.
    CorvaneFreeTier freeTier(QSettings& store)
    {
        return CorvaneFreeTier(
            100, store, [] { return kNow; }, QTimeZone::utc());
    }

    // Each call builds a fresh coordinator over the same context, server and settings, so a second
    // run in a test starts from what the first one saved and recorded. The tests that keep the
    // default key provider see keyless requests.
    CorvaneCoordinator coordinator(CorvaneCoordinator::KeyProvider keys = testing::noStoredKey)
    {
        return CorvaneCoordinator(context,
                                  CorvaneClient(std::make_shared<URLSessionFetcher>(), server.baseURL() + kExtract),
                                  "grok-4.3", std::move(keys), freeTier(*defaults));
    }

    // How many documents each request carried, in order.
    std::vector<std::size_t> requestSizes() const
    {
        std::vector<std::size_t> sizes;
        for (const auto& request : server.requests())
            sizes.push_back(requestBody(request)["documents"].size());
        return sizes;
    }

    // Counts only the descriptions that end in the gateway's resolved marker. Documents resolved
    // by another source, or left for review, are not counted.
    int storedResolved()
    {
        int resolved = 0;
        for (const auto& [name, description] : stored())
            resolved += description.ends_with("| corvane | resolved");
        return resolved;
    }

    // Noon UTC keeps every test well away from midnight in the zone freeTier counts in, so no run
    // crosses a day boundary.
    static inline const QDateTime kNow{QDate(2025, 3, 10), QTime(12, 0), QTimeZone::utc()};

    // The settings file sits in the fixture's folder. Reopening it from this path shows only what
    // was written to disk, as after a relaunch.
    QString settingsPath = QString::fromStdString((folder / "settings.ini").string());
    std::unique_ptr<QSettings> defaults = std::make_unique<QSettings>(settingsPath, QSettings::IniFormat);
};

TEST_F(CorvaneCoordinatorTest, AKeylessRunSendsWhatIsLeftOfTodaysAllowanceInRequestsOf25)
{
    // 120 candidates with 30 already used today: 100 - 30 = 70 may go, in chunks of 25, 25 and 20.
    // The other 50 stay unsent, and recording the 70 brings the day to 100.
    addMany(120);
    freeTier(*defaults).record(30);
    server.serve("POST", kExtract, answerAll);

    auto run = coordinator();
    EXPECT_EQ(waitForTask(run.resolve(batch, true, false)), 70);
    EXPECT_EQ(requestSizes(), (std::vector<std::size_t>{25, 25, 20}));
    EXPECT_EQ(freeTier(*defaults).usedToday(), 100);
    EXPECT_EQ(storedResolved(), 70);

    // The identifier made for the run is stored, and each keyless request carries it and no key
    // header.
    const std::optional<QString> deviceID = freeTier(*defaults).deviceID();
    ASSERT_TRUE(deviceID);
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.header("X-Device-Id"), deviceID->toStdString());
        EXPECT_FALSE(request.headerNames().contains("X-API-Key"));
    }

    // A second run on the same day finds 100 of 100 used and sends nothing, though 50 candidates
    // remain.
    auto next = coordinator();
    EXPECT_EQ(waitForTask(next.resolve(batch, true, false)), 0);
    EXPECT_EQ(server.requests().size(), 3u) << "nothing is left for today";
}

TEST_F(CorvaneCoordinatorTest, WithNothingLeftTodayNothingIsSentRecordedOrMade)
{
    // With the allowance already spent, the run stops before it needs an identifier, so none is
    // made or stored and nothing more is recorded.
    addMany(3);
    freeTier(*defaults).record(100);
    server.serve("POST", kExtract, answerAll);

    auto run = coordinator();
    EXPECT_EQ(waitForTask(run.resolve(batch, true, false)), 0);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(freeTier(*defaults).usedToday(), 100);
    EXPECT_FALSE(defaults->contains(CorvaneFreeTier::deviceIDKey));
}

TEST_F(CorvaneCoordinatorTest, AKeyedRunSendsEveryCandidateWithTheKeyAndLeavesTheAllowanceAlone)
{
    // Saving a key writes to the keyring, so the test refuses to run unless the environment marks
    // the keyring as a private one.
    ASSERT_EQ(qgetenv("QUILLBRAE_PRIVATE_KEYRING"), "1") << "runs only in a throw-away keyring";
    const APIKeyStore keys = testing::testKeyStore();
    keys.save(QString("cv-key-1"));
    addMany(60);
    // The allowance is spent in full, yet all 60 documents go out in chunks of 25, 25 and 10. With
    // a key, the daily limit is not applied, nothing is recorded and no identifier is made.
    freeTier(*defaults).record(100);
    server.serve("POST", kExtract, answerAll);

    auto run = coordinator([keys] { return keys.read(); });
    EXPECT_EQ(waitForTask(run.resolve(batch, true, false)), 60);
    EXPECT_EQ(requestSizes(), (std::vector<std::size_t>{25, 25, 10}));
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.header("X-API-Key"), "cv-key-1");
        EXPECT_FALSE(request.headerNames().contains("X-Device-Id"));
    }
    EXPECT_EQ(freeTier(*defaults).usedToday(), 100);
    EXPECT_FALSE(defaults->contains(CorvaneFreeTier::deviceIDKey));
    // Clears the saved key so that later tests using the same keyring start keyless.
    keys.save(std::nullopt);
}

TEST_F(CorvaneCoordinatorTest, TheDeviceIDIsMadeOnceAndKeptAcrossRunsAndLaunches)
{
    server.serve("POST", kExtract, answerAll);
    std::vector<std::string> sent;
    // Three runs, each over a newly opened QSettings: the first run makes and stores the
    // identifier, and the later runs read it back instead of making another.
    for (int run = 0; run < 3; ++run) {
        add(QStringLiteral("doc%1").arg(run));
        context.save();
        // Each run as after a new launch: the settings read afresh from their file.
        defaults = std::make_unique<QSettings>(settingsPath, QSettings::IniFormat);
        auto coordinating = coordinator();
        EXPECT_EQ(waitForTask(coordinating.resolve(batch, true, false)), 1);
        // One new document per run means one request, so the run's last request is the one it
        // sent.
        sent.push_back(server.requests().back().header("X-Device-Id"));
    }
    // The identifier must parse as a UUID, and all three runs must have sent that same text.
    EXPECT_TRUE(UUID::parse(sent[0])) << sent[0];
    EXPECT_EQ(sent, (std::vector<std::string>(3, sent[0])));
    EXPECT_EQ(defaults->value(CorvaneFreeTier::deviceIDKey).toString().toStdString(), sent[0]);
}

TEST_F(CorvaneCoordinatorTest, AStoredIDThatIsNoUUIDIsReplacedAndAValidOneSentAsStored)
{
    server.serve("POST", kExtract, answerAll);
    // Lower-case text still parses as a UUID, so it must be sent exactly as stored and not
    // rewritten in upper case.
    const std::string lowerCase = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
    defaults->setValue(CorvaneFreeTier::deviceIDKey, QString::fromStdString(lowerCase));
    add("a");
    context.save();
    auto first = coordinator();
    waitForTask(first.resolve(batch, true, false));
    EXPECT_EQ(server.requests().back().header("X-Device-Id"), lowerCase);

    // A stored value that is no UUID counts as absent: the run makes a new identifier and stores
    // it over the old value.
    defaults->setValue(CorvaneFreeTier::deviceIDKey, "installation-7");
    add("b");
    context.save();
    auto second = coordinator();
    waitForTask(second.resolve(batch, true, false));
    const std::string made = server.requests().back().header("X-Device-Id");
    EXPECT_TRUE(UUID::parse(made)) << made;
    EXPECT_EQ(defaults->value(CorvaneFreeTier::deviceIDKey).toString().toStdString(), made);
}

TEST_F(CorvaneCoordinatorTest, DocumentsTheReplyLeavesOutStayCandidatesButCountAgainstTheAllowance)
{
    addMany(25);
    // The reply answers only the first 20 of the 25 documents sent.
    server.serve("POST", kExtract, [](const RecordedRequest& request) {
        std::vector<nlohmann::json> results;
        const auto documents = requestBody(request)["documents"];
        for (std::size_t index = 0; index < 20; ++index)
            results.push_back(testing::gatewayResult(documents[index]["document_id"], "Found"));
        return testing::gatewayReply(results);
    });

    auto run = coordinator();
    EXPECT_EQ(waitForTask(run.resolve(batch, true, false)), 20);
    // All 25 count against the allowance because the gateway replied, even though five went
    // unanswered.
    EXPECT_EQ(freeTier(*defaults).usedToday(), 25);
    const auto documents = stored();
    for (int index = 20; index < 25; ++index) {
        const QString name = QStringLiteral("doc%1").arg(index, 3, 10, QLatin1Char('0'));
        // The five unanswered documents get neither the resolved nor the attempted source, so they
        // stay under review as candidates for a later run.
        EXPECT_EQ(documents.at(name), "Draft " + name.toStdString() + " | <none> | review");
    }
}

TEST_F(CorvaneCoordinatorTest, AFailedRequestEndsTheRunAndKeepsTheRequestsBeforeIt)
{
    // 30 documents make chunks of 25 and 5; the handler answers the first request and gives HTTP
    // 429 to the second.
    addMany(30);
    std::atomic<int> requests = 0;
    server.serve("POST", kExtract, [&requests](const RecordedRequest& request) {
        return ++requests == 1 ? answerAll(request) : CannedReply{.status = 429, .body = "{}"};
    });

    auto run = coordinator();
    try {
        waitForTask(run.resolve(batch, true, false));
        FAIL() << "the rate limit was not reported";
    } catch (const IncompleteResolutionError& incomplete) {
        EXPECT_EQ(incomplete.resolvedCount(), 25);
        try {
            std::rethrow_exception(incomplete.failure());
        } catch (const AcademicClientError& failure) {
            EXPECT_EQ(failure, AcademicClientError::httpStatus(429));
        }
    }
    // Exactly two requests: the 429 is not retried, and it ends the run.
    EXPECT_EQ(requests, 2) << "a rate limit is not retried";
    EXPECT_EQ(storedResolved(), 25);
    // Only the answered chunk's 25 documents count; the refused chunk of 5 never got a reply.
    EXPECT_EQ(freeTier(*defaults).usedToday(), 25) << "only the answered request counts";

    // A first request that fails has nothing to keep: its failure comes as it is.
    auto again = coordinator();
    // The second run sends the five documents still unresolved. No earlier chunk of this run
    // accepted a document, so the 429 is thrown as it is, not wrapped.
    EXPECT_THROW(waitForTask(again.resolve(batch, true, false)), AcademicClientError);
    EXPECT_EQ(storedResolved(), 25);
}

TEST_F(CorvaneCoordinatorTest, AReplyOfAnotherSchemaVersionIsRefusedUnread)
{
    addMany(3);
    // Only schema_version changes, and the results are otherwise valid. Refusing them shows that
    // the version is checked before any answer is applied.
    server.serve("POST", kExtract, [](const RecordedRequest& request) {
        CannedReply reply = answerAll(request);
        auto body = nlohmann::json::parse(reply.body);
        body["schema_version"] = 2;
        reply.body = body.dump();
        return reply;
    });

    auto run = coordinator();
    try {
        waitForTask(run.resolve(batch, true, false));
        FAIL() << "a schema-2 reply was taken";
    } catch (const AcademicClientError& failure) {
        EXPECT_EQ(failure, AcademicClientError::parseFailed());
    }
    EXPECT_EQ(storedResolved(), 0);
    // No pending changes either: the refused reply left the context untouched.
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(freeTier(*defaults).usedToday(), 3) << "the gateway answered, so the documents count";
}

// What each answer writes: only a confident one with a titled citation is applied; the gateway's
// arXiv and PubMed identifiers fill only the gaps.
TEST_F(CorvaneCoordinatorTest, ConfidentAnswersAreAppliedTheOthersMarkTheDocumentAsTried)
{
    // bare has no identifiers and known already has both. The same gateway identifiers therefore
    // fill bare and leave known's own values in place.
    const auto bare = add("bare");
    const auto known = add("known");
    known->setExtractedArxiv("2101.00001");
    known->setExtractedPMID("111");
    // exact and low sit on either side of the confidence threshold, at 0.75 and 0.74.
    add("exact");
    add("low");
    add("untitled");
    add("failed");
    add("twice");
    context.save();

    server.serve("POST", kExtract, [](const RecordedRequest& request) {
        std::map<std::string, std::string> ids;
        const nlohmann::json body = requestBody(request);
        for (const auto& document : body["documents"])
            ids[document["filename"]] = document["document_id"];
        auto withIdentifiers = [](nlohmann::json result) {
            result["citation"]["arxiv_id"] = "2401.99999";
            result["citation"]["pmid"] = "999";
            return result;
        };
        // A citation with no title, and a result carrying an error field, are both refused; they
        // only mark their documents as tried.
        nlohmann::json untitled = testing::gatewayResult(ids["untitled.pdf"], "x");
        untitled["citation"].erase("title");
        nlohmann::json failed = testing::gatewayResult(ids["failed.pdf"], "Found failed");
        failed["error"] = "extraction failed";
        // twice is answered twice and only the first answer is kept. The last result names an id
        // the request never sent.
        return testing::gatewayReply({
            withIdentifiers(testing::gatewayResult(ids["bare.pdf"], "Found bare")),
            withIdentifiers(testing::gatewayResult(ids["known.pdf"], "Found known")),
            testing::gatewayResult(ids["exact.pdf"], "Found exact", 0.75),
            testing::gatewayResult(ids["low.pdf"], "Found low", 0.74),
            untitled,
            failed,
            testing::gatewayResult(ids["twice.pdf"], "First twice"),
            testing::gatewayResult(ids["twice.pdf"], "Second twice"),
            testing::gatewayResult(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(), "Stray"),
        });
    });

    auto run = coordinator();
    // Four accepted: bare, known, exact and the first answer for twice.
    EXPECT_EQ(waitForTask(run.resolve(batch, true, false)), 4);
    EXPECT_EQ(stored(),
              (std::map<QString, std::string>{
                  {"bare", "Found bare | corvane | resolved"},
                  {"known", "Found known | corvane | resolved"},
                  {"exact", "Found exact | corvane | resolved"},
                  {"low", "Draft low | corvane-attempted | review"},
                  {"untitled", "Draft untitled | corvane-attempted | review"},
                  {"failed", "Draft failed | corvane-attempted | review"},
                  {"twice", "First twice | corvane | resolved"},
              }));
    // A separate context reads what was saved, not the entities the run changed in memory.
    StoreContext reader(store);
    for (const auto& document : reader.fetchAll<DocumentEntity>()) {
        if (document->id() == bare->id()) {
            EXPECT_EQ(document->extractedArxiv(), "2401.99999");
            EXPECT_EQ(document->extractedPMID(), "999");
        } else if (document->id() == known->id()) {
            EXPECT_EQ(document->extractedArxiv(), "2101.00001");
            EXPECT_EQ(document->extractedPMID(), "111");
        }
    }
}

TEST_F(CorvaneCoordinatorTest, TheGatewayTakesWhatItHasNotTriedWhoeverElseDid)
{
    // Of six documents, only the three still under review that the gateway has neither tried nor
    // resolved are sent. Another model's attempted mark or a catalog source does not keep a
    // document out.
    add("new");
    add("tried-by-gemini", true, "llm-gemini-attempted");
    add("catalog-unsure", true, "crossref");
    add("tried-by-gateway", true, "corvane-attempted");
    add("resolved-by-gateway", false, "corvane");
    add("accepted", false);
    context.save();
    server.serve("POST", kExtract, answerAll);

    auto run = coordinator();
    EXPECT_EQ(waitForTask(run.resolve(batch, true, false)), 3);
    std::vector<std::string> sent;
    const nlohmann::json body = requestBody(server.requests().at(0));
    for (const auto& document : body["documents"])
        sent.push_back(document["filename"]);
    // Sorted, because this test checks which documents were sent and not the order they were sent
    // in.
    std::ranges::sort(sent);
    EXPECT_EQ(sent, (std::vector<std::string>{"catalog-unsure.pdf", "new.pdf", "tried-by-gemini.pdf"}));
}

TEST_F(CorvaneCoordinatorTest, TheRequestDescribesEachDocumentAsADirectProviderWouldBeTold)
{
    // One document whose path has folders, a title, a DOI and sample text with surrounding spaces
    // and a newline. Its expected request entry follows below.
    auto document = std::make_shared<DocumentEntity>("2024/notes/quills.pdf", "com.adobe.pdf", "pdf", 10, "", 0);
    document->setExtractedTitle("On Quills");
    document->setExtractedDOI("10.1/q");
    document->setSampleText(" Short text \n");
    document->setNeedsReview(true);
    document->setBatch(batch);
    context.insert(document);
    context.save();
    server.serve("POST", kExtract, answerAll);

    auto run = coordinator();
    // grounded is passed as true here, and the body must carry it as given.
    waitForTask(run.resolve(batch, true, true));
    // The body names documents and the batch by their UUID in upper case without braces.
    const std::string upper = document->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    // The filename is only the path's last component, the metadata and identifiers hold only what
    // was set, and the sample text becomes one trimmed full excerpt on page 1.
    EXPECT_EQ(requestBody(server.requests().at(0)),
              (nlohmann::json{
                  {"schema_version", 1},
                  {"batch_id", batch->id().toString(QUuid::WithoutBraces).toUpper().toStdString()},
                  {"grounded", true},
                  {"model", "grok-4.3"},
                  {"documents",
                   {{{"document_id", upper},
                     {"filename", "quills.pdf"},
                     {"content_type", "com.adobe.pdf"},
                     {"embedded_metadata", {{"title", "On Quills"}}},
                     {"identifiers", {{"doi", "10.1/q"}}},
                     {"candidate_records", nlohmann::json::array()},
                     {"excerpts", {{{"kind", "full"}, {"page", 1}, {"text", "Short text"}}}}}}},
              }));
}

TEST_F(CorvaneCoordinatorTest, NothingHappensWhileOnlineLookupsAreOff)
{
    addMany(2);
    server.serve("POST", kExtract, answerAll);

    auto run = coordinator();
    // With lookups off, the run ends before anything else: no request, and not even a device
    // identifier or a day written to the settings.
    EXPECT_EQ(waitForTask(run.resolve(batch, false, false)), 0);
    EXPECT_TRUE(server.requests().empty());
    // Synced first, so allKeys reflects the file on disk as well as any pending writes.
    defaults->sync();
    EXPECT_TRUE(defaults->allKeys().isEmpty());
}

} // namespace
} // namespace quillbrae
