#include "Resolution/ResolutionPipeline.h"

#include "Foundation/APIKeyStore.h"
#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Resolution/CorvaneCoordinator.h"
#include "Resolution/DirectLLMCoordinator.h"
#include "Store/StoreContext.h"

#include "LoopbackHTTPServer.h"
#include "ModelStageFakes.h"
#include "StageOutcomePrinting.h"
#include "TaskWaiting.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <atomic>

namespace quillbrae {
namespace {

using Readiness = ResolutionPipeline::StageReadiness;
using Outcome = ResolutionPipeline::StageOutcome;
using Status = Outcome::Status;
using testing::CannedReply;
using testing::RecordedRequest;
using testing::waitForTask;

const QString kOffline = QStringLiteral("Online lookups are off in Settings");

// Answers every document of a gateway request with a confident citation.
CannedReply answerEveryDocument(const RecordedRequest& request)
{
    std::vector<nlohmann::json> results;
    const nlohmann::json body = nlohmann::json::parse(request.body);
    for (const auto& document : body["documents"])
        results.push_back(testing::gatewayResult(document["document_id"], "Found"));
    return testing::gatewayReply(results);
}

// Every test here runs in a keyring of its own, so that it may store the app's own keys.
class ModelStageTest : public testing::ModelStageFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(qgetenv("QUILLBRAE_PRIVATE_KEYRING"), "1") << "runs only in a throw-away keyring of its own";
    }

    CorvaneFreeTier freeTier()
    {
        return CorvaneFreeTier(
            100, defaults, [] { return QDateTime::currentDateTimeUtc(); }, QTimeZone::utc());
    }

    ResolutionPipeline::Stage modelStage(bool hasCorvaneKey = false)
    {
        return ResolutionPipeline::modelStage(
            context, settings, [hasCorvaneKey] { return hasCorvaneKey; }, freeTier());
    }

    Readiness readiness(const ResolutionPipeline::Stage& stage)
    {
        return ResolutionPipeline(context, {stage}).readiness().at(0);
    }

    std::vector<Outcome> run(const ResolutionPipeline::Stage& stage)
    {
        return waitForTask(ResolutionPipeline(context, {stage}).run(batch));
    }

    void addDocuments(int count)
    {
        for (int index = 0; index < count; ++index)
            add(QStringLiteral("doc%1").arg(documentNumber++));
        context.save();
    }

    QSettings defaults{QString::fromStdString((folder / "settings.ini").string()), QSettings::IniFormat};
    AppSettings settings{defaults};
    int documentNumber = 0;
};

TEST_F(ModelStageTest, TheProviderSettingChoosesTheModelStage)
{
    struct Case {
        QString provider;
        QString compatibleModel;
        QString baseURL;
        QString expectedID;
        QString expectedName;
    };
    const Case cases[] = {
        {"corvane", "", "", "corvane", "Quillbrae hosted"},
        {"Corvane", "", "", "resolver", "Model resolver"},
        {"", "", "", "resolver", "Model resolver"},
        {"openai", "", "", "resolver", "Model resolver"},
        {"anthropic", "", "", "direct-anthropic", "Anthropic (claude-sonnet-5)"},
        {"gemini", "", "", "direct-gemini", "Google Gemini (gemini-3.6-flash)"},
        {"openAICompatible", "", "http://localhost:11434/v1", "direct-openAICompatible",
         "OpenAI-compatible server (llama3.1 at localhost)"},
        {"openAICompatible", " qwen3:8b ", "http://[::1]:8080/v1", "direct-openAICompatible",
         "OpenAI-compatible server (qwen3:8b at [::1])"},
        {"openAICompatible", "qwen3:8b", "https://models.example.net/v1", "direct-openAICompatible",
         "OpenAI-compatible server (qwen3:8b)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider.toStdString() + " " + c.baseURL.toStdString());
        settings.setDirectProviderRawValue(c.provider);
        settings.setDirectModelCompatible(c.compatibleModel);
        settings.setDirectCompatibleBaseURL(c.baseURL);
        const ResolutionPipeline::Stage stage = modelStage();
        EXPECT_EQ(stage.id, c.expectedID);
        EXPECT_EQ(stage.name, c.expectedName);
    }
}

// Whether the model stage can run, and why not, for each provider, key and allowance.
TEST_F(ModelStageTest, EachModelStageSaysWhetherItCanRunAndWhyNot)
{
    struct Case {
        const char* name;
        QString provider;
        bool online = true;
        QString compatibleModel;
        QString baseURL;
        const APIKeyStore* storedKey = nullptr;
        bool hasCorvaneKey = false;
        int usedToday = 0;
        std::optional<QString> whyNot;
    };
    const QString allowanceSpent =
        QStringLiteral("You've used today's 100 free lookups — add a hosted-service key in Settings for more");
    const Case cases[] = {
        {"hosted, offline", "corvane", false, "", "", nullptr, true, 0, kOffline},
        {"hosted, allowance spent", "corvane", true, "", "", nullptr, false, 100, allowanceSpent},
        {"hosted, one left", "corvane", true, "", "", nullptr, false, 99, std::nullopt},
        {"hosted, key, allowance spent", "corvane", true, "", "", nullptr, true, 100, std::nullopt},
        {"Anthropic, offline", "anthropic", false, "", "", &APIKeyStore::anthropic(), false, 0, kOffline},
        {"Anthropic, no key", "anthropic", true, "", "", nullptr, false, 0, QString("No key stored for Anthropic")},
        {"Anthropic, key", "anthropic", true, "", "", &APIKeyStore::anthropic(), false, 0, std::nullopt},
        {"OpenAI, only Anthropic's key", "openAI", true, "", "", &APIKeyStore::anthropic(), false, 0,
         QString("No key stored for OpenAI")},
        {"compatible, no model, no address", "openAICompatible", true, " ", "", nullptr, false, 0,
         QString("Choose a model for the OpenAI-compatible server")},
        {"compatible, address without scheme", "openAICompatible", true, "llama3.1", "localhost:11434/v1", nullptr,
         false, 0, QString("Enter a valid base URL for the OpenAI-compatible server")},
        {"compatible, local", "openAICompatible", true, "llama3.1", "http://127.0.0.2:1234/v1", nullptr, false, 0,
         std::nullopt},
        {"compatible, local network, no key", "openAICompatible", true, "llama3.1", "http://192.168.1.5:11434/v1",
         nullptr, false, 0, QString("No key stored for OpenAI-compatible server")},
        {"compatible, local network, key", "openAICompatible", true, "llama3.1", "http://192.168.1.5:11434/v1",
         &APIKeyStore::openAICompatible(), false, 0, std::nullopt},
        {"compatible, offline", "openAICompatible", false, "llama3.1", "http://localhost/v1", nullptr, false, 0,
         kOffline},
        {"no provider", "", true, "", "", nullptr, true, 0,
         QString("Choose a local, direct, or hosted provider in Settings")},
        {"no provider, offline", "", false, "", "", nullptr, true, 0, kOffline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setDirectProviderRawValue(c.provider);
        settings.setAllowOnlineLookups(c.online);
        settings.setDirectModelCompatible(c.compatibleModel);
        settings.setDirectCompatibleBaseURL(c.baseURL);
        defaults.remove(CorvaneFreeTier::dayKey);
        freeTier().record(c.usedToday);
        if (c.storedKey)
            c.storedKey->save(QString("sk-stored"));

        const Readiness stage = readiness(modelStage(c.hasCorvaneKey));
        EXPECT_EQ(stage.whyNot, c.whyNot);
        EXPECT_EQ(stage.isEnabled, !c.whyNot);

        if (c.storedKey)
            c.storedKey->save(std::nullopt);
    }
}

// What the batch screen builds: the three stages, the hosted one judged by the gateway key in the
// Secret Service and the allowance in the app's settings store.
TEST_F(ModelStageTest, TheAppsPipelineLooksForTheGatewayKeyAndTodaysAllowance)
{
    settings.setAllowOnlineLookups(true);
    settings.setDirectProviderRawValue("corvane");
    CorvaneFreeTier::standard(defaults).record(100);

    const auto readinessOfApp = [this] {
        return ResolutionPipeline::standard(context, settings, defaults).readiness();
    };
    const std::vector<Readiness> spent = readinessOfApp();
    ASSERT_EQ(spent.size(), 3u);
    EXPECT_EQ(spent[0].id, "on-device");
    EXPECT_EQ(spent[1].id, "catalogs");
    EXPECT_EQ(spent[2].id, "corvane");
    EXPECT_FALSE(spent[2].isEnabled);
    EXPECT_FALSE(ResolutionPipeline::hasReadyModelStage(spent));

    APIKeyStore::corvane().save(QString("cv-key"));
    EXPECT_TRUE(CorvaneCoordinator::hasStoredKey());
    const std::vector<Readiness> keyed = readinessOfApp();
    EXPECT_TRUE(keyed[2].isEnabled);
    EXPECT_TRUE(ResolutionPipeline::hasReadyModelStage(keyed));
}

TEST_F(ModelStageTest, TheHostedStageResolvesThroughTheConfiguredGatewayAndWordsItsFailures)
{
    settings.setAllowOnlineLookups(true);
    settings.setDirectProviderRawValue("corvane");
    settings.setCorvaneEndpoint(QString::fromStdString(server.baseURL() + "/gateway/extract"));
    std::atomic<int> requests = 0;
    std::atomic<bool> rateLimited = false;
    server.serve("POST", "/gateway/extract", [&](const RecordedRequest& request) {
        ++requests;
        return rateLimited ? CannedReply{.status = 429, .body = "{}"} : answerEveryDocument(request);
    });

    addDocuments(3);
    EXPECT_EQ(run(modelStage()), (std::vector<Outcome>{{"corvane", "Quillbrae hosted", Status::completed(), 3}}));
    EXPECT_TRUE(freeTier().deviceID());
    EXPECT_EQ(freeTier().usedToday(), 3);
    EXPECT_FALSE(server.requests().back().headerNames().contains("X-API-Key"));

    // With the gateway key stored, the key goes instead of the installation's identifier.
    APIKeyStore::corvane().save(QString("cv-key"));
    addDocuments(1);
    EXPECT_EQ(run(modelStage(true)), (std::vector<Outcome>{{"corvane", "Quillbrae hosted", Status::completed(), 1}}));
    EXPECT_EQ(server.requests().back().header("X-API-Key"), "cv-key");
    EXPECT_FALSE(server.requests().back().headerNames().contains("X-Device-Id"));
    EXPECT_EQ(freeTier().usedToday(), 3);
    APIKeyStore::corvane().save(std::nullopt);

    const QString rateLimitMessage =
        QStringLiteral("Quillbrae hosted: The service is rate-limiting requests. Try again in a few minutes.");
    rateLimited = true;
    addDocuments(2);
    EXPECT_EQ(run(modelStage()),
              (std::vector<Outcome>{{"corvane", "Quillbrae hosted", Status::failed(rateLimitMessage), 0}}));

    // What a run saved before its request failed still counts.
    rateLimited = false;
    requests = 0;
    addDocuments(28);
    server.serve("POST", "/gateway/extract", [&](const RecordedRequest& request) {
        return ++requests == 1 ? answerEveryDocument(request) : CannedReply{.status = 429, .body = "{}"};
    });
    EXPECT_EQ(run(modelStage()),
              (std::vector<Outcome>{{"corvane", "Quillbrae hosted", Status::failed(rateLimitMessage), 25}}));
}

TEST_F(ModelStageTest, TheDirectStageResolvesThroughALocalServerWithoutAKey)
{
    settings.setAllowOnlineLookups(true);
    settings.setDirectProviderRawValue("openAICompatible");
    settings.setDirectModelCompatible("llama3.1");
    settings.setDirectCompatibleBaseURL(QString::fromStdString(server.baseURL() + "/v1"));
    server.serve("GET", "/api/tags", CannedReply{.body = R"({"models": []})"});
    server.serve("GET", "/api/ps", CannedReply{.body = R"({"models": [{"name": "llama3.1", "model": "llama3.1"}]})"});
    server.serve("POST", "/v1/chat/completions", testing::completionReply(testing::modelCitation("Found")));
    addDocuments(2);

    const std::vector<Outcome> outcomes = run(modelStage());
    EXPECT_EQ(outcomes,
              (std::vector<Outcome>{{"direct-openAICompatible", "OpenAI-compatible server (llama3.1 at 127.0.0.1)",
                                     Status::completed(), 2}}));
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.headerNames().contains("Authorization")) << request.path;
}

TEST_F(ModelStageTest, TheProvidersKeyIsReadFromItsOwnItem)
{
    APIKeyStore::anthropic().save(QString("sk-ant-1"));
    EXPECT_EQ(DirectLLMCoordinator::storedKey(LLMProviderID::anthropic), "sk-ant-1");
    EXPECT_EQ(DirectLLMCoordinator::storedKey(LLMProviderID::openAI), std::nullopt);
    APIKeyStore::corvane().save(QString("cv-1"));
    EXPECT_EQ(CorvaneCoordinator::storedKey(), "cv-1");
}

TEST(ResolutionPipeline, OnlyAnEnabledHostedOrDirectStageIsAReadyModelStage)
{
    struct Case {
        const char* name;
        std::vector<Readiness> stages;
        bool ready;
    };
    const Readiness onDevice{"on-device", "On this computer", true, std::nullopt};
    const Readiness catalogs{"catalogs", "Scholarly catalogs", true, std::nullopt};
    const Case cases[] = {
        {"hosted", {onDevice, catalogs, {"corvane", "Quillbrae hosted", true, std::nullopt}}, true},
        {"direct", {{"direct-gemini", "Google Gemini (g)", true, std::nullopt}}, true},
        {"hosted, disabled", {onDevice, catalogs, {"corvane", "Quillbrae hosted", false, "spent"}}, false},
        {"placeholder", {onDevice, catalogs, {"resolver", "Model resolver", false, "choose"}}, false},
        {"none", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolutionPipeline::hasReadyModelStage(c.stages), c.ready) << c.name;
}

TEST(ResolutionPipeline, TheDirectStageIsNamedAfterProviderModelAndLocalHost)
{
    using Target = ResolutionPipeline::DirectTarget;
    EXPECT_EQ(ResolutionPipeline::directStageName(Target{LLMProviderID::anthropic, " claude-sonnet-5\n", std::nullopt}),
              "Anthropic (claude-sonnet-5)");
    EXPECT_EQ(ResolutionPipeline::directStageName(
                  Target{LLMProviderID::openAICompatible, "llama3.1", QString("http://LOCALHOST:11434/v1")}),
              "OpenAI-compatible server (llama3.1 at LOCALHOST)");
    EXPECT_EQ(ResolutionPipeline::directStageName(
                  Target{LLMProviderID::openAICompatible, "llama3.1", QString("http://192.168.1.5/v1")}),
              "OpenAI-compatible server (llama3.1)");
}

} // namespace
} // namespace quillbrae
