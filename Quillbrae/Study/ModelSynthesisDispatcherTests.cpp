/*
 * Tests the dispatcher against a loopback HTTP server that answers every chat-completions POST
 * with one fixed synthesis result. Runs are kept in a temporary store, and settings live in a
 * temporary INI file. The fixture builds disclosures and dispatchers against the server's URL and
 * drives each dispatch to its end on the current event loop. It reads runs back through a fresh
 * context, so assertions see only what was saved. The cases cover local and hosted gating and its
 * check order, key trimming, run endings, the sweep with InFlight, error sentences, strict result
 * decoding and readiness.
 */
#include "Study/ModelSynthesisDispatcher.h"

#include "Foundation/AppSettings.h"
#include "ResearchEntities/SynthesisRunEntity.h"
#include "Store/ObjectStoreError.h"
#include "Study/ModelSynthesisDispatchError.h"
#include "Study/StudyWorkflowError.h"

#include "Platform/Cancellation.h"
#include "Platform/JSONWriter.h"
#include "Synthesis/OpenAICompatibleSynthesisClient.h"

#include "LoopbackHTTPServer.h"
#include "TemporaryAppStore.h"
#include "TemporaryDirectory.h"

#include <QSettings>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace quillbrae {
namespace {

using testing::CannedReply;
using testing::LoopbackHTTPServer;

EvidenceSynthesisRequest studyRequest()
{
    // Two evidence items from one document, on pages 3 and 4, under scope hash "scope-1". The pair
    // {24, 12'000} fills the slot where the model passes maximumEvidenceCount and
    // evidenceCharacterBudget.
    return EvidenceSynthesisRequest(
        "Does dose matter?", "Review/appraisal",
        {{"e1", "doc/1", "Trial", 3, "Dose mattered."}, {"e2", "doc/1", "Trial", 4, "Timing did not."}}, "scope-1",
        {24, 12'000});
}

nlohmann::json resultJSON()
{
    // The findings list their IDs as "e2" before "e1", so a test can check that the order survives
    // storing and reading back.
    return nlohmann::json::parse(
        R"({"contractVersion":1,"claims":[{"text":"Dose mattered.","evidenceIDs":["e1"]}],"methods":[],
        "findings":[{"text":"Timing did not.","evidenceIDs":["e2","e1"]}],"gaps":[],"uncertainties":[],
        "provider":"local","model":"llama","scopeHash":"scope-1"})");
}

std::string chatReply(const std::string& content)
{
    // Wraps the content in a minimal chat-completions reply: one choice whose assistant message
    // carries the result JSON as a string.
    return encodeJSON(nlohmann::ordered_json{
        {"id", "chatcmpl-1"},
        {"choices", {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", content}}}}}}});
}

class ModelSynthesisDispatcherTest : public ::testing::Test {
protected:
    ModelSynthesisDispatcherTest()
    {
        // Every POST to this path gets the same canned reply, so tests check what was sent through
        // server.requests().
        server.serve("POST", "/v1/chat/completions", CannedReply{.body = chatReply(resultJSON().dump())});
    }

    // Disclosures and the client both use this one URL, so the disclosure's body and destination
    // match what the client sends.
    std::string baseURL() const { return server.baseURL() + "/v1/"; }

    SynthesisOutboundDisclosure disclosure(const std::string& model, bool isLocal) const
    {
        // Builds the disclosure the same way the model does, so its body and consent hash are
        // exactly what the client will send; !isLocal marks it hosted.
        return OpenAICompatibleSynthesisClient::disclosure(studyRequest(), "OpenAI-compatible", model, baseURL(),
                                                           !isLocal);
    }

    ModelSynthesisDispatcher dispatcher() const
    {
        return ModelSynthesisDispatcher(
            std::make_shared<OpenAICompatibleSynthesisClient>(baseURL(), ModelSynthesisDispatcher::responseByteLimit));
    }

    // Runs one dispatch to its end on this thread's event loop.
    EvidenceSynthesisResult dispatch(const SynthesisOutboundDisclosure& sent, const QString& approved,
                                     const QString& key, bool isLocal)
    {
        const ModelSynthesisDispatcher gate = dispatcher();
        // waitFor runs the event loop until the task ends and rethrows any refusal or provider
        // error to the test; a default stop token never asks for a stop.
        return QCoro::waitFor(gate.dispatch(sent, approved, key, isLocal, settings, {}));
    }

    std::shared_ptr<SynthesisRunEntity> pendingRun(std::shared_ptr<ResearchProject> project = nullptr)
    {
        // A pending run with a fixed 64-character request hash, saved at once. It has no project
        // unless one is given, and the sweep still sees it because the sweep reads every run.
        auto run = std::make_shared<SynthesisRunEntity>(std::move(project), "Does dose matter?", "OpenAI-compatible",
                                                        "llama", "scope-1", R"([{"id":"e1"},{"id":"e2"}])",
                                                        std::nullopt, QString(64, 'a'), std::nullopt);
        app.context().insert(run);
        app.context().save();
        return run;
    }

    std::shared_ptr<SynthesisRunEntity> storedRun(const QUuid& id)
    {
        reader = app.freshContext(); // sees only what was saved; kept for payloads read later
        for (const auto& run : reader->fetchAll<SynthesisRunEntity>())
            if (run->id() == id)
                return run;
        return nullptr;
    }

    LoopbackHTTPServer server;
    testing::TemporaryAppStore app;
    std::unique_ptr<StoreContext> reader;
    testing::TemporaryDirectory settingsFolder;
    // Settings are backed by an INI file in a temporary folder, so each test starts from its own
    // file.
    QSettings defaults{QString::fromStdString((settingsFolder / "settings.ini").string()), QSettings::IniFormat};
    AppSettings settings{defaults};
};

TEST_F(ModelSynthesisDispatcherTest, ALocalRunSucceedsAndKeepsItsEvidenceLinks)
{
    // Online lookups are off to show that a local run ignores that setting.
    settings.setAllowOnlineLookups(false);
    const auto run = pendingRun();
    const SynthesisOutboundDisclosure sent = disclosure("llama", true);

    // The approved hash and the key are empty because a local dispatch checks neither.
    const EvidenceSynthesisResult result = dispatch(sent, "", "", true);
    ModelSynthesisDispatcher::recordSuccess(*run, result, app.context());

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The sent body equals the disclosure body, and without a key no Authorization header is
    // added.
    EXPECT_EQ(requests[0].body, sent.body);
    EXPECT_EQ(requests[0].headers.count("Authorization"), 0u);
    const auto stored = storedRun(run->id());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status(), "succeeded");
    EXPECT_TRUE(stored->completedAt().has_value());
    EXPECT_FALSE(stored->errorMessage().has_value());
    ASSERT_TRUE(stored->result().has_value());
    EXPECT_EQ(*stored->result(), result);
    // The findings keep their order, e2 then e1, through encoding, saving and decoding.
    EXPECT_EQ(stored->result()->findings, (std::vector<EvidenceSynthesisClaim>{{"Timing did not.", {"e2", "e1"}}}));
}

TEST_F(ModelSynthesisDispatcherTest, AKeyReachesTheProviderTrimmed)
{
    (void)dispatch(disclosure("llama", true), "", " \t sk-local-1\n ", true);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // A local endpoint still sends a given key, trimmed, as a bearer token.
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-local-1");
}

TEST_F(ModelSynthesisDispatcherTest, AHostedEndpointIsRefusedBeforeAnythingIsSent)
{
    // The hash confirmed for model gpt-a. Cases that send gpt-b produce a different hash.
    const QString approved = QString::fromStdString(disclosure("gpt-a", false).consentHash);
    struct Case {
        const char* name;
        bool online;
        QString key;
        std::string modelNow; // the settings at the moment of sending
        ModelSynthesisDispatchError::Kind expected;
        const char* message;
    };
    // The cases pair failures to pin down the check order: online off wins over a missing key and
    // changed consent, and a missing key wins over changed consent.
    const Case cases[] = {
        {"online lookups off", false, "sk-1", "gpt-a", ModelSynthesisDispatchError::Kind::onlineDisabled,
         "Online lookups are disabled in Settings."},
        {"off wins over a missing key and changed consent", false, "", "gpt-b",
         ModelSynthesisDispatchError::Kind::onlineDisabled, "Online lookups are disabled in Settings."},
        {"a key of spaces", true, "   \n", "gpt-a", ModelSynthesisDispatchError::Kind::keyRequired,
         "This hosted provider has no API key in Keychain."},
        {"a missing key before changed consent", true, "", "gpt-b", ModelSynthesisDispatchError::Kind::keyRequired,
         "This hosted provider has no API key in Keychain."},
        {"the model changed after confirming", true, "sk-1", "gpt-b",
         ModelSynthesisDispatchError::Kind::perRunConsentRequired,
         "Review and confirm this provider, model, and exact evidence selection before sending."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setAllowOnlineLookups(c.online);
        try {
            (void)dispatch(disclosure(c.modelNow, false), approved, c.key, false);
            ADD_FAILURE() << "sent";
        } catch (const ModelSynthesisDispatchError& refusal) {
            EXPECT_EQ(refusal.kind(), c.expected);
            EXPECT_EQ(refusal.message(), c.message);
        }
    }
    // No case may reach the server, not even the consent case, which fails only after the key
    // check.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ModelSynthesisDispatcherTest, ChangedSettingsEndTheRunFailedWithTheConsentSentence)
{
    settings.setAllowOnlineLookups(true);
    const auto run = pendingRun();
    const QString approved = QString::fromStdString(disclosure("gpt-a", false).consentHash);
    try {
        (void)dispatch(disclosure("gpt-b", false), approved, "sk-1", false);
        FAIL() << "sent";
    } catch (const ModelSynthesisDispatchError& refusal) {
        // Records the refusal the way the model does when dispatch throws.
        ModelSynthesisDispatcher::recordFailure(*run, refusal, app.context());
    }

    const auto stored = storedRun(run->id());
    ASSERT_TRUE(stored);
    // A refusal is not a cancellation, so the run ends as failed.
    EXPECT_EQ(stored->status(), "failed");
    EXPECT_EQ(stored->errorMessage(),
              QString("Review and confirm this provider, model, and exact evidence selection before sending."));
    EXPECT_TRUE(stored->completedAt().has_value());
    EXPECT_FALSE(stored->result().has_value());
}

TEST_F(ModelSynthesisDispatcherTest, AFailureEndsTheRunByItsCauseAndKeepsNoResult)
{
    struct Case {
        const char* name;
        std::function<void(SynthesisRunEntity&)> record;
        const char* status;
        const char* message;
    };
    const Case cases[] = {
        {"cancelled",
         [&](SynthesisRunEntity& run) {
             ModelSynthesisDispatcher::recordFailure(run, CancellationError(), app.context());
         },
         "cancelled", "You cancelled this synthesis before the model answered."},
        {"refused",
         [&](SynthesisRunEntity& run) {
             ModelSynthesisDispatcher::recordFailure(
                 run, ModelSynthesisDispatchError(ModelSynthesisDispatchError::Kind::keyRequired), app.context());
         },
         "failed", "This hosted provider has no API key in Keychain."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = pendingRun();
        // A result left by an earlier ending must not outlive a failure.
        run->setResultData(QByteArray::fromStdString(resultJSON().dump()));
        c.record(*run);
        const auto stored = storedRun(run->id());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->status(), c.status);
        EXPECT_EQ(stored->errorMessage(), QString(c.message));
        EXPECT_TRUE(stored->completedAt().has_value());
        // The test checks resultData rather than result, so even bytes that do not decode would be
        // caught.
        EXPECT_FALSE(stored->resultData().has_value());
    }
}

TEST_F(ModelSynthesisDispatcherTest, TheSweepInterruptsOnlyPendingRunsOfEveryProject)
{
    // Nothing pending: no save is attempted, so a store that refuses writes does not fail it.
    app.refuseWrites(true);
    EXPECT_NO_THROW(ModelSynthesisDispatcher::markInterruptedRuns(app.context()));
    app.refuseWrites(false);

    const auto first = std::make_shared<ResearchProject>("First");
    const auto second = std::make_shared<ResearchProject>("Second");
    app.context().insert(first);
    app.context().insert(second);
    // Runs in two projects, plus one that already ended, show that the sweep ignores project and
    // changes only pending runs.
    const auto a = pendingRun(first);
    const auto b = pendingRun(second);
    const auto done = pendingRun(first);
    done->markFailed("Earlier failure.");
    // This save stores the failed status before the sweep reads the runs.
    app.context().save();

    ModelSynthesisDispatcher::markInterruptedRuns(app.context());

    for (const auto& run : {a, b}) {
        const auto stored = storedRun(run->id());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->status(), "interrupted");
        EXPECT_EQ(stored->errorMessage(), QString("The previous synthesis was interrupted before completion."));
        EXPECT_TRUE(stored->completedAt().has_value());
    }
    // An ended run keeps both its status and its own message.
    EXPECT_EQ(storedRun(done->id())->status(), "failed");
    EXPECT_EQ(storedRun(done->id())->errorMessage(), QString("Earlier failure."));
}

TEST_F(ModelSynthesisDispatcherTest, TheSweepRunsOnceInAProcessSoALaterRunInFlightStaysPending)
{
    const auto before = pendingRun();
    // This call sweeps only if it is the first in the process, because the flag is a function
    // static shared by all tests.
    ModelSynthesisDispatcher::markInterruptedRunsOncePerProcess(app.context());
    EXPECT_EQ(storedRun(before->id())->status(), "interrupted");

    const auto inFlight = pendingRun();
    // The second call does nothing, so the newer run stays pending without any InFlight guard.
    ModelSynthesisDispatcher::markInterruptedRunsOncePerProcess(app.context());
    EXPECT_EQ(storedRun(inFlight->id())->status(), "pending");
}

TEST_F(ModelSynthesisDispatcherTest, TheSweepNeverClosesARunStillInFlight)
{
    const auto left = pendingRun();
    const auto going = pendingRun();
    {
        // Only going has a guard, so left is swept while going stays pending.
        const ModelSynthesisDispatcher::InFlight inFlight(going->id());
        ModelSynthesisDispatcher::markInterruptedRuns(app.context());
        EXPECT_EQ(storedRun(left->id())->status(), "interrupted");
        EXPECT_EQ(storedRun(going->id())->status(), "pending");
    }
    // Leaving the scope drops the count to zero, which removes the entry.
    EXPECT_FALSE(ModelSynthesisDispatcher::InFlight::contains(going->id()));
    ModelSynthesisDispatcher::markInterruptedRuns(app.context());
    // Once it has no guard, the same run is swept.
    EXPECT_EQ(storedRun(going->id())->status(), "interrupted");
}

TEST(ModelSynthesisDispatchError, EachRefusalHasItsOwnSentence)
{
    using Kind = ModelSynthesisDispatchError::Kind;
    EXPECT_EQ(ModelSynthesisDispatchError(Kind::localConfigurationUnavailable).message(),
              "The local synthesis server is no longer configured in Settings.");
    EXPECT_NE(ModelSynthesisDispatchError(Kind::localConfigurationUnavailable).message(),
              ModelSynthesisDispatchError(Kind::keyRequired).message());
    // what() gives the class name and the kind's raw name joined by a dot.
    EXPECT_STREQ(ModelSynthesisDispatchError(Kind::localConfigurationUnavailable).what(),
                 "ModelSynthesisDispatchError.localConfigurationUnavailable");
    // An error that is neither a cancellation nor a refusal falls through to
    // studyFailureDescription.
    EXPECT_EQ(
        ModelSynthesisDispatcher::failureMessage(StudyWorkflowError(StudyWorkflowError::Kind::noEvidenceSelected)),
        "Select at least one page of evidence before synthesizing.");
}

TEST_F(ModelSynthesisDispatcherTest, AStoredResultThatCannotBeReadStrictlyIsAbsent)
{
    // Both documents are valid JSON and differ from the contract only by an extra key or by
    // version 2. Like missing or truncated bytes, both must read as no result.
    nlohmann::json extraKey = resultJSON();
    extraKey["note"] = "x";
    nlohmann::json otherVersion = resultJSON();
    otherVersion["contractVersion"] = 2;
    const std::pair<const char*, std::optional<QByteArray>> cases[] = {
        {"none", std::nullopt},
        {"damaged", QByteArray(R"({"contractVersion":1,"claims":[)")},
        {"an extra key", QByteArray::fromStdString(extraKey.dump())},
        {"another contract version", QByteArray::fromStdString(otherVersion.dump())},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const auto run = pendingRun();
        // The bytes are set in memory and never saved, so result() is checked on the entity
        // itself.
        run->setResultData(bytes);
        EXPECT_FALSE(run->result().has_value());
    }
}

TEST(ModelSynthesisDispatcher, ReadinessNeedsASupportedProviderAnAcceptedEndpointAndForHostedAKey)
{
    struct Case {
        bool supported;
        bool isLocal;
        const char* baseURL;
        bool hasStoredKey;
        bool ready;
    };
    // Hosted needs https and a stored key. Local accepts a loopback or private address without a
    // key, but not a public host or text that is not a URL. An unsupported provider is never
    // ready.
    const Case cases[] = {
        {true, false, "http://api.example.com/v1", true, false},
        {true, false, "https://api.example.com/v1", true, true},
        {true, false, "https://api.example.com/v1", false, false},
        {true, true, "http://127.0.0.1:8080/v1", false, true},
        {true, true, "http://192.168.1.5/v1", false, true},
        {true, true, "https://api.example.com/v1", true, false}, // marked local, host is not
        {true, true, "not a url", false, false},
        {false, true, "http://127.0.0.1:8080/v1", true, false},
    };
    for (const Case& c : cases) {
        // The trace names each case by URL and kind, because the table has no names.
        SCOPED_TRACE(std::string(c.baseURL) + (c.isLocal ? " local" : " hosted"));
        EXPECT_EQ(ModelSynthesisDispatcher::isReady(c.supported, c.isLocal, c.baseURL, c.hasStoredKey), c.ready);
    }
}

} // namespace
} // namespace quillbrae
