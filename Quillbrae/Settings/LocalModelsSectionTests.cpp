/*
 * Tests LocalModelsSection against three loopback HTTP servers that play Ollama, LM Studio and an
 * MLX server, so scans, downloads and warm-ups all go over real sockets. The fixture builds the
 * section's Servers from the servers' current addresses, shows the section and waits for
 * scanFinished before a test looks at anything. Widgets are found by object name, and model rows
 * by their "modelID" property. Download tests keep a streamed pull reply stalled open, so a
 * download stays running until it is cancelled or its server goes away. Settings live in an ini
 * file in a temporary directory, so each test starts with empty settings.
 */
#include "Settings/LocalModelsSection.h"

#include "Foundation/AppSettings.h"
#include "Providers/LocalModelRecommendation.h"

#include "HeldReply.h"
#include "LoopbackHTTPServer.h"
#include "QStringPrinting.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace quillbrae {
namespace {

using testing::CannedReply;
using testing::LoopbackHTTPServer;
using testing::RecordedRequest;
using testing::StreamedReply;
using Ending = StreamedReply::Ending;
using Kind = DiscoveredLocalModel::LocalServerKind;
using Shape = LocalModelScout::Probe::Shape;

// One bound for every signal or condition wait below, so a scan or download that never ends fails
// the test instead of blocking it.
constexpr std::chrono::milliseconds kWait{15'000};

// An Ollama model list that is empty: Ollama counts as running but has no model, the state in
// which the cases below expect the recommendation and its download button.
const CannedReply kNoOllamaModels{.body = R"({"models":[]})"};

// Expected texts and selections are built from this instead of a fixed ID, so they hold whatever
// model is recommended for the machine running the tests.
std::string recommendedID()
{
    return LocalModelRecommendation::current(LocalModelRecommendation::Purpose::text).modelID;
}

QString qText(const std::string& value)
{
    return QString::fromStdString(value);
}

// The text of a symbol-beside-text widget: the label that carries words.
QString labelText(const QWidget* widget)
{
    // The symbol label carries no text, so the first label with text is the message; an empty
    // string comes back when no label has text.
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            return label->text();
    }
    return {};
}

// Three fake servers on loopback ports: Ollama, LM Studio and an MLX server. A server reset to
// null before the section is made is a port where nothing listens.
class LocalModelsSectionTest : public ::testing::Test {
protected:
    // Reads the server pointers when called, so it must run after a test resets or replaces a
    // server. A null server maps to closedServerURL: a throwaway LoopbackHTTPServer is made and
    // destroyed for that address, leaving its port with nothing listening. Ollama's root is also
    // passed as the section's Ollama address, which the pull, generate and ps requests below
    // reach.
    LocalModelsSection::Servers servers() const
    {
        const auto root = [this](const std::unique_ptr<LoopbackHTTPServer>& server) {
            return server ? server->baseURL() : closedServerURL;
        };
        return {{
                    {Kind::ollama, root(ollama) + "/api/tags", root(ollama) + "/v1", Shape::ollamaTags},
                    {Kind::lmStudio, root(lmStudio) + "/v1/models", root(lmStudio) + "/v1", Shape::openAIList},
                    {Kind::mlxServer, root(mlx) + "/v1/models", root(mlx) + "/v1", Shape::openAIList},
                },
                root(ollama)};
    }

    // Shown, which starts the first scan, and waited for until the scan has ended.
    std::unique_ptr<LocalModelsSection> openSection()
    {
        auto made = std::make_unique<LocalModelsSection>(settings, servers());
        // The spy is made before show() because showing starts the scan.
        QSignalSpy scanned(made.get(), &LocalModelsSection::scanFinished);
        made->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(made.get()));
        // The scan can end during the exposure wait, so a signal already recorded counts before
        // waiting for another.
        EXPECT_TRUE(scanned.count() > 0 || scanned.wait(kWait.count()));
        return made;
    }

    QList<QWidget*> rows() const { return section->findChildren<QWidget*>(QStringLiteral("localModel")); }
    QWidget* row(const QString& modelID) const
    {
        for (QWidget* found : rows()) {
            if (found->property("modelID").toString() == modelID)
                return found;
        }
        return nullptr;
    }
    // Searches under the given widget, or the whole section when none is given; a null result is
    // how many checks below tell that a widget is gone.
    template <class T = QWidget>
    T* child(const char* name, const QWidget* in = nullptr) const
    {
        return (in ? in : section.get())->findChild<T*>(QLatin1String(name));
    }
    void click(const char* name, const QWidget* in = nullptr)
    {
        auto* button = child<QAbstractButton>(name, in);
        // ASSERT in a void helper returns from the helper only; the calling test then fails
        // without clicking.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void waitForProgress(const std::function<bool()>& shown)
    {
        ASSERT_TRUE(QTest::qWaitFor(shown, static_cast<int>(kWait.count())));
    }
    void waitForDownloadEnd()
    {
        // Only a downloadFinished emitted after this spy is made counts, so callers invoke it
        // while the download's end is still pending.
        QSignalSpy finished(section.get(), &LocalModelsSection::downloadFinished);
        ASSERT_TRUE(finished.wait(static_cast<int>(kWait.count())));
    }
    // Ollama without models, whose download reports a quarter done and then nothing more.
    void startDownloadThatStallsAtAQuarter()
    {
        ollama->serve("GET", "/api/tags", kNoOllamaModels);
        // One line reporting 1 of 4 done, then the stream stays open, so the bar reads 25 and the
        // download keeps running.
        ollama->serve("POST", "/api/pull",
                      StreamedReply{.parts = {"{\"status\":\"downloading\",\"completed\":1,\"total\":4}\n"},
                                    .ending = Ending::stall});
        section = openSection();
        click("download");
        waitForProgress([&] { return showsAQuarter(); });
    }
    bool showsAQuarter() const
    {
        const auto* bar = child<QProgressBar>("progressBar");
        // 1 completed of 4 total gives 25 on a bar whose maximum is 100.
        return bar && bar->value() == 25;
    }
    std::vector<RecordedRequest> requestsTo(const LoopbackHTTPServer& server, std::string_view path) const
    {
        std::vector<RecordedRequest> found;
        for (const auto& request : server.requests()) {
            if (request.path == path)
                found.push_back(request);
        }
        return found;
    }

    // The root address of a port where nothing listens any more.
    const std::string closedServerURL = LoopbackHTTPServer().baseURL();
    QTemporaryDir home;
    // Members are initialized in declaration order: the temporary directory exists before the ini
    // file inside it, and that file before the AppSettings built on it.
    QSettings defaults{home.filePath("settings.ini"), QSettings::IniFormat};
    AppSettings settings{defaults};
    std::unique_ptr<LoopbackHTTPServer> ollama = std::make_unique<LoopbackHTTPServer>();
    std::unique_ptr<LoopbackHTTPServer> lmStudio = std::make_unique<LoopbackHTTPServer>();
    std::unique_ptr<LoopbackHTTPServer> mlx = std::make_unique<LoopbackHTTPServer>();
    // Declared last so it is destroyed first, before the servers and the settings it uses.
    std::unique_ptr<LocalModelsSection> section;
};

TEST_F(LocalModelsSectionTest, WhatTheScanShowsFollowsWhichServersAnswer)
{
    struct Case {
        const char* name;
        std::optional<CannedReply> ollamaTags; // none: Ollama does not run
        std::optional<CannedReply> lmStudioModels;
        QStringList rowIDs;
        bool emptyText;
        bool recommendation;
        bool getOllama;
    };
    // In these cases the empty text shows only when no row does, the recommendation only when
    // Ollama answers with no models (an LM Studio model does not hide it), and the get-Ollama
    // prompt only when Ollama does not answer at all.
    const Case cases[] = {
        {"nothing runs", std::nullopt, std::nullopt, {}, true, false, true},
        {"Ollama runs without models", kNoOllamaModels, std::nullopt, {}, true, true, false},
        {"Ollama without models beside LM Studio's",
         kNoOllamaModels,
         CannedReply{.body = R"({"data":[{"id":"mistral-nemo"}]})"},
         {"mistral-nemo"},
         false,
         true,
         false},
        {"Ollama lists a model",
         CannedReply{.body = R"({"models":[{"name":"qwen3:8b"}]})"},
         std::nullopt,
         {"qwen3:8b"},
         false,
         false,
         false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // Every server is remade per case so no route served for an earlier case carries over;
        // Ollama is only remade when the case has it answer.
        ollama.reset();
        lmStudio = std::make_unique<LoopbackHTTPServer>();
        if (item.ollamaTags) {
            ollama = std::make_unique<LoopbackHTTPServer>();
            ollama->serve("GET", "/api/tags", *item.ollamaTags);
        }
        if (item.lmStudioModels)
            lmStudio->serve("GET", "/v1/models", *item.lmStudioModels);
        section = openSection();

        QStringList shown;
        for (const QWidget* found : rows())
            shown << found->property("modelID").toString();
        EXPECT_EQ(shown, item.rowIDs);
        EXPECT_EQ(child("noLocalServers") != nullptr, item.emptyText);
        EXPECT_EQ(child("recommendation") != nullptr, item.recommendation);
        EXPECT_EQ(child("getOllama") != nullptr, item.getOllama);
        // Refresh is enabled again once the scan has ended.
        EXPECT_TRUE(child<QToolButton>("refreshLocalModels")->isEnabled());
        // The section goes before the next case replaces the servers it points at.
        section.reset();
    }
}

TEST_F(LocalModelsSectionTest, WhileAScanRunsOnlyItsRowShowsAndRefreshWaits)
{
    ollama->serve("GET", "/api/tags", CannedReply{.body = R"({"models":[{"name":"qwen3:8b"}]})"});
    // Holds LM Studio's list until release(), keeping the scan running while Ollama has already
    // answered.
    testing::HeldReply slowList(CannedReply{.body = R"({"data":[{"id":"mistral-nemo"}]})"});
    lmStudio->serve("GET", "/v1/models", slowList.handler());
    section = std::make_unique<LocalModelsSection>(settings, servers());
    QSignalSpy scanned(section.get(), &LocalModelsSection::scanFinished);
    section->show();
    slowList.waitForArrival();
    EXPECT_NE(child("scanning"), nullptr);
    // Even with Ollama's answer in, no row shows until every server has answered.
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(child<QToolButton>("refreshLocalModels")->isEnabled());
    slowList.release();
    ASSERT_TRUE(scanned.wait(static_cast<int>(kWait.count())));
    EXPECT_EQ(child("scanning"), nullptr);
    EXPECT_EQ(rows().size(), 2);

    QTest::mouseClick(child<QToolButton>("refreshLocalModels"), Qt::LeftButton);
    EXPECT_NE(child("scanning"), nullptr);
    ASSERT_TRUE(scanned.wait(static_cast<int>(kWait.count())));
    // One tags request per scan: the first on show and the second from the refresh.
    EXPECT_EQ(requestsTo(*ollama, "/api/tags").size(), 2u);
    EXPECT_EQ(rows().size(), 2);
}

TEST_F(LocalModelsSectionTest, AListedOllamaModelCountsAsRunningWithoutAnotherRequest)
{
    ollama->serve("GET", "/api/tags", CannedReply{.body = R"({"models":[{"name":"qwen3:8b"}]})"});
    section = openSection();
    // A listed model is taken as proof that Ollama runs; a second tags request would make this 2.
    EXPECT_EQ(requestsTo(*ollama, "/api/tags").size(), 1u);
    EXPECT_EQ(child("recommendation"), nullptr);
}

TEST_F(LocalModelsSectionTest, RowsShowServerSizeAndBadgesInAFixedOrder)
{
    ollama->serve("GET", "/api/tags", CannedReply{.body = R"({"models":[
        {"name":"deepseek-r1:8b","size":5200000000,"details":{"families":["clip"]}},
        {"name":"plain:1b","size":0}]})"});
    mlx->serve("GET", "/v1/models", CannedReply{.body = R"({"data":[{"id":"mlx-community/phi"}]})"});
    section = openSection();

    QWidget* both = row("deepseek-r1:8b");
    ASSERT_NE(both, nullptr);
    // Bytes are shown in decimal units: 5,200,000,000 bytes read as 5.2 GB, and a size of 0 as "0
    // bytes". The MLX row below shows its server without a size.
    EXPECT_EQ(child<QLabel>("modelServer", both)->text(), QStringLiteral("Ollama \u00B7 5.2 GB"));
    QStringList badges;
    for (const QLabel* badge : both->findChildren<QLabel*>(QStringLiteral("capabilityBadge")))
        badges << badge->text();
    EXPECT_EQ(badges, (QStringList{"Vision", "Reasoning"}));

    ASSERT_NE(row("plain:1b"), nullptr);
    EXPECT_EQ(child<QLabel>("modelServer", row("plain:1b"))->text(), QStringLiteral("Ollama \u00B7 0 bytes"));
    ASSERT_NE(row("mlx-community/phi"), nullptr);
    EXPECT_EQ(child<QLabel>("modelServer", row("mlx-community/phi"))->text(), QStringLiteral("MLX server"));
    EXPECT_TRUE(row("mlx-community/phi")->findChildren<QLabel*>(QStringLiteral("capabilityBadge")).isEmpty());
}

TEST_F(LocalModelsSectionTest, UseWritesTheProviderSettingsAndOnlyOllamaModelsAreWarmedUp)
{
    ollama->serve("GET", "/api/tags", CannedReply{.body = R"({"models":[{"name":"qwen3:8b"}]})"});
    // The handler counts on the server's side while the test reads the count in qWaitFor, hence an
    // atomic.
    std::atomic<int> warmUps = 0;
    ollama->serve("POST", "/api/generate", [&warmUps](const RecordedRequest&) {
        ++warmUps;
        return CannedReply{.body = "{}"};
    });
    lmStudio->serve("GET", "/v1/models", CannedReply{.body = R"({"data":[{"id":"mistral-nemo"}]})"});
    section = openSection();

    click("use", row("mistral-nemo"));
    // Using a row writes all three settings: the compatible provider, the server's root plus
    // "/v1", and the row's model ID.
    EXPECT_EQ(settings.directProviderRawValue(), QStringLiteral("openAICompatible"));
    EXPECT_EQ(settings.directCompatibleBaseURL(), qText(lmStudio->baseURL() + "/v1"));
    EXPECT_EQ(settings.directModelCompatible(), QStringLiteral("mistral-nemo"));
    // The in-use mark appears after the settings change, so it is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return child("inUse", row("mistral-nemo")) != nullptr; }));
    EXPECT_NE(child("use", row("qwen3:8b")), nullptr);

    click("use", row("qwen3:8b"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return child("inUse", row("qwen3:8b")) != nullptr; }));
    EXPECT_EQ(settings.directCompatibleBaseURL(), qText(ollama->baseURL() + "/v1"));
    EXPECT_NE(child("use", row("mistral-nemo")), nullptr);
    // Only the Ollama row sends a generate request; LM Studio's row got none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return warmUps == 1; }));
    EXPECT_EQ(requestsTo(*lmStudio, "/api/generate").size(), 0u);
}

// The app waits for its background work when it quits: a warm-up still polling a model that does
// not load must end with its section, not run out its ten minutes.
TEST_F(LocalModelsSectionTest, AWarmUpStillPollingEndsWithItsSection)
{
    ollama->serve("GET", "/api/tags", CannedReply{.body = R"({"models":[{"name":"qwen3:8b"}]})"});
    // The load request breaks off, so the warm-up polls for the model, which never shows up.
    ollama->serve("POST", "/api/generate", StreamedReply{.parts = {"{"}, .ending = Ending::cut});
    ollama->serve("GET", "/api/ps", CannedReply{.body = R"({"models":[]})"});
    section = openSection();

    click("use", row("qwen3:8b"));
    // At least two ps requests show the warm-up has given up on its load request and is polling.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(*ollama, "/api/ps").size() >= 2; }));
    section.reset();
    // Passes only if every task in the global pool, the warm-up among them, ends within 60 seconds
    // of the section's destruction.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(60'000)) << "the warm-up outlived its section";
}

TEST_F(LocalModelsSectionTest, TheInUseMarkFollowsEditsMadeElsewhereAndStopUsingClearsAll)
{
    lmStudio->serve("GET", "/v1/models", CannedReply{.body = R"({"data":[{"id":"mistral-nemo"}]})"});
    section = openSection();
    const auto inUse = [&] { return child("inUse", row("mistral-nemo")) != nullptr; };

    struct Edit {
        const char* name;
        std::function<void()> apply;
    };
    // Each edit is one the mark must notice: a model differing only in case, the same base address
    // with a trailing slash, and another provider.
    const Edit edits[] = {
        {"model renamed", [&] { settings.setDirectModelCompatible(QStringLiteral("Mistral-Nemo")); }},
        {"base address edited", [&] { settings.setDirectCompatibleBaseURL(qText(lmStudio->baseURL() + "/v1/")); }},
        {"another provider", [&] { settings.setDirectProviderRawValue(QStringLiteral("anthropic")); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // Each round uses the row again, so every edit starts from a marked row.
        click("use", row("mistral-nemo"));
        ASSERT_TRUE(QTest::qWaitFor(inUse));
        edit.apply();
        EXPECT_TRUE(QTest::qWaitFor([&] { return child("use", row("mistral-nemo")) != nullptr; }));
    }

    click("use", row("mistral-nemo"));
    ASSERT_TRUE(QTest::qWaitFor(inUse));
    EXPECT_EQ(child("stopUsing", row("mistral-nemo"))->toolTip(),
              QStringLiteral("Stop using this provider without deleting the downloaded model"));
    // Stop using empties the provider, the base address and the model, not only the provider.
    click("stopUsing", row("mistral-nemo"));
    EXPECT_EQ(settings.directProviderRawValue(), QString());
    EXPECT_EQ(settings.directCompatibleBaseURL(), QString());
    EXPECT_EQ(settings.directModelCompatible(), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return child("use", row("mistral-nemo")) != nullptr; }));
}

TEST_F(LocalModelsSectionTest, ProgressShowsASpinnerUntilBothCountsAndATruncatedPercentAfter)
{
    struct Case {
        const char* name;
        std::string line;
        QString status;
        std::optional<QString> percent; // none: the spinner
    };
    // A missing or zero total gives the spinner (a bar maximum of 0). Otherwise the percent is
    // capped at 100 (300 of 200) and cut, not rounded (999 of 1000 shows 99%). 29 of 100 as a
    // double is inexact: 0.29 × 100 evaluates to 28.999999999999996, so the expected 29% rules out
    // cutting that product.
    const Case cases[] = {
        {"status only", R"({"status":"pulling manifest"})", "pulling manifest", std::nullopt},
        {"a total of 0", R"({"status":"verifying","completed":0,"total":0})", "verifying", std::nullopt},
        {"more done than the total", R"({"status":"downloading","completed":300,"total":200})", "downloading", "100%"},
        {"almost done", R"({"status":"downloading","completed":999,"total":1000})", "downloading", "99%"},
        {"a fraction binary cannot hold", R"({"status":"downloading","completed":29,"total":100})", "downloading",
         "29%"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // Remade each case so the previous case's stalled pull stream does not linger.
        ollama = std::make_unique<LoopbackHTTPServer>();
        ollama->serve("GET", "/api/tags", kNoOllamaModels);
        ollama->serve("POST", "/api/pull", StreamedReply{.parts = {item.line + "\n"}, .ending = Ending::stall});
        section = openSection();

        click("download");
        const QString prefix = qText("Downloading " + recommendedID() + " \u2014 ");
        // Before the first progress line arrives, the fixed starting text shows.
        EXPECT_EQ(section->progressText(), prefix + QStringLiteral("Starting download…"));
        EXPECT_EQ(child("download"), nullptr);
        waitForProgress([&] { return section->progressText() == prefix + item.status; });
        auto* bar = child<QProgressBar>("progressBar");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(child<QLabel>("progressText")->text(), prefix + item.status);
        if (item.percent) {
            EXPECT_EQ(bar->maximum(), 100);
            EXPECT_EQ(bar->text(), *item.percent);
        } else {
            EXPECT_EQ(bar->maximum(), 0) << "a determinate bar";
        }
        // Cancelling removes the bar and brings back the button at once; downloadFinished still
        // comes later, when the cancelled download has ended.
        click("cancelDownload");
        EXPECT_EQ(child("progressBar"), nullptr);
        EXPECT_NE(child("download"), nullptr);
        waitForDownloadEnd();
        EXPECT_EQ(child("pullError"), nullptr) << "a cancelled download tells nothing";
        section.reset();
    }
}

TEST_F(LocalModelsSectionTest, ADownloadCancelledAndStartedAgainKeepsTheNewDownloadsState)
{
    startDownloadThatStallsAtAQuarter();

    // Made before the cancel so the first download's late end is caught.
    QSignalSpy finished(section.get(), &LocalModelsSection::downloadFinished);
    click("cancelDownload");
    click("download");
    // The first download ends by its cancellation while the second one runs.
    ASSERT_TRUE(finished.wait(static_cast<int>(kWait.count())));
    waitForProgress([&] { return showsAQuarter(); });
    EXPECT_NE(child("cancelDownload"), nullptr);
    EXPECT_EQ(child("download"), nullptr);
    // Both downloads reached Ollama; the shown quarter and the cancel button belong to the second.
    EXPECT_EQ(requestsTo(*ollama, "/api/pull").size(), 2u);
}

TEST_F(LocalModelsSectionTest, AFailedDownloadShowsWhyUnderTheDownloadButton)
{
    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<LoopbackHTTPServer>& ollama)> arrange; // after the scan
        QString message;
    };
    // Ollama's error line is shown after "Download failed: ", an HTTP failure names its status,
    // and an unreachable server gets the running-check message.
    const Case cases[] = {
        {"Ollama's own error",
         [](std::unique_ptr<LoopbackHTTPServer>& server) {
             server->serve("POST", "/api/pull",
                           StreamedReply{.parts = {"{\"error\":\"pull model manifest: file does not exist\"}\n"}});
         },
         "Download failed: pull model manifest: file does not exist"},
        {"HTTP 500",
         [](std::unique_ptr<LoopbackHTTPServer>& server) {
             server->serve("POST", "/api/pull", CannedReply{.status = 500, .body = "{}"});
         },
         "Ollama returned an error (HTTP 500). Make sure Ollama is running and try again."},
        {"Ollama went away before the download", [](std::unique_ptr<LoopbackHTTPServer>& server) { server.reset(); },
         "Couldn't reach Ollama — check that it's running and try again."},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        ollama = std::make_unique<LoopbackHTTPServer>();
        ollama->serve("GET", "/api/tags", kNoOllamaModels);
        section = openSection();
        // Runs after the scan, so the scan saw Ollama running without models and the download
        // button exists; the last case closes the port only then.
        item.arrange(ollama);
        click("download");
        waitForDownloadEnd();
        ASSERT_NE(child("pullError"), nullptr);
        EXPECT_EQ(labelText(child("pullError")), item.message);
        EXPECT_NE(child("download"), nullptr);
        EXPECT_EQ(child("progressBar"), nullptr);
        section.reset();
    }
}

TEST_F(LocalModelsSectionTest, AServerThatGoesAwayMidDownloadIsReported)
{
    // A spy made in startDownloadThatStallsAtAQuarter would be too early; this one is made while
    // the stall holds.
    startDownloadThatStallsAtAQuarter();
    QSignalSpy finished(section.get(), &LocalModelsSection::downloadFinished);
    ollama.reset();
    // Closing the server may end the download before the wait starts, so a signal already recorded
    // counts.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(static_cast<int>(kWait.count())));
    ASSERT_NE(child("pullError"), nullptr);
    EXPECT_EQ(labelText(child("pullError")),
              QStringLiteral("Couldn't reach Ollama — check that it's running and try again."));
    EXPECT_NE(child("download"), nullptr);
}

TEST_F(LocalModelsSectionTest, ASuccessfulDownloadSelectsWhatTheRediscoveryFinds)
{
    struct Case {
        const char* name;
        std::string listedAfter; // the Ollama list after the download
        std::optional<QString> selected;
    };
    const std::string downloaded = recommendedID();
    // After a successful pull the rediscovered list decides: the downloaded model is chosen when
    // listed, otherwise another Ollama model, and with none the provider stays empty and the
    // recommendation with its download button remains.
    const Case cases[] = {
        {"the downloaded model", R"({"models":[{"name":"other:1b"},{"name":")" + downloaded + R"("}]})",
         qText(downloaded)},
        {"another Ollama model", R"({"models":[{"name":"other:1b"}]})", "other:1b"},
        {"no Ollama model", R"({"models":[]})", std::nullopt},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // The fixture's settings persist across cases, so the previous case's selection is cleared
        // first.
        settings.setDirectProviderRawValue({});
        ollama = std::make_unique<LoopbackHTTPServer>();
        // Shared by both handlers, which hold copies: the tags list stays empty until the pull has
        // been answered.
        auto pulled = std::make_shared<std::atomic<bool>>(false);
        ollama->serve("GET", "/api/tags", [pulled, after = item.listedAfter](const RecordedRequest&) {
            return CannedReply{.body = *pulled ? after : std::string(R"({"models":[]})")};
        });
        ollama->serve("POST", "/api/pull", [pulled](const RecordedRequest&) {
            *pulled = true;
            return CannedReply{.body = "{\"status\":\"success\"}\n", .contentType = "application/x-ndjson"};
        });
        section = openSection();
        click("download");
        waitForDownloadEnd();

        EXPECT_EQ(child("pullError"), nullptr);
        if (item.selected) {
            EXPECT_EQ(settings.directModelCompatible(), *item.selected);
            EXPECT_EQ(settings.directCompatibleBaseURL(), qText(ollama->baseURL() + "/v1"));
            EXPECT_NE(child("inUse", row(*item.selected)), nullptr);
            EXPECT_EQ(child("recommendation"), nullptr);
        } else {
            EXPECT_EQ(settings.directProviderRawValue(), QString());
            EXPECT_NE(child("download", child("recommendation")), nullptr);
        }
        section.reset();
    }
}

} // namespace
} // namespace quillbrae
