/*
 * Tests the model stage against a loopback HTTP server that answers chat completions the way an
 * OpenAI-compatible endpoint would. The fixture supplies the store context, a batch, `add` for
 * documents and `stored` for their rows as title, source and review state. Most tests send through
 * a real OpenAI-compatible client to that server, then check what was asked, what was written and
 * what was thrown. Other tests call the static helpers directly with tables of cases, without a
 * server.
 */
#include "Resolution/DirectLLMCoordinator.h"

#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Resolution/IncompleteResolutionError.h"
#include "Store/StoreContext.h"

#include "CatalogFakes.h"
#include "HeldReply.h"
#include "LoopbackHTTPServer.h"
#include "ModelStageFakes.h"
#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/URLSessionFetcher.h"
#include "Providers/LLMProviderFactory.h"
#include "TaskWaiting.h"
#include "TemporaryDirectory.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

namespace quillbrae {
namespace {

using namespace std::chrono_literals;
using testing::CannedReply;
using testing::RecordedRequest;
using testing::waitForTask;

// The client posts here because the fixture's base URL ends in "/v1".
const std::string kCompletions = "/v1/chat/completions";

// The document a chat completion asks about, by the file name in its prompt.
std::string askedAbout(const RecordedRequest& request)
{
    // The prompt is the content of the first chat message in the posted JSON.
    const std::string prompt = nlohmann::json::parse(request.body)["messages"][0]["content"];
    const std::string label = "Filename: ";
    const std::size_t start = prompt.find(label);
    // A prompt without the label yields a placeholder instead of throwing inside the server
    // handler, so the odd request still shows up in a failed expectation.
    if (start == std::string::npos)
        return "<no file name>";
    const std::size_t nameStart = start + label.size();
    // The name runs from after the label up to ".pdf\n", so "Filename: a.pdf" gives "a". Without
    // that ending, the length wraps to a huge value and substr keeps the rest of the prompt.
    return prompt.substr(nameStart, prompt.find(".pdf\n", nameStart) - nameStart);
}

// Answers each document by the name in its prompt; a confident citation "Found <name>" unless
// `replies` says otherwise.
testing::LoopbackHTTPServer::Handler answerEach(std::map<std::string, CannedReply> replies = {})
{
    // Names missing from `replies` get the default confident citation, so a test lists only the
    // documents it treats differently.
    return [replies = std::move(replies)](const RecordedRequest& request) {
        const std::string name = askedAbout(request);
        const auto found = replies.find(name);
        return found != replies.end() ? found->second
                                      : testing::completionReply(testing::modelCitation("Found " + name));
    };
}

using testing::noStoredKey;

// The fixture's server, context and batch are fresh for each test.
class DirectLLMCoordinatorTest : public testing::ModelStageFixture {
protected:
    // A coordinator for `provider` that sends through an OpenAI-compatible client to the loopback
    // server, keyless unless told otherwise.
    DirectLLMCoordinator coordinator(LLMProviderID provider = LLMProviderID::openAICompatible,
                                     DirectLLMCoordinator::KeyProvider keys = noStoredKey, bool keyless = true,
                                     std::optional<OllamaManager> preparer = std::nullopt)
    {
        // The client always speaks the OpenAI-compatible protocol to the loopback server. The
        // `provider` ID therefore changes only the source strings and the candidate rule, which
        // lets every provider ID be tested without leaving this computer.
        std::shared_ptr<const CitationLLMProviding> client = LLMProviderFactory::makeClient(
            LLMProviderConfiguration(LLMProviderID::openAICompatible, "llama3.1", baseURL()), fetcher);
        return DirectLLMCoordinator(context, provider, std::move(client), "llama3.1", std::move(keys), keyless,
                                    retryDelay, std::move(preparer));
    }

    // The "/v1" suffix makes the client's completions path match kCompletions.
    std::string baseURL() const { return server.baseURL() + "/v1"; }

    // Sorted because two requests are in flight and arrive in any order. The server keeps every
    // request, so names from earlier runs in the same test stay in the list.
    std::vector<std::string> askedDocuments() const
    {
        std::vector<std::string> names;
        for (const auto& request : server.requests()) {
            if (request.path == kCompletions)
                names.push_back(askedAbout(request));
        }
        std::ranges::sort(names);
        return names;
    }

    // A real fetcher, so requests go over actual loopback HTTP.
    std::shared_ptr<const HTTPFetching> fetcher = std::make_shared<URLSessionFetcher>();
    // Short enough to keep the rate-limit tests quick, yet long enough that the gap between
    // attempts can be measured.
    std::chrono::milliseconds retryDelay = 300ms;
};

// A "choices" value that is a string rather than a list makes only d's reply fail to parse.
TEST_F(DirectLLMCoordinatorTest, OneMalformedAnswerAmongFiveKeepsTheOtherFour)
{
    for (const char* name : {"a", "b", "c", "d", "e"})
        add(name);
    context.save();
    server.serve("POST", kCompletions, answerEach({{"d", CannedReply{.body = R"({"choices": "none"})"}}}));

    auto run = coordinator();
    try {
        // Four of five answers succeeded, so the run must throw the incomplete-resolution error
        // rather than return.
        waitForTask(run.resolve(batch, true));
        FAIL() << "the malformed answer was not reported";
    } catch (const IncompleteResolutionError& incomplete) {
        EXPECT_EQ(incomplete.resolvedCount(), 4);
        EXPECT_THROW(std::rethrow_exception(incomplete.failure()), AcademicClientError);
        try {
            std::rethrow_exception(incomplete.failure());
        } catch (const AcademicClientError& failure) {
            // The kept failure is the parse failure itself, not a wrapper around it.
            EXPECT_EQ(failure, AcademicClientError::parseFailed());
        }
    }
    // No unsaved changes remain, so the four answers were saved before the throw.
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(stored(),
              (std::map<QString, std::string>{
                  {"a", "Found a | llm-openAICompatible | resolved"},
                  {"b", "Found b | llm-openAICompatible | resolved"},
                  {"c", "Found c | llm-openAICompatible | resolved"},
                  {"d", "Draft d | <none> | review"},
                  {"e", "Found e | llm-openAICompatible | resolved"},
              }));

    // The failed document is still a candidate; the resolved ones are not sent again.
    server.serve("POST", kCompletions, answerEach());
    // Only d still needs review with no source, so the second run sends one request and accepts
    // one answer.
    auto again = coordinator();
    EXPECT_EQ(waitForTask(again.resolve(batch, true)), 1);
    EXPECT_EQ(stored().at("d"), "Found d | llm-openAICompatible | resolved");
    // d appears twice, once from each run; the resolved documents were not sent again.
    EXPECT_EQ(askedDocuments(), (std::vector<std::string>{"a", "b", "c", "d", "d", "e"}));
}

TEST_F(DirectLLMCoordinatorTest, WhenEveryDocumentFailsTheFirstFailureIsThrownAndNothingIsWritten)
{
    add("a");
    add("b");
    context.save();
    // Every request gets a 500, which isRateLimit does not match.
    server.serve("POST", kCompletions, CannedReply{.status = 500, .body = "{}"});

    auto run = coordinator();
    // With every document failed, the run throws the first AcademicClientError itself.
    EXPECT_THROW(waitForTask(run.resolve(batch, true)), AcademicClientError);
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(stored(),
              (std::map<QString, std::string>{{"a", "Draft a | <none> | review"}, {"b", "Draft b | <none> | review"}}));
    // One request per document proves a 500 is not asked again.
    EXPECT_EQ(askedDocuments(), (std::vector<std::string>{"a", "b"})) << "a server error is not retried";
}

TEST_F(DirectLLMCoordinatorTest, ARateLimitedDocumentIsAskedOnceMoreAfterTheRetryDelay)
{
    add("a");
    context.save();
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    // Every arrival is timestamped under the lock. Only the first gets a 429, and later ones are
    // answered normally.
    server.serve("POST", kCompletions, [&](const RecordedRequest& request) {
        const std::lock_guard lock(mutex);
        arrivals.push_back(std::chrono::steady_clock::now());
        if (arrivals.size() == 1)
            return CannedReply{.status = 429, .body = "{}"};
        return answerEach()(request);
    });

    auto run = coordinator();
    EXPECT_EQ(waitForTask(run.resolve(batch, true)), 1);
    // Exactly two arrivals: the rate-limited one and the single retry.
    ASSERT_EQ(arrivals.size(), 2u);
    // The retry came no sooner than the coordinator's 300 ms retry delay.
    EXPECT_GE(arrivals[1] - arrivals[0], retryDelay);
    EXPECT_EQ(stored().at("a"), "Found a | llm-openAICompatible | resolved");
}

TEST_F(DirectLLMCoordinatorTest, ASecondRateLimitFailsTheDocument)
{
    add("a");
    context.save();
    // Every attempt is rate-limited, so the retry meets a second 429.
    server.serve("POST", kCompletions, CannedReply{.status = 429, .body = "{}"});

    auto run = coordinator();
    try {
        waitForTask(run.resolve(batch, true));
        FAIL() << "two rate limits in a row did not fail";
    } catch (const AcademicClientError& failure) {
        // The second attempt's error comes out unchanged, because the only document failed.
        EXPECT_EQ(failure, AcademicClientError::httpStatus(429));
    }
    // Two requests and no third: one retry per document.
    EXPECT_EQ(askedDocuments().size(), 2u);
    EXPECT_EQ(stored().at("a"), "Draft a | <none> | review");
}

// How sure an answer must be to be taken, and what is written when it is not.
TEST_F(DirectLLMCoordinatorTest, OnlyAConfidentAnswerIsAppliedTheOthersMarkTheDocumentAsTried)
{
    // Confidence 1.0 without a review flag checks that a missing flag alone is enough to refuse an
    // answer.
    nlohmann::json withoutReviewFlag = testing::modelCitation("Found unflagged", 1.0);
    withoutReviewFlag.erase("needs_review");
    // Each entry tests one rule: the threshold exactly, just under it, an answer the model itself
    // flags for review, a missing flag, and a blank title.
    const std::map<std::string, CannedReply> replies{
        {"exact", testing::completionReply(testing::modelCitation("Found exact", 0.75))},
        {"low", testing::completionReply(testing::modelCitation("Found low", 0.7499))},
        {"unsure", testing::completionReply(testing::modelCitation("Found unsure", 0.95, true))},
        {"unflagged", testing::completionReply(withoutReviewFlag)},
        {"untitled", testing::completionReply(testing::modelCitation("  "))},
    };
    for (const auto& [name, reply] : replies)
        add(QString::fromStdString(name));
    context.save();
    server.serve("POST", kCompletions, answerEach(replies));

    auto run = coordinator();
    // Only "exact" is taken. The four others keep their draft title, stay under review and carry
    // the "-attempted" source.
    EXPECT_EQ(waitForTask(run.resolve(batch, true)), 1);
    EXPECT_EQ(stored(),
              (std::map<QString, std::string>{
                  {"exact", "Found exact | llm-openAICompatible | resolved"},
                  {"low", "Draft low | llm-openAICompatible-attempted | review"},
                  {"unsure", "Draft unsure | llm-openAICompatible-attempted | review"},
                  {"unflagged", "Draft unflagged | llm-openAICompatible-attempted | review"},
                  {"untitled", "Draft untitled | llm-openAICompatible-attempted | review"},
              }));
}

TEST(DirectLLMCoordinator, TheAcceptRule)
{
    struct Case {
        const char* name;
        std::optional<std::string> error;
        std::optional<double> confidence;
        std::optional<bool> needsReview;
        bool hasCitation;
        bool accepted;
    };
    // Each row changes one input from the confident row. The NaN row shows a confidence that is
    // not a number being refused like a low one.
    const Case cases[] = {
        {"confident", std::nullopt, 0.9, false, true, true},
        {"exactly the minimum", std::nullopt, 0.75, false, true, true},
        {"below it", std::nullopt, 0.7499, false, true, false},
        {"not a number", std::nullopt, std::nan(""), false, true, false},
        {"no confidence", std::nullopt, std::nullopt, false, true, false},
        {"with an error", "timeout", 0.9, false, true, false},
        {"needs review", std::nullopt, 0.9, true, true, false},
        {"no review flag", std::nullopt, 1.0, std::nullopt, true, false},
        {"no citation", std::nullopt, 0.9, false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectLLMCoordinator::acceptsAnswer(c.error, c.confidence, c.needsReview, c.hasCitation), c.accepted)
            << c.name;
}

// A provider takes the documents that need review and that it has not tried itself.
TEST_F(DirectLLMCoordinatorTest, EachProviderTakesTheDocumentsItHasNotTried)
{
    // The third argument of `add` is an existing enrichment source, and the second is whether the
    // document still needs review.
    add("new");
    add("tried-by-openai", true, "llm-openAI-attempted");
    add("resolved-by-gemini", false, "llm-gemini");
    add("tried-by-gemini", true, "llm-gemini-attempted");
    add("catalog-unsure", true, "crossref");
    add("gateway-tried", true, "corvane-attempted");
    add("accepted", false);
    context.save();
    server.serve("POST", kCompletions, answerEach());

    auto gemini = coordinator(LLMProviderID::gemini);
    // Four are sent: "new", "catalog-unsure" and "gateway-tried" have no gemini source, and an
    // attempt by the openAI ID does not count for gemini. "tried-by-gemini" is excluded as
    // attempted, while "resolved-by-gemini" and "accepted" no longer need review.
    EXPECT_EQ(waitForTask(gemini.resolve(batch, true)), 4);
    EXPECT_EQ(askedDocuments(),
              (std::vector<std::string>{"catalog-unsure", "gateway-tried", "new", "tried-by-openai"}));

    // What Gemini resolved is settled for every provider; what it has not is still OpenAI's.
    auto openAI = coordinator(LLMProviderID::openAI);
    // Gemini's four are now resolved, and "tried-by-gemini" is the only one left that the openAI
    // ID has not tried.
    EXPECT_EQ(waitForTask(openAI.resolve(batch, true)), 1);
    EXPECT_EQ(
        askedDocuments(),
        (std::vector<std::string>{"catalog-unsure", "gateway-tried", "new", "tried-by-gemini", "tried-by-openai"}));
}

TEST_F(DirectLLMCoordinatorTest, NothingIsSentWhileOnlineLookupsAreOffOrWithoutAUsableKey)
{
    add("a");
    context.save();
    server.serve("POST", kCompletions, answerEach());
    // An unsaved rename serves as a probe: if it is still pending at the end, no run saved.
    batch->setName("Renamed, not saved");

    auto offline = coordinator();
    // Online lookups are checked before the key is read, so even a keyless local server is left
    // alone.
    EXPECT_EQ(waitForTask(offline.resolve(batch, false)), 0) << "not even to a server on this computer";
    auto keyless = coordinator(LLMProviderID::anthropic, noStoredKey, false);
    EXPECT_EQ(waitForTask(keyless.resolve(batch, true)), 0);
    auto blankKey = coordinator(
        LLMProviderID::anthropic, [] { return std::optional<QString>(" \n\t"); }, false);
    EXPECT_EQ(waitForTask(blankKey.resolve(batch, true)), 0);

    EXPECT_TRUE(server.requests().empty());
    // The rename is still pending, so no run reached the save.
    EXPECT_TRUE(context.hasChanges()) << "nothing was saved";
}

TEST_F(DirectLLMCoordinatorTest, WithoutCandidatesTheProviderIsNotAskedAndNothingIsSaved)
{
    // A resolved document is no candidate, whatever its source.
    add("accepted", false, "crossref");
    context.save();
    batch->setName("Renamed, not saved");

    auto run = coordinator();
    EXPECT_EQ(waitForTask(run.resolve(batch, true)), 0);
    EXPECT_TRUE(server.requests().empty());
    // The probe rename is still pending, so an empty candidate list ends the run before the save.
    EXPECT_TRUE(context.hasChanges());
}

TEST_F(DirectLLMCoordinatorTest, AStoredKeyGoesWithEveryRequest)
{
    // The test writes to the key store, so it refuses to run outside the environment that provides
    // a throw-away keyring.
    ASSERT_EQ(qgetenv("QUILLBRAE_PRIVATE_KEYRING"), "1") << "runs only in a throw-away keyring";
    const APIKeyStore keys = testing::testKeyStore();
    keys.save(QString("sk-local-1"));
    add("a");
    add("b");
    context.save();
    server.serve("POST", kCompletions, answerEach());

    auto run = coordinator(
        LLMProviderID::openAICompatible, [keys] { return keys.read(); }, false);
    EXPECT_EQ(waitForTask(run.resolve(batch, true)), 2);
    for (const auto& request : server.requests())
        EXPECT_EQ(request.header("Authorization"), "Bearer sk-local-1");
    // Clears the stored key so later tests in the same keyring start without one.
    keys.save(std::nullopt);
}

TEST_F(DirectLLMCoordinatorTest, AtMostTwoRequestsAreInFlight)
{
    for (const char* name : {"a", "b", "c", "d", "e"})
        add(name);
    context.save();
    const testing::InFlightCounter counter(2, 5);
    // Every request gets the same confident citation through a handler that counts how many
    // requests are open at once.
    server.serve("POST", kCompletions, counter.handler(testing::completionReply(testing::modelCitation("Found"))));

    auto run = coordinator();
    EXPECT_EQ(waitForTask(run.resolve(batch, true)), 5);
    // Exactly two: the map reached its limit and never went over it.
    EXPECT_EQ(counter.mostInFlight(), 2);
}

TEST_F(DirectLLMCoordinatorTest, AStopDuringTheRequestsWritesNothing)
{
    add("a");
    add("b");
    context.save();
    // The held reply keeps a request open until the test releases it, so the stop lands while
    // requests are in flight.
    testing::HeldReply held(testing::completionReply(testing::modelCitation("Late")));
    server.serve("POST", kCompletions, held.handler());

    std::stop_source stop;
    // Stops once the first request is known to have reached the server.
    std::thread stopper([&] {
        held.waitForArrival();
        stop.request_stop();
    });
    auto run = coordinator();
    EXPECT_THROW(waitForTask(run.resolve(batch, true, stop.get_token())), CancellationError);
    stopper.join();
    // Released only after the stop, so the late reply cannot arrive first.
    held.release();
    // Nothing was written and nothing is pending: a cancelled run leaves the store as it was.
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(stored(),
              (std::map<QString, std::string>{{"a", "Draft a | <none> | review"}, {"b", "Draft b | <none> | review"}}));
}

// A local server is asked to load the model before anything is sent, when it runs.
TEST_F(DirectLLMCoordinatorTest, ALocalServerLoadsTheModelFirst)
{
    struct Case {
        const char* name;
        bool running;
        int loadStatus;
        std::vector<std::string> expectedPaths;
        bool fails;
    };
    // Each row lists the exact order of requests. When running, the order is check, list loaded
    // models, load, then the completion. A server that is not running is only checked. A failed
    // load stops the run before any completion.
    const Case cases[] = {
        {"running", true, 200, {"/api/tags", "/api/ps", "/api/generate", kCompletions}, false},
        {"not running", false, 200, {"/api/tags", kCompletions}, false},
        {"refusing to load", true, 500, {"/api/tags", "/api/ps", "/api/generate"}, true},
    };
    add("a");
    context.save();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LoopbackHTTPServer local;
        // Without this route the running check fails, which makes the manager treat the server as
        // not running.
        if (c.running)
            local.serve("GET", "/api/tags", CannedReply{.body = R"({"models": []})"});
        local.serve("GET", "/api/ps", CannedReply{.body = R"({"models": []})"});
        local.serve("POST", "/api/generate", CannedReply{.status = c.loadStatus, .body = "{}"});
        local.serve("POST", kCompletions, answerEach());
        // The completions base keeps "/v1", and localModelPreparer strips it, so the /api paths
        // reach the same server.
        const std::optional<QString> base = QString::fromStdString(local.baseURL() + "/v1");

        std::shared_ptr<const CitationLLMProviding> client = LLMProviderFactory::makeClient(
            LLMProviderConfiguration(LLMProviderID::openAICompatible, "llama3.1", base->toStdString()), fetcher);
        DirectLLMCoordinator run(
            context, LLMProviderID::openAICompatible, std::move(client), "llama3.1", noStoredKey, true, retryDelay,
            DirectLLMCoordinator::localModelPreparer(LLMProviderID::openAICompatible, base, fetcher));
        if (c.fails)
            EXPECT_THROW(waitForTask(run.resolve(batch, true)), AcademicClientError);
        else
            EXPECT_EQ(waitForTask(run.resolve(batch, true)), 1);

        std::vector<std::string> paths;
        for (const auto& request : local.requests())
            paths.push_back(request.path);
        EXPECT_EQ(paths, c.expectedPaths);
        if (c.running) {
            // The third request is the load, and it names the coordinator's model.
            EXPECT_EQ(nlohmann::json::parse(local.requests().at(2).body)["model"], "llama3.1");
        }
        if (!c.fails) {
            // Resolved: the next row starts from a document that needs review again.
            const auto document = context.fetchAll<DocumentEntity>().at(0);
            document->setNeedsReview(true);
            document->setEnrichmentSource(std::nullopt);
            context.save();
        }
    }
}

TEST(DirectLLMCoordinator, TheLocalHostTestReadsTheAddress)
{
    struct Case {
        std::optional<QString> host;
        bool local;
    };
    // An address only counts when the parser reads it as loopback. Names that merely begin with
    // "127." or "localhost" are refused, and so are empty and missing hosts.
    const Case cases[] = {
        {"localhost", true},          {"LOCALHOST", true}, {"127.0.0.1", true},
        {"127.0.0.2", true},          {"[::1]", true},     {"::1", true},
        {"192.168.1.5", false},       {"10.0.0.1", false}, {"127.evil.example", false},
        {"localhost.example", false}, {"", false},         {std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectLLMCoordinator::isLocalHost(c.host), c.local) << c.host.value_or("<none>").toStdString();
}

TEST(DirectLLMCoordinator, TheCompatibleServersAddressesFromTheBaseURL)
{
    struct Case {
        QString typed;
        std::optional<QString> baseURL;
        bool keyless;
        std::optional<QString> localRoot;
    };
    const Case cases[] = {
        {" http://localhost:11434/v1 \n", "http://localhost:11434/v1", true, "http://localhost:11434"},
        {"https://127.0.0.2/v1?x=1#top", "https://127.0.0.2/v1?x=1#top", true, "https://127.0.0.2"},
        {"http://[::1]:8080/api/v1", "http://[::1]:8080/api/v1", true, "http://[::1]:8080"},
        {"http://192.168.1.5:11434/v1", "http://192.168.1.5:11434/v1", false, std::nullopt},
        {"https://models.example.net/v1", "https://models.example.net/v1", false, std::nullopt},
        {"localhost:11434/v1", std::nullopt, false, std::nullopt},
        {"ftp://localhost/v1", std::nullopt, false, std::nullopt},
        {"", std::nullopt, false, std::nullopt},
    };
    testing::TemporaryDirectory folder;
    QSettings defaults(QString::fromStdString((folder / "settings.ini").string()), QSettings::IniFormat);
    AppSettings settings(defaults);
    const auto compatible = LLMProviderID::openAICompatible;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        settings.setDirectCompatibleBaseURL(c.typed);
        const std::optional<QString> baseURL = DirectLLMCoordinator::baseURL(compatible, settings);
        EXPECT_EQ(baseURL, c.baseURL);
        EXPECT_EQ(DirectLLMCoordinator::allowsKeylessRequests(compatible, baseURL), c.keyless);
        EXPECT_EQ(DirectLLMCoordinator::localModelBaseURL(compatible, baseURL), c.localRoot);
        // The preparer is built with a null fetcher, because only whether it exists is checked.
        EXPECT_EQ(DirectLLMCoordinator::localModelPreparer(compatible, baseURL, nullptr).has_value(),
                  c.localRoot.has_value());
        // Only the compatible server has a base URL, and only it may go without a key.
        EXPECT_EQ(DirectLLMCoordinator::baseURL(LLMProviderID::anthropic, settings), std::nullopt);
        EXPECT_FALSE(DirectLLMCoordinator::allowsKeylessRequests(LLMProviderID::openAI, baseURL));
    }
}

TEST(DirectLLMCoordinator, TheModelIsTheTrimmedSettingOrTheProvidersDefault)
{
    testing::TemporaryDirectory folder;
    QSettings defaults(QString::fromStdString((folder / "settings.ini").string()), QSettings::IniFormat);
    AppSettings settings(defaults);
    // A whitespace-only setting falls back to the provider's default, while a padded name is
    // trimmed.
    settings.setDirectModelAnthropic(" \n");
    settings.setDirectModelOpenAI("  gpt-x\t");
    EXPECT_EQ(DirectLLMCoordinator::model(LLMProviderID::anthropic, settings), "claude-sonnet-5");
    EXPECT_EQ(DirectLLMCoordinator::model(LLMProviderID::openAI, settings), "gpt-x");
    EXPECT_EQ(DirectLLMCoordinator::model(LLMProviderID::gemini, settings), "gemini-3.6-flash");
    // With the compatible model unset, its default is given; after the setting below, the trimmed
    // setting replaces it.
    EXPECT_EQ(DirectLLMCoordinator::model(LLMProviderID::openAICompatible, settings), "llama3.1");
    settings.setDirectModelCompatible(" qwen3:8b ");
    EXPECT_EQ(DirectLLMCoordinator::model(LLMProviderID::openAICompatible, settings), "qwen3:8b");
}

TEST_F(DirectLLMCoordinatorTest, TheModelIsToldWhatWasReadOfTheDocument)
{
    auto document = std::make_shared<DocumentEntity>("2024/field notes/quills.pdf", "com.adobe.pdf", "pdf", 10, "", 0);
    document->setExtractedTitle("On Quills");
    document->setExtractedAuthor("Ada Lovelace");
    document->setExtractedDOI("10.1/q");
    document->setExtractedArxiv("2401.00001");
    document->setExtractedISBN("9780000000002");
    document->setExtractedPMID("123");
    // Expected below: the head keeps the 4000 'h', the tail keeps the 2000 't', and the 100 'm'
    // between them and the outer whitespace are not sent.
    document->setSampleText("  " + QString(4000, 'h') + QString(100, 'm') + QString(2000, 't') + "\n");
    context.insert(document);

    // The identifier is built the same way as identifierText: braces dropped, then upper-cased.
    const LLMExtractionInput expected{
        document->id().toString(QUuid::WithoutBraces).toUpper().toStdString(),
        "quills.pdf",
        "com.adobe.pdf",
        "On Quills",
        "Ada Lovelace",
        CorvaneIdentifiers{.doi = "10.1/q", .arxivId = "2401.00001", .isbn = "9780000000002", .pmid = "123"},
        {{.kind = "head", .page = 1, .text = std::string(4000, 'h')},
         {.kind = "tail", .page = std::nullopt, .text = std::string(2000, 't')}},
    };
    EXPECT_EQ(DirectLLMCoordinator::extractionInput(*document), expected);
}

} // namespace
} // namespace quillbrae
