/*
 * Drives a real ModelSynthesisPanel, and once its model alone, against a loopback HTTP server and
 * a temporary store. The fixture seeds a project with one accepted document whose text artifact
 * has pages 3 and 5, and selects both. It points the settings at the loopback server as a local
 * provider. The server's handler answers HTTP 500 while failuresLeft is above zero; otherwise it
 * replies citing the excerpts it was sent. Each test presses the panel's buttons or calls the
 * model, waits for synthesisFinished through waitForRun, then compares the requests the server
 * recorded with the runs read back through a fresh store context.
 */
#include "Study/ModelSynthesisPanel.h"

#include "Foundation/APIKeyStoreNotifier.h"
#include "Foundation/AppSettings.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "Study/ModelSynthesisDispatcher.h"
#include "Study/StudyArtifactService.h"
#include "Study/StudyWorkflowController.h"
#include "Study/SynthesisHistoryModel.h"

#include "Platform/JSONWriter.h"

#include "HeldReply.h"
#include "LoopbackHTTPServer.h"
#include "QStringPrinting.h"
#include "TemporaryAppStore.h"
#include "TemporaryDirectory.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>

namespace quillbrae {
namespace {

using testing::CannedReply;
using testing::HeldReply;
using testing::LoopbackHTTPServer;
using testing::RecordedRequest;

// The error expected when a confirmation or retry no longer matches the settings of the moment.
const QString kConsentMessage = "Review and confirm this provider, model, and exact evidence selection before sending.";

// An OpenAI-compatible server's reply whose result cites every excerpt of the request it answers:
// the claim the first, the finding all of them, and one identifier that was never sent.
CannedReply citingReply(const RecordedRequest& request)
{
    const nlohmann::json body = nlohmann::json::parse(request.body);
    // The second message's content is itself a JSON string, holding the evidence sent and its
    // scope hash.
    const nlohmann::json sent = nlohmann::json::parse(body["messages"][1]["content"].get<std::string>());
    std::vector<std::string> ids;
    for (const auto& item : sent["evidence"])
        ids.push_back(item["id"].get<std::string>());
    // An ordered_json keeps the keys in the order written here. The claim cites the first excerpt
    // and the finding cites every excerpt; the other sections are empty. The scope hash is echoed
    // from the request.
    const nlohmann::ordered_json result{
        {"contractVersion", 1},
        {"claims", {{{"text", "Dose mattered."}, {"evidenceIDs", {ids.front()}}}}},
        {"methods", nlohmann::json::array()},
        {"findings", {{{"text", "Both pages agree."}, {"evidenceIDs", ids}}}},
        {"gaps", nlohmann::json::array()},
        {"uncertainties", nlohmann::json::array()},
        {"provider", "fake"},
        {"model", "llama"},
        {"scopeHash", sent["scopeHash"]},
    };
    // The result travels as a string inside a chat-completions reply, as the first choice's
    // message content.
    return CannedReply{
        .body = encodeJSON(nlohmann::ordered_json{
            {"id", "chatcmpl-1"},
            {"choices", {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", result.dump()}}}}}}})};
}

template <class Widget>
Widget* child(const QObject& parent, const char* name)
{
    // findChild searches all descendants by object name, so widgets nested in rows are found too.
    return parent.findChild<Widget*>(QString::fromLatin1(name));
}

QString labelText(const QObject& parent, const char* name)
{
    const auto* label = child<QLabel>(parent, name);
    // A missing label yields "<missing name>", so the comparison fails with a readable value
    // instead of a null dereference.
    return label ? label->text() : QString("<missing %1>").arg(name);
}

class ModelSynthesisPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context().insert(project);
        auto document = testing::acceptedDocument(context(), "Dose Trial");
        addAcceptedDocuments({document}, *project, context());
        // The page texts are 14 and 15 characters long, 29 together, the counts the consent sheet
        // reports.
        const DocumentTextArtifact text{.sourceHash = "hash",
                                        .extractorHash = "x",
                                        .extractionVersion = "1",
                                        .pages = {{3, "Dose mattered."}, {5, "Timing did not."}}};
        artifact = StudyArtifactService::storeArtifact(text, document->id(), context());
        // Page 5 is selected before page 3, yet the prepared evidence lists page 3 first as -p3-0
        // and page 5 as -p5-1; the last number of each selection matches its page's text length.
        workflow.setPageSelected(true, {5, 0, 15}, artifact->id());
        workflow.setPageSelected(true, {3, 0, 14}, artifact->id());

        settings.setAllowOnlineLookups(true);
        // The compatible provider at the loopback server's address makes this a local provider,
        // which sends no key.
        settings.setDirectProviderRawValue("openAICompatible");
        settings.setDirectCompatibleBaseURL(QString::fromStdString(server.baseURL() + "/v1"));
        settings.setDirectModelCompatible("llama");
        server.serve("POST", "/v1/chat/completions",
                     LoopbackHTTPServer::Handler([this](const RecordedRequest& request) {
                         // fetch_sub returns the count before it drops: with failuresLeft at 1,
                         // the first request sees 1 and gets HTTP 500, and the next sees 0 and
                         // gets a citing reply.
                         if (failuresLeft.fetch_sub(1) > 0)
                             return CannedReply{.status = 500, .body = "{}"};
                         return citingReply(request);
                     }));
    }

    StoreContext& context() { return app.context(); }

    ModelSynthesisModel::Services services()
    {
        ModelSynthesisModel::Services result;
        // The key check reads keyStored each time, so a test can add or remove the key while a
        // panel is open.
        result.hasStoredKey = [this](const QString&) { return keyStored.load(); };
        result.readKey = [](const QString&) { return QStringLiteral("sk-test"); };
        result.openAIBaseURL = "https://127.0.0.1:1/v1"; // nothing leaves this computer
        // The sweep does nothing, so runs left pending stay as stored unless a test passes a real
        // sweep.
        result.sweep = [](StoreContext&) {};
        return result;
    }

    // A shown panel whose first key test has answered.
    std::unique_ptr<ModelSynthesisPanel> openPanel(std::optional<ModelSynthesisModel::Services> custom = std::nullopt)
    {
        auto panel =
            std::make_unique<ModelSynthesisPanel>(project, settings, workflow, context(), custom.value_or(services()));
        // The spy exists before show() because showing the panel starts the key test.
        QSignalSpy checked(&panel->model(), &ModelSynthesisModel::providerKeyChecked);
        panel->resize(640, 480);
        panel->show();
        // The answer may come at once, while the panel is being shown.
        EXPECT_TRUE(!checked.isEmpty() || checked.wait(5000));
        return panel;
    }

    // Presses "Review and Run"; the consent sheet is then open.
    static QDialog& review(ModelSynthesisPanel& panel)
    {
        EXPECT_TRUE(panel.reviewButton().isEnabled());
        panel.reviewButton().click();
        // The model's error is printed when no preparation was made, to say why the review failed.
        EXPECT_TRUE(panel.model().pendingConfirmation().has_value())
            << panel.model().errorMessage().value_or("").toStdString();
        EXPECT_NE(panel.consentSheet(), nullptr);
        return *panel.consentSheet();
    }

    static void waitForRun(ModelSynthesisPanel& panel, const std::function<void()>& start)
    {
        // The spy is made before start because a run refused before sending finishes inside start
        // itself; the count is then already 1 and no wait is needed.
        QSignalSpy finished(&panel.model(), &ModelSynthesisModel::synthesisFinished);
        start();
        EXPECT_TRUE(panel.model().isRunning() || finished.count() == 1);
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(20000));
        }
        EXPECT_FALSE(panel.model().isRunning());
    }

    // The runs as another window would read them from the store.
    std::vector<std::shared_ptr<SynthesisRunEntity>> storedRuns()
    {
        // A fresh context reads what was saved rather than the objects the panel's context holds;
        // it is kept in the fixture so it stays open after the call.
        reader = app.freshContext();
        auto runs = reader->fetchAll<SynthesisRunEntity>();
        // Sorted oldest first, unlike the history list, which shows the newest first.
        std::ranges::stable_sort(runs, [](const auto& l, const auto& r) { return l->createdAt() < r->createdAt(); });
        return runs;
    }

    QString evidenceID(int page, int index) const
    {
        // The artifact's uppercase identifier without braces plus "-p<page>-<position>"; the first
        // excerpt, for example, ends in "-p3-0".
        return artifact->id().toString(QUuid::WithoutBraces).toUpper() + QString("-p%1-%2").arg(page).arg(index);
    }

    LoopbackHTTPServer server;
    testing::TemporaryAppStore app;
    std::unique_ptr<StoreContext> reader;
    testing::TemporaryDirectory settingsFolder;
    // Members are built in declaration order: the folder before the settings file in it, and that
    // file before the AppSettings that reads it.
    QSettings defaults{QString::fromStdString((settingsFolder / "settings.ini").string()), QSettings::IniFormat};
    AppSettings settings{defaults};
    std::shared_ptr<ResearchProject> project = std::make_shared<ResearchProject>("Trial");
    StudyWorkflowController workflow;
    std::shared_ptr<DocumentTextArtifactEntity> artifact;
    // Atomics, since the server's handler and the key check may read them while the test body
    // writes them.
    std::atomic<bool> keyStored = false;
    std::atomic<int> failuresLeft = 0;
};

TEST_F(ModelSynthesisPanelTest, ALocalRunSucceedsWithItsEvidenceLinksStoredAndTheSheetShowedExactlyTheBytesSent)
{
    const auto panel = openPanel();
    EXPECT_EQ(panel->providerLabel().text(), "Local · llama");
    EXPECT_FALSE(panel->unavailableLabel().isVisible());
    EXPECT_FALSE(panel->model().errorMessage());
    // With no runs yet, the history, toggle included, stays hidden.
    EXPECT_FALSE(panel->historyToggle().isVisible()) << "no runs, no history";

    QDialog& sheet = review(*panel);
    const QString body = child<QPlainTextEdit>(sheet, "envelope")->toPlainText();
    const std::string consentHash = panel->model().pendingConfirmation()->disclosure.consentHash;
    EXPECT_EQ(labelText(sheet, "consentTitle"), "Review Local Synthesis");
    EXPECT_EQ(child<QPushButton>(sheet, "confirm")->text(), "Run Locally");
    EXPECT_EQ(child<QLabel>(sheet, "onlineNote"), nullptr);
    EXPECT_EQ(labelText(sheet, "destination"), "Destination: 127.0.0.1 · Model: llama");
    EXPECT_EQ(labelText(sheet, "purpose"), "Purpose: Evidence-cited research synthesis");
    // Two excerpts of 14 and 15 characters give the 29 in the summary.
    EXPECT_EQ(labelText(sheet, "evidenceSummary"), "Only these 2 reviewed excerpts (29 characters) will be sent:");
    // The byte count is the UTF-8 size of the envelope text the sheet shows.
    EXPECT_EQ(labelText(sheet, "envelopeTitle"),
              QString("Outbound JSON envelope (%1 bytes):").arg(body.toUtf8().size()));
    EXPECT_EQ(child<QPlainTextEdit>(sheet, "envelope")->accessibleName(), "Complete outbound JSON envelope");
    // Each excerpt gets its own widget, named "evidence-" plus its identifier.
    EXPECT_NE(child<QWidget>(sheet, ("evidence-" + evidenceID(3, 0)).toLatin1().constData()), nullptr);
    // The excerpts are named by their document's title; their identifiers are in the envelope.
    EXPECT_EQ(labelText(sheet, "evidenceLine"), "Dose Trial · page 3 · 14 characters");

    waitForRun(*panel, [&] { child<QPushButton>(sheet, "confirm")->click(); });

    // What the fake server received is byte for byte what the sheet showed, and its count.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(QByteArray::fromStdString(requests[0].body), body.toUtf8());
    EXPECT_EQ(requests[0].path, "/v1/chat/completions");
    EXPECT_EQ(requests[0].header("Authorization"), "") << "no key for a local server";
    EXPECT_FALSE(panel->model().errorMessage());
    EXPECT_FALSE(panel->model().pendingConfirmation());

    const auto runs = storedRuns();
    ASSERT_EQ(runs.size(), 1u);
    const auto& run = *runs[0];
    EXPECT_EQ(run.status(), "succeeded");
    EXPECT_TRUE(run.completedAt());
    EXPECT_FALSE(run.errorMessage());
    EXPECT_FALSE(run.retryOfID());
    EXPECT_EQ(run.question(), ModelSynthesisModel::defaultQuestion());
    EXPECT_EQ(run.provider(), "OpenAI-compatible");
    EXPECT_EQ(run.model(), "llama");
    // The run records the hash of the envelope the user consented to.
    EXPECT_EQ(run.requestHash(), QString::fromStdString(consentHash));
    EXPECT_EQ(run.destination(), QString::fromStdString(server.baseURL() + "/v1/chat/completions"));
    ASSERT_TRUE(run.project());
    EXPECT_EQ(run.project()->id(), project->id());
    // The excerpts sent are stored, and the result's statements link to them.
    const auto cited = ModelSynthesisModel::citedEvidence(
        {evidenceID(5, 1).toStdString(), "unknown", evidenceID(3, 0).toStdString()}, run);
    // Three identifiers go in and "unknown" is dropped; the two left come out page 3 first, though
    // page 5 was passed first.
    ASSERT_EQ(cited.size(), 2u);
    EXPECT_EQ(cited[0].id, evidenceID(3, 0).toStdString());
    EXPECT_EQ(cited[0].text, "Dose mattered.");
    EXPECT_EQ(cited[0].documentTitle, "Dose Trial");
    EXPECT_EQ(cited[1].pageNumber, 5);
    ASSERT_TRUE(run.result());
    const auto sections = ModelSynthesisModel::resultSections(*run.result());
    // Two sections, because citingReply leaves methods, gaps and uncertainties empty.
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].first, "Claim");
    EXPECT_EQ(sections[1].first, "Finding");

    // The history lists it, with one link per cited excerpt that opens the excerpt.
    EXPECT_TRUE(panel->historyToggle().isVisible());
    EXPECT_EQ(panel->historyToggle().text(), "Synthesis history (1)");
    panel->historyToggle().click();
    const auto links = panel->historyContent().findChildren<QPushButton*>("evidenceLink");
    // Three links: one for the claim's single citation and two for the finding's, so links[2] is
    // the finding's page 5.
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links[0]->text(), "Dose Trial, page 3");
    EXPECT_EQ(links[2]->text(), "Dose Trial, page 5");
    // A succeeded run offers no retry.
    EXPECT_TRUE(panel->historyContent().findChildren<QPushButton*>("reviewRetry").isEmpty());
    links[2]->click();
    ASSERT_NE(panel->excerptSheet(), nullptr);
    EXPECT_EQ(child<QPlainTextEdit>(*panel->excerptSheet(), "excerptText")->toPlainText(), "Timing did not.");
    EXPECT_EQ(labelText(*panel->excerptSheet(), "excerptDetails"),
              "Page 5 · the excerpt as it was sent, 15 characters");
    // "Done" clears the model's chosen source, and with it the panel's excerpt sheet.
    child<QPushButton>(*panel->excerptSheet(), "done")->click();
    EXPECT_FALSE(panel->model().selectedSource());
    EXPECT_EQ(panel->excerptSheet(), nullptr);
}

TEST_F(ModelSynthesisPanelTest, EachFailureOfTheServerEndsTheRunWithItsOwnSentence)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* message;
    };
    // Kept outside the cases so the last case can start a server and stop it again.
    std::optional<LoopbackHTTPServer> closed;
    const Case cases[] = {
        {"the server fails",
         [&] { server.serve("POST", "/v1/chat/completions", CannedReply{.status = 500, .body = "{}"}); },
         "The model server failed while answering (HTTP 500). Try again later."},
        {"the reply cites evidence never sent",
         [&] {
             server.serve("POST", "/v1/chat/completions", LoopbackHTTPServer::Handler([](const RecordedRequest& sent) {
                              CannedReply reply = citingReply(sent);
                              const std::string id =
                                  nlohmann::json::parse(nlohmann::json::parse(sent.body)["messages"][1]["content"]
                                                            .get<std::string>())["evidence"][0]["id"];
                              // find returns the first occurrence, the claim's citation, which
                              // becomes an identifier never sent.
                              reply.body.replace(reply.body.find(id), id.size(), "not-sent");
                              return reply;
                          }));
         },
         "The model cited evidence that was never sent (\u201Cnot-sent\u201D), so its answer was not kept."},
        {"the reply is no synthesis",
         [&] { server.serve("POST", "/v1/chat/completions", CannedReply{.body = R"({"choices": []})"}); },
         "The model's answer wasn't a synthesis in the expected form, so it was not kept."},
        // Last: the address stays changed.
        {"nothing listens at the address",
         [&] {
             // Starting a server and then destroying it yields an address nothing listens at.
             closed.emplace();
             const std::string address = closed->baseURL() + "/v1";
             closed.reset();
             settings.setDirectCompatibleBaseURL(QString::fromStdString(address));
         },
         "Couldn't reach the model server. Check that it's running and its address in Settings."},
    };
    // The cases run in order against one store, so runs accumulate and each case checks the
    // newest, which is last after sorting.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Each case opens a new panel, so it reads the settings and server as just arranged.
        const auto panel = openPanel();
        waitForRun(*panel, [&] { child<QPushButton>(review(*panel), "confirm")->click(); });
        EXPECT_EQ(panel->model().errorMessage(), QString(c.message));
        const auto runs = storedRuns();
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back()->status(), "failed");
        EXPECT_EQ(runs.back()->errorMessage(), QString(c.message));
        panel->historyToggle().click();
        EXPECT_EQ(panel->historyModel().index(0).data(SynthesisHistoryModel::errorRole), QString(c.message))
            << "the newest run, listed first";
    }
}

TEST_F(ModelSynthesisPanelTest, SettingsChangedAfterConfirmingEndTheRunFailedWithTheConsentMessage)
{
    const auto panel = openPanel();
    review(*panel);
    // The preparation is copied so it can still be confirmed after the model drops it.
    const ModelSynthesisModel::PreparedSynthesis confirmed = *panel->model().pendingConfirmation();

    settings.setDirectModelCompatible("llama-2");
    // The change itself closes the sheet and says why.
    EXPECT_FALSE(panel->model().pendingConfirmation());
    EXPECT_EQ(panel->consentSheet(), nullptr);
    EXPECT_EQ(panel->model().errorMessage(), ModelSynthesisModel::availabilityChangedMessage());

    // A confirmation that still arrives is checked against the settings of the moment.
    waitForRun(*panel, [&] { panel->model().startSynthesis(confirmed); });
    // Nothing reaches the server, yet a failed run is still recorded with the consent message.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(panel->model().errorMessage(), kConsentMessage);
    EXPECT_TRUE(panel->errorLabel().isVisible());
    EXPECT_EQ(panel->errorLabel().text(), kConsentMessage);
    const auto runs = storedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->status(), "failed");
    EXPECT_EQ(runs[0]->errorMessage(), kConsentMessage);
    EXPECT_FALSE(runs[0]->resultData()) << "a failed run keeps no result";
}

TEST_F(ModelSynthesisPanelTest, AVanishedLocalConfigurationHasItsOwnMessage)
{
    const auto panel = openPanel();
    review(*panel);
    const ModelSynthesisModel::PreparedSynthesis confirmed = *panel->model().pendingConfirmation();
    settings.setDirectCompatibleBaseURL("");
    EXPECT_TRUE(panel->unavailableLabel().isVisible());

    // The old preparation, confirmed after the local server left Settings, gets its own message,
    // and nothing is sent.
    waitForRun(*panel, [&] { panel->model().startSynthesis(confirmed); });
    const QString message = "The local synthesis server is no longer configured in Settings.";
    EXPECT_EQ(panel->model().errorMessage(), message);
    const auto runs = storedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->status(), "failed");
    EXPECT_EQ(runs[0]->errorMessage(), message);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ModelSynthesisPanelTest, ARetrySendsTheStoredExcerptsAgainAsANewRunNamingTheOldOne)
{
    // One failure: the first request gets HTTP 500, so the first run fails and the retry succeeds.
    failuresLeft = 1;
    const auto panel = openPanel();
    waitForRun(*panel, [&] { child<QPushButton>(review(*panel), "confirm")->click(); });
    ASSERT_TRUE(panel->model().errorMessage());
    auto runs = storedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->status(), "failed");
    const QUuid failedID = runs[0]->id();

    panel->historyToggle().click();
    auto retries = panel->historyContent().findChildren<QPushButton*>("reviewRetry");
    ASSERT_EQ(retries.size(), 1);
    // The description is printed when the button is disabled, to say why.
    EXPECT_TRUE(retries[0]->isEnabled()) << retries[0]->accessibleDescription().toStdString();
    EXPECT_EQ(retries[0]->accessibleDescription(), "Reviews the original bounded evidence again before retrying");

    // The page selection changes after the failure: the retry is no longer offered as it was.
    workflow.setPageSelected(false, {5, 0, 15}, artifact->id());
    // processEvents lets updates queued by the selection change reach the panel before the buttons
    // are looked up again.
    QCoreApplication::processEvents();
    retries = panel->historyContent().findChildren<QPushButton*>("reviewRetry");
    ASSERT_EQ(retries.size(), 1);
    EXPECT_FALSE(retries[0]->isEnabled());
    EXPECT_EQ(panel->historyContent().findChild<QLabel*>("needsReview")->text(),
              "Needs review: The question or selected evidence changed.");
    // Selecting page 5 again restores the original evidence and enables the retry again.
    workflow.setPageSelected(true, {5, 0, 15}, artifact->id());
    QCoreApplication::processEvents();
    retries = panel->historyContent().findChildren<QPushButton*>("reviewRetry");
    ASSERT_EQ(retries.size(), 1);
    ASSERT_TRUE(retries[0]->isEnabled());

    // The retry opens a consent sheet whose preparation names the failed run.
    retries[0]->click();
    ASSERT_TRUE(panel->model().pendingConfirmation());
    EXPECT_EQ(panel->model().pendingConfirmation()->retryOfID, failedID);
    QDialog& sheet = *panel->consentSheet();
    EXPECT_EQ(labelText(sheet, "purpose"), "Purpose: Evidence-cited research synthesis");
    EXPECT_EQ(labelText(sheet, "consentQuestion"), "Question: " + ModelSynthesisModel::defaultQuestion());
    const QString body = child<QPlainTextEdit>(sheet, "envelope")->toPlainText();
    waitForRun(*panel, [&] { child<QPushButton>(sheet, "confirm")->click(); });

    EXPECT_FALSE(panel->model().errorMessage()) << "confirming cleared the earlier failure";
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].body, requests[0].body) << "the same excerpts, question and scope";
    EXPECT_EQ(QByteArray::fromStdString(requests[1].body), body.toUtf8());
    runs = storedRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->id(), failedID);
    EXPECT_EQ(runs[0]->status(), "failed") << "the retried run never changes";
    EXPECT_EQ(runs[1]->status(), "succeeded");
    // The new run points back to the failed one, which keeps its own status.
    EXPECT_EQ(runs[1]->retryOfID(), failedID);
    EXPECT_EQ(panel->historyToggle().text(), "Synthesis history (2)");
}

TEST_F(ModelSynthesisPanelTest, ARunWhoseRecordCannotBeSavedSendsNothing)
{
    const auto panel = openPanel();
    QDialog& sheet = review(*panel);
    // Writes are refused only around the confirm, so the store works again for storedRuns below.
    app.refuseWrites(true);
    waitForRun(*panel, [&] { child<QPushButton>(sheet, "confirm")->click(); });
    app.refuseWrites(false);
    ASSERT_TRUE(panel->model().errorMessage());
    EXPECT_TRUE(panel->model().errorMessage()->startsWith("Quillbrae couldn't save its data store"));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(storedRuns().empty());
    // After the refused save, the panel is ready for another review.
    EXPECT_TRUE(panel->reviewButton().isEnabled());
}

TEST_F(ModelSynthesisPanelTest, ARetryOfAnotherModelAsksForAFreshReview)
{
    failuresLeft = 1;
    const auto panel = openPanel();
    waitForRun(*panel, [&] { child<QPushButton>(review(*panel), "confirm")->click(); });
    // Changing the model after the failure makes the retry differ from the current settings.
    settings.setDirectModelCompatible("llama-2");
    const auto runs = storedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(panel->model().retryReviewReason(*runs[0]), "The question or selected evidence changed.");
    // Called straight on the model, past the disabled button, to see that the model refuses on its
    // own.
    panel->model().prepareRetry(*runs[0]);
    EXPECT_FALSE(panel->model().pendingConfirmation());
    EXPECT_EQ(panel->model().errorMessage(), kConsentMessage);
}

TEST_F(ModelSynthesisPanelTest, CancellingEndsTheRunCancelled)
{
    // HeldReply keeps the server's answer back, so the run stays in flight until cancelled.
    HeldReply held;
    server.serve("POST", "/v1/chat/completions", held.handler());
    const auto panel = openPanel();
    QDialog& sheet = review(*panel);
    QSignalSpy finished(&panel->model(), &ModelSynthesisModel::synthesisFinished);
    child<QPushButton>(sheet, "confirm")->click();
    ASSERT_TRUE(panel->model().isRunning());
    EXPECT_TRUE(panel->cancelButton().isVisible());
    EXPECT_TRUE(panel->progressIndicator().isVisible());
    EXPECT_FALSE(panel->reviewButton().isEnabled());
    // Waiting for the request to arrive makes the cancel land while the server holds it, not
    // before sending.
    held.waitForArrival();
    panel->cancelButton().click();
    ASSERT_TRUE(finished.wait(20000));
    const auto runs = storedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->status(), "cancelled");
    const QString cancelled = "You cancelled this synthesis before the model answered.";
    EXPECT_EQ(runs[0]->errorMessage(), cancelled);
    EXPECT_EQ(panel->model().errorMessage(), cancelled);
    EXPECT_FALSE(panel->cancelButton().isVisible());
}

TEST_F(ModelSynthesisPanelTest, OpeningWithAStoredKeyShowsNoAvailabilityChange)
{
    // The key is present from the start, so the first key test matches and no change is reported.
    keyStored = true;
    settings.setDirectProviderRawValue("openAI");
    settings.setDirectModelOpenAI("gpt-test");
    const auto panel = openPanel();
    EXPECT_EQ(panel->providerLabel().text(), "Hosted · OpenAI · gpt-test");
    EXPECT_FALSE(panel->model().errorMessage());
    // The fingerprint joins provider, model, base address and whether a key is stored.
    EXPECT_EQ(panel->model().availabilityFingerprint(), "OpenAI|gpt-test|https://127.0.0.1:1/v1|true");

    // The key removed while the panel is open: that is a change.
    keyStored = false;
    QSignalSpy checked(&panel->model(), &ModelSynthesisModel::providerKeyChecked);
    // The notifier's signal makes the model check the key again, and the spy waits for that
    // answer.
    emit APIKeyStoreNotifier::shared().apiKeyStoreDidChange("app.quillbrae.macos.provider.openai");
    ASSERT_TRUE(!checked.isEmpty() || checked.wait(5000));
    EXPECT_EQ(panel->model().errorMessage(), ModelSynthesisModel::availabilityChangedMessage());
    EXPECT_EQ(panel->model().availabilityFingerprint(), "unavailable");
    EXPECT_TRUE(panel->unavailableLabel().isVisible());
    // The review button hides with its action row once no provider is available.
    EXPECT_FALSE(panel->reviewButton().isVisible());
}

TEST_F(ModelSynthesisPanelTest, AHostedRunIsRefusedWhileOnlineLookupsAreOff)
{
    keyStored = true;
    settings.setDirectProviderRawValue("openAI");
    settings.setDirectModelOpenAI("gpt-test");
    // Online lookups are off, yet the sheet still opens; the refusal comes at confirm and is
    // recorded as a failed run.
    settings.setAllowOnlineLookups(false);
    const auto panel = openPanel();
    QDialog& sheet = review(*panel);
    EXPECT_EQ(labelText(sheet, "consentTitle"), "Confirm Hosted Synthesis");
    EXPECT_EQ(child<QPushButton>(sheet, "confirm")->text(), "Send Reviewed Evidence");
    EXPECT_EQ(labelText(sheet, "onlineNote"),
              "Online lookups must remain enabled. This approval applies only to "
              "this provider, model, and evidence selection.");
    waitForRun(*panel, [&] { child<QPushButton>(sheet, "confirm")->click(); });
    EXPECT_EQ(panel->model().errorMessage(), "Online lookups are disabled in Settings.");
    const auto runs = storedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->status(), "failed");
    EXPECT_EQ(runs[0]->provider(), "OpenAI");
}

TEST_F(ModelSynthesisPanelTest, UnsupportedProvidersOfferNothing)
{
    // Each raw value names no supported provider, so every panel has no configuration.
    for (const char* provider : {"anthropic", "gemini", "", "other"}) {
        SCOPED_TRACE(provider);
        settings.setDirectProviderRawValue(provider);
        const auto panel = openPanel();
        EXPECT_FALSE(panel->model().providerConfiguration());
        EXPECT_TRUE(panel->unavailableLabel().isVisible());
        EXPECT_FALSE(panel->reviewButton().isVisible());
        EXPECT_EQ(panel->model().availabilityFingerprint(), "unavailable");
    }
    // A remote host over plain http is never offered, key or not.
    settings.setDirectProviderRawValue("openAICompatible");
    settings.setDirectCompatibleBaseURL("http://api.example.com/v1");
    keyStored = true;
    EXPECT_FALSE(openPanel()->model().providerConfiguration());
}

TEST_F(ModelSynthesisPanelTest, TheQuestionAndTheSelectionGateTheReviewAndCloseTheSheet)
{
    const auto panel = openPanel();
    // A question of only whitespace disables the review.
    panel->model().setQuestion(" \n ");
    EXPECT_FALSE(panel->reviewButton().isEnabled());
    panel->questionField().setPlainText("  Does dose matter?  ");
    // The model keeps the question as typed; the prepared request below holds it trimmed.
    EXPECT_EQ(panel->model().question(), "  Does dose matter?  ");
    EXPECT_TRUE(panel->reviewButton().isEnabled());

    review(*panel);
    EXPECT_EQ(panel->model().pendingConfirmation()->request.question(), "Does dose matter?");
    // A changed question drops the pending preparation and closes the sheet without setting an
    // error.
    panel->model().setQuestion("Does timing matter?");
    EXPECT_FALSE(panel->model().pendingConfirmation());
    EXPECT_EQ(panel->consentSheet(), nullptr);
    EXPECT_FALSE(panel->model().errorMessage());

    review(*panel);
    workflow.setPageSelected(false, {3, 0, 14}, artifact->id());
    EXPECT_FALSE(panel->model().pendingConfirmation()) << "a selection change closes the sheet";

    // With both pages deselected no evidence is left, and the review button is disabled.
    workflow.setPageSelected(false, {5, 0, 15}, artifact->id());
    EXPECT_FALSE(panel->reviewButton().isEnabled());
    // A selection whose text version is gone.
    workflow.setPageSelected(true, {1, 0, 3}, QUuid::createUuid());
    // The button is enabled by the selection alone, but preparing finds no text for it and reports
    // that no page is selected.
    panel->reviewButton().click();
    EXPECT_EQ(panel->model().errorMessage(), "Select at least one page of evidence before synthesizing.");
}

TEST_F(ModelSynthesisPanelTest, ThePreparedEvidenceIsNamedByArtifactPageAndPosition)
{
    const auto panel = openPanel();
    const auto prepared = panel->model().prepare(*panel->model().providerConfiguration());
    const auto& evidence = prepared.request.evidence();
    ASSERT_EQ(evidence.size(), 2u);
    EXPECT_EQ(evidence[0].id, evidenceID(3, 0).toStdString());
    // Page 5 gets position 1 from its place after page 3 in the prepared list, not from its
    // selection.
    EXPECT_EQ(evidence[1].id, evidenceID(5, 1).toStdString());
    EXPECT_EQ(evidence[0].documentID, artifact->documentID().toString(QUuid::WithoutBraces).toUpper().toStdString());
    // The scope hash is the SHA-256, in lowercase hex, of each excerpt's "identifier|text" joined
    // by newlines.
    EXPECT_EQ(prepared.request.scopeHash(),
              QCryptographicHash::hash(
                  (evidenceID(3, 0) + "|Dose mattered.\n" + evidenceID(5, 1) + "|Timing did not.").toUtf8(),
                  QCryptographicHash::Sha256)
                  .toHex()
                  .toStdString());
    EXPECT_EQ(ModelSynthesisModel::scopeHash({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(prepared.request.purpose(), "Evidence-cited research synthesis");
}

TEST_F(ModelSynthesisPanelTest, ShowingThePanelSweepsRunsLeftPending)
{
    // A run stored straight into the store and never finished; the real sweep passed below marks
    // it interrupted when the panel opens.
    auto left = std::make_shared<SynthesisRunEntity>(project, "Earlier?", "OpenAI-compatible", "llama", "scope", "[]",
                                                     std::nullopt, QString(64, 'a'), std::nullopt);
    context().insert(left);
    context().save();
    auto custom = services();
    custom.sweep = ModelSynthesisDispatcher::markInterruptedRuns;
    const auto panel = openPanel(custom);
    const auto runs = storedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->status(), "interrupted");
    EXPECT_EQ(panel->historyToggle().text(), "Synthesis history (1)");
    panel->historyToggle().click();
    const QModelIndex row = panel->historyModel().index(0);
    // The list shows statuses capitalised, and the run's error appears both in the row and in the
    // detail.
    EXPECT_EQ(row.data(SynthesisHistoryModel::statusRole), "Interrupted");
    EXPECT_EQ(row.data(SynthesisHistoryModel::errorRole), "The previous synthesis was interrupted before completion.");
    EXPECT_EQ(panel->runDetail().findChild<QLabel*>("runError")->text(),
              "The previous synthesis was interrupted before completion.");
}

// With the store's notifier, a history longer than one turn of the event loop reads is read in
// turns while the panel says so; afterwards a change to one run changes its row in place.
TEST_F(ModelSynthesisPanelTest, ALongHistoryIsReadInTurnsAndARunsChangeKeepsTheRows)
{
    // Ten rows more than one slice, so the history takes at least two turns to read.
    const int count = int(LiveStoreQueryBase::kRowsPerSlice) + 10;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    std::shared_ptr<SynthesisRunEntity> oldest;
    for (int index = 0; index < count; ++index) {
        auto run =
            std::make_shared<SynthesisRunEntity>(project, QStringLiteral("Question %1").arg(index), "OpenAI-compatible",
                                                 "llama", "scope", "[]", std::nullopt, QString(64, 'a'), std::nullopt);
        // Created one second apart, so the order is fixed: question 0 is the oldest and ends up in
        // the last row.
        run->setCreatedAt(start.addSecs(index));
        context().insert(run);
        if (!oldest)
            oldest = run;
    }
    context().save();
    auto custom = services();
    // Passing the store's change notifier makes the history live: it is read in slices and updated
    // on save.
    custom.changes = &app.store().changeNotifier();
    const auto panel = std::make_unique<ModelSynthesisPanel>(project, settings, workflow, context(), custom);
    panel->resize(640, 480);
    panel->show();

    QToolButton& toggle = panel->historyToggle();
    // Straight after show() nothing has been read: the toggle says it is loading, shows, and is
    // disabled.
    EXPECT_TRUE(panel->model().isLoadingHistory()) << "nothing is read yet";
    EXPECT_EQ(toggle.text(), "Loading synthesis history…");
    EXPECT_TRUE(toggle.isVisible());
    EXPECT_FALSE(toggle.isEnabled());
    EXPECT_EQ(panel->historyModel().rowCount(), 0);
    QSignalSpy historyChanges(&panel->model(), &ModelSynthesisModel::historyChanged);
    // Each slice read emits historyChanged; the loop waits for them until loading ends.
    while (panel->model().isLoadingHistory())
        ASSERT_TRUE(historyChanges.wait(5000));
    ASSERT_EQ(panel->historyModel().rowCount(), count);
    EXPECT_EQ(toggle.text(), QStringLiteral("Synthesis history (%1)").arg(count));
    EXPECT_TRUE(toggle.isEnabled());
    EXPECT_EQ(panel->historyModel().index(0).data(), QStringLiteral("Question %1").arg(count - 1));
    const int oldestRow = count - 1;
    EXPECT_EQ(panel->historyModel().index(oldestRow).data(), "Question 0");
    toggle.click();

    QSignalSpy reset(&panel->historyModel(), &QAbstractItemModel::modelReset);
    QSignalSpy rowsChanged(&panel->historyModel(), &QAbstractItemModel::dataChanged);
    // Changing the oldest run and saving updates its row through dataChanged; no reset is
    // expected.
    oldest->setStatus("failed");
    oldest->setErrorMessage(QStringLiteral("Timed out"));
    context().save();
    ASSERT_TRUE(rowsChanged.wait(5000));
    EXPECT_EQ(panel->historyModel().index(oldestRow).data(SynthesisHistoryModel::statusRole), "Failed");
    EXPECT_EQ(panel->historyModel().index(oldestRow).data(SynthesisHistoryModel::errorRole), "Timed out");
    EXPECT_TRUE(reset.isEmpty()) << "the rows stay";
    EXPECT_EQ(panel->historyModel().rowCount(), count);
}

// The model alone, with no widget showing it: its signals carry the review and the run.
TEST_F(ModelSynthesisPanelTest, TheModelAloneHoldsTheReviewRunsAndRecordsTheSynthesis)
{
    // No panel exists, so the model's own signals are all that show the review and the run.
    ModelSynthesisModel model(project, settings, workflow, context(), services());
    QSignalSpy reviews(&model, &ModelSynthesisModel::pendingConfirmationChanged);
    QSignalSpy stored(&model, &ModelSynthesisModel::runStored);
    QSignalSpy finished(&model, &ModelSynthesisModel::synthesisFinished);
    ASSERT_TRUE(model.canReview());
    model.reviewAndRun();
    ASSERT_TRUE(model.pendingConfirmation()) << model.errorMessage().value_or("").toStdString();
    EXPECT_EQ(reviews.count(), 1);

    model.startSynthesis(*model.pendingConfirmation());
    EXPECT_FALSE(model.pendingConfirmation());
    // Two changes: the preparation set by the review, then cleared by the start.
    EXPECT_EQ(reviews.count(), 2);
    EXPECT_TRUE(model.isRunning());
    EXPECT_FALSE(model.canReview()) << "one run at a time";
    // The run is stored, as pending, inside startSynthesis before the request goes out.
    ASSERT_EQ(stored.count(), 1) << "stored before anything is sent";
    EXPECT_EQ(storedRuns().at(0)->status(), "pending");

    // The run finishes on its own; with failuresLeft at 0, the server answers with a citing reply.
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(model.isRunning());
    EXPECT_FALSE(model.errorMessage());
    const auto runs = model.projectRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(stored.at(0).at(0).toUuid(), runs[0]->id());
    EXPECT_EQ(runs[0]->status(), "succeeded");
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(model.canReview());
}

} // namespace
} // namespace quillbrae
