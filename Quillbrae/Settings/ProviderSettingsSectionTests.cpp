#include "Settings/ProviderSettingsSection.h"

#include "Foundation/AppSettings.h"

#include "LoopbackHTTPServer.h"
#include "QStringPrinting.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <mutex>
#include <semaphore>
#include <thread>

namespace quillbrae {
namespace {

using testing::CannedReply;
using testing::LoopbackHTTPServer;

// The section over throw-away key stores, one per provider, in the private keyring of the test run.
class ProviderSettingsSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(qgetenv("QUILLBRAE_PRIVATE_KEYRING"), "1")
            << "keyring tests run only under scripts/with-keyring, never in the user's keyring";
    }
    void TearDown() override
    {
        for (const APIKeyStore& store : stores)
            store.save(std::nullopt);
        hostedStore.save(std::nullopt);
    }

    APIKeyStore& store(LLMProviderID provider) { return stores[static_cast<std::size_t>(provider)]; }

    std::unique_ptr<ProviderSettingsSection> openSection()
    {
        auto section = std::make_unique<ProviderSettingsSection>(
            settings, defaults,
            [this](LLMProviderID provider) -> std::optional<KeyringCalls> { return KeyringCalls::of(store(provider)); },
            KeyringCalls::of(hostedStore));
        section->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(section.get()));
        waitForTheKeyring(*section);
        return section;
    }
    // The OpenAI-compatible server at `baseURL` with a stored key, shown in a new section.
    std::unique_ptr<ProviderSettingsSection> openCompatibleServer(const QString& baseURL)
    {
        settings.setDirectProviderRawValue("openAICompatible");
        settings.setDirectCompatibleBaseURL(baseURL);
        settings.setDirectModelCompatible(" llama-test ");
        store(LLMProviderID::openAICompatible).save(QStringLiteral("sk-test-key"));
        return openSection();
    }
    template <typename Widget>
    static Widget* child(const QWidget& section, const char* name)
    {
        return section.findChild<Widget*>(QString::fromLatin1(name));
    }
    static QString label(const QWidget& section, const char* name) { return child<QLabel>(section, name)->text(); }
    // Waits until the keyring has answered what the section asked, for a direct provider and for
    // the hosted gateway alike.
    static void waitForTheKeyring(const QWidget& section)
    {
        const QStringList waiting{"Checking Keychain…", "Saving the key…", "Removing the key…"};
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !waiting.contains(label(section, "keyStatus"))
                    && !waiting.contains(label(section, "hostedKeyStatus"));
            },
            20000));
    }
    static void chooseProvider(QWidget& section, const QString& name)
    {
        auto* picker = child<QComboBox>(section, "provider");
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Home);
        while (picker->currentText() != name && picker->currentIndex() < picker->count() - 1)
            QTest::keyClick(picker, Qt::Key_Down);
        ASSERT_EQ(picker->currentText(), name);
    }
    // Presses Test and waits for the outcome.
    static void testKey(ProviderSettingsSection& section)
    {
        QSignalSpy finished(&section, &ProviderSettingsSection::keyTestFinished);
        QPushButton* test = child<QPushButton>(section, "testKey");
        ASSERT_TRUE(test->isVisible());
        QTest::mouseClick(test, Qt::LeftButton);
        EXPECT_EQ(label(section, "keyTest"), "Checking key…");
        EXPECT_FALSE(test->isEnabled()) << "one test at a time";
        ASSERT_TRUE(finished.wait(20000));
    }
    static QString service()
    {
        return "app.quillbrae.tests.settings." + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    QTemporaryDir home;
    QSettings defaults{home.filePath("settings.ini"), QSettings::IniFormat};
    AppSettings settings{defaults};
    std::array<APIKeyStore, 4> stores{APIKeyStore(service(), "apiKey", false), APIKeyStore(service(), "apiKey", false),
                                      APIKeyStore(service(), "apiKey", false), APIKeyStore(service(), "apiKey", false)};
    APIKeyStore hostedStore{service(), "apiKey", false};
};

TEST_F(ProviderSettingsSectionTest, EachProviderAnswerReadsAsItsKeyTestState)
{
    const struct {
        const char* name;
        CannedReply models;
        const char* shown;
    } cases[] = {
        {"model listed", {.body = R"({"data":[{"id":"llama-test"}]})"}, "Key valid"},
        {"model missing", {.body = R"({"data":[{"id":"other"}]})"}, "Key valid, but model not found"},
        {"unauthorized", {.status = 401}, "Key rejected by OpenAI-compatible server"},
        {"forbidden", {.status = 403}, "Key rejected by OpenAI-compatible server"},
        {"too many requests",
         {.status = 429},
         "OpenAI-compatible server returned an error (HTTP 429) — try again later"},
        {"server error", {.status = 500}, "OpenAI-compatible server returned an error (HTTP 500) — try again later"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        LoopbackHTTPServer server;
        server.serve("GET", "/v1/models", entry.models);
        auto section = openCompatibleServer(QString::fromStdString(server.baseURL() + "/v1 "));
        testKey(*section);
        EXPECT_EQ(label(*section, "keyTest"), entry.shown);
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer sk-test-key");
    }
}

TEST_F(ProviderSettingsSectionTest, AServerWithoutAModelListIsAskedForOneCompletion)
{
    const struct {
        int status;
        const char* shown;
    } cases[] = {
        {200, "Key valid"},
        {404, "Key valid, but model not found"},
        {401, "Key rejected by OpenAI-compatible server"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.status);
        LoopbackHTTPServer server;
        server.serve("POST", "/v1/chat/completions",
                     CannedReply{.status = entry.status,
                                 .body = R"({"choices":[{"message":{"role":"assistant","content":"p"}}]})"});
        auto section = openCompatibleServer(QString::fromStdString(server.baseURL() + "/v1"));
        testKey(*section);
        EXPECT_EQ(label(*section, "keyTest"), entry.shown);
        ASSERT_EQ(server.requests().size(), 2u);
        EXPECT_NE(server.requests()[1].body.find(R"("model":"llama-test")"), std::string::npos)
            << "the model is sent trimmed, as the resolution sends it";
    }
}

TEST_F(ProviderSettingsSectionTest, AClosedPortReadsAsUnreachable)
{
    std::string baseURL;
    {
        LoopbackHTTPServer stopped;
        baseURL = stopped.baseURL();
    }
    auto section = openCompatibleServer(QString::fromStdString(baseURL + "/v1"));
    testKey(*section);
    EXPECT_EQ(label(*section, "keyTest"), "Couldn't reach OpenAI-compatible server — check your connection");
    EXPECT_TRUE(child<QPushButton>(*section, "testKey")->isEnabled());
}

TEST_F(ProviderSettingsSectionTest, AnOutcomeForAProviderNoLongerShownIsDropped)
{
    LoopbackHTTPServer server;
    server.serve("GET", "/v1/models", [](const testing::RecordedRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return CannedReply{.status = 401};
    });
    auto section = openCompatibleServer(QString::fromStdString(server.baseURL() + "/v1"));
    QSignalSpy finished(section.get(), &ProviderSettingsSection::keyTestFinished);
    QTest::mouseClick(child<QPushButton>(*section, "testKey"), Qt::LeftButton);
    chooseProvider(*section, "OpenAI");
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(child<QLabel>(*section, "keyTest")->isVisible());
    EXPECT_EQ(label(*section, "keyTest"), "");
}

TEST_F(ProviderSettingsSectionTest, SavingAndRemovingAKeyThroughTheWindow)
{
    settings.setDirectProviderRawValue("anthropic");
    auto section = openSection();
    auto* draft = child<QLineEdit>(*section, "apiKey");
    auto* save = child<QPushButton>(*section, "saveKey");
    EXPECT_EQ(draft->echoMode(), QLineEdit::Password) << "a key is never shown";
    EXPECT_EQ(label(*section, "keyStatus"), "No key");
    EXPECT_FALSE(child<QPushButton>(*section, "testKey")->isVisible());

    QTest::keyClicks(draft, "  \t ");
    EXPECT_FALSE(save->isEnabled()) << "white space alone is no key";
    QTest::keyClicks(draft, "sk-ant-secret  ");
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    waitForTheKeyring(*section);
    EXPECT_EQ(store(LLMProviderID::anthropic).read(), "sk-ant-secret");
    EXPECT_EQ(draft->text(), "");
    EXPECT_EQ(label(*section, "credentialMessage"), "Key saved");
    EXPECT_EQ(label(*section, "keyStatus"), "Key stored");
    EXPECT_TRUE(child<QPushButton>(*section, "removeKey")->isVisible());
    EXPECT_FALSE(store(LLMProviderID::openAI).hasStoredKey()) << "only the shown provider's key is stored";

    QTest::mouseClick(child<QPushButton>(*section, "removeKey"), Qt::LeftButton);
    waitForTheKeyring(*section);
    EXPECT_FALSE(store(LLMProviderID::anthropic).hasStoredKey());
    EXPECT_EQ(label(*section, "credentialMessage"), "Key removed");
    EXPECT_EQ(label(*section, "keyStatus"), "No key");
    EXPECT_EQ(settings.directProviderRawValue(), "anthropic") << "the provider stays chosen";
}

TEST_F(ProviderSettingsSectionTest, SwitchingProvidersDropsTheTypedKeyAndTheMessages)
{
    settings.setDirectProviderRawValue("gemini");
    store(LLMProviderID::gemini).save(QStringLiteral("old"));
    auto section = openSection();
    QTest::keyClicks(child<QLineEdit>(*section, "apiKey"), "new-key");
    QTest::mouseClick(child<QPushButton>(*section, "removeKey"), Qt::LeftButton);
    waitForTheKeyring(*section);
    ASSERT_TRUE(child<QLabel>(*section, "credentialMessage")->isVisibleTo(section.get()));
    EXPECT_EQ(child<QLineEdit>(*section, "apiKey")->text(), "new-key") << "removing a key keeps the typed one";

    chooseProvider(*section, "Quillbrae hosted");
    EXPECT_EQ(settings.directProviderRawValue(), "corvane");
    chooseProvider(*section, "Google Gemini");
    EXPECT_EQ(settings.directProviderRawValue(), "gemini");
    EXPECT_EQ(child<QLineEdit>(*section, "apiKey")->text(), "");
    EXPECT_FALSE(child<QLabel>(*section, "credentialMessage")->isVisibleTo(section.get()));
    EXPECT_EQ(label(*section, "modelCaption"), "Default: gemini-3.6-flash. For lower cost try gemini-3.5-flash-lite.");
}

TEST_F(ProviderSettingsSectionTest, TheStoredChoiceDecidesRowsAndFooter)
{
    const struct {
        const char* stored;
        const char* picker;
        bool providerRows;
        const char* footerStart;
    } cases[] = {
        {"", "None", false, "Choose one resolver"},
        {"openAI", "OpenAI", true, "Quillbrae sends each unresolved file's name"},
        {"corvane", "Quillbrae hosted", false, "Quillbrae sends the same bounded details"},
        {"OpenAI", "", false, "Choose one resolver"},
        {"claude", "", false, "Choose one resolver"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.stored);
        settings.setDirectProviderRawValue(QString::fromUtf8(entry.stored));
        auto section = openSection();
        EXPECT_EQ(child<QComboBox>(*section, "provider")->currentText(), entry.picker);
        EXPECT_EQ(child<QLineEdit>(*section, "model")->isVisible(), entry.providerRows);
        EXPECT_TRUE(label(*section, "resolverFooter").startsWith(entry.footerStart));
        EXPECT_EQ(settings.directProviderRawValue(), entry.stored) << "showing the choice never writes it";
    }
}

TEST_F(ProviderSettingsSectionTest, RemovingTheCompatibleServerClearsItsAddressModelAndKey)
{
    settings.setDirectModelOpenAI("gpt-kept");
    auto section = openCompatibleServer("http://127.0.0.1:1/v1");
    ASSERT_TRUE(child<QLineEdit>(*section, "baseURL")->isVisible());

    QTest::mouseClick(child<QPushButton>(*section, "removeProvider"), Qt::LeftButton);
    auto* dialog = child<QMessageBox>(*section, "removeProviderDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Remove this provider?");
    QAbstractButton* cancel = dialog->button(QMessageBox::Cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(settings.directProviderRawValue(), "openAICompatible");
    EXPECT_TRUE(store(LLMProviderID::openAICompatible).hasStoredKey());

    QTest::mouseClick(child<QPushButton>(*section, "removeProvider"), Qt::LeftButton);
    dialog = child<QMessageBox>(*section, "removeProviderDialog");
    ASSERT_NE(dialog, nullptr);
    QAbstractButton* remove = nullptr;
    for (QAbstractButton* button : dialog->buttons())
        if (button->text() == "Remove Provider and Key")
            remove = button;
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return label(*section, "credentialMessage") == "Provider and key removed"; }))
        << label(*section, "credentialMessage").toStdString();
    EXPECT_EQ(settings.directProviderRawValue(), "");
    EXPECT_EQ(settings.directCompatibleBaseURL(), "");
    EXPECT_EQ(settings.directModelCompatible(), "");
    EXPECT_EQ(settings.directModelOpenAI(), "gpt-kept");
    EXPECT_FALSE(store(LLMProviderID::openAICompatible).hasStoredKey());
    EXPECT_EQ(label(*section, "credentialMessage"), "Provider and key removed");
}

TEST_F(ProviderSettingsSectionTest, TheHostedKeyIsSavedAndRemovedAndTheAllowanceShownWithoutIt)
{
    settings.setDirectProviderRawValue("corvane");
    auto section = openSection();
    auto* draft = child<QLineEdit>(*section, "hostedApiKey");
    auto* save = child<QPushButton>(*section, "hostedSaveKey");
    EXPECT_EQ(draft->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(child<QLineEdit>(*section, "apiKey")->isVisible()) << "no direct-provider rows";
    EXPECT_EQ(label(*section, "hostedKeyStatus"), "100/day free");
    EXPECT_FALSE(child<QPushButton>(*section, "hostedRemoveKey")->isVisible());
    EXPECT_FALSE(save->isEnabled());

    QTest::keyClicks(draft, " corvane-secret  ");
    QTest::mouseClick(save, Qt::LeftButton);
    waitForTheKeyring(*section);
    EXPECT_EQ(hostedStore.read(), "corvane-secret");
    EXPECT_EQ(draft->text(), "");
    EXPECT_EQ(label(*section, "hostedKeyStatus"), "Key stored");
    EXPECT_EQ(label(*section, "credentialMessage"), "Hosted-service key saved");

    QTest::keyClicks(draft, "typed");
    QTest::mouseClick(child<QPushButton>(*section, "hostedRemoveKey"), Qt::LeftButton);
    waitForTheKeyring(*section);
    EXPECT_FALSE(hostedStore.hasStoredKey());
    EXPECT_EQ(label(*section, "hostedKeyStatus"), "100/day free");
    EXPECT_EQ(label(*section, "credentialMessage"), "Hosted-service key removed");
    EXPECT_EQ(draft->text(), "typed") << "removing leaves what is typed";

    chooseProvider(*section, "OpenAI");
    chooseProvider(*section, "Quillbrae hosted");
    EXPECT_EQ(draft->text(), "") << "a change of resolver drops the typed key";
}

TEST_F(ProviderSettingsSectionTest, TheQuotaIDIsShownAndCopiedOnlyWhenItIsAUUID)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const struct {
        QString stored;
        QString shown;
    } cases[] = {
        {QString(), "Not created"},
        {"not-a-uuid", "Not created"},
        {id, id},
    };
    settings.setDirectProviderRawValue("corvane");
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.stored.toStdString());
        if (entry.stored.isNull())
            defaults.remove("corvaneAnonymousDeviceID");
        else
            defaults.setValue("corvaneAnonymousDeviceID", entry.stored);
        auto section = openSection();
        EXPECT_EQ(label(*section, "quotaID"), entry.shown);
        auto* copy = child<QPushButton>(*section, "copyQuotaID");
        EXPECT_EQ(copy->isEnabled(), entry.shown == id);
        if (copy->isEnabled()) {
            QGuiApplication::clipboard()->clear();
            QTest::mouseClick(copy, Qt::LeftButton);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), id);
        }
        EXPECT_EQ(defaults.value("corvaneAnonymousDeviceID").toString(), entry.stored) << "never created here";
    }
}

// A keyring that answers each call only once the test lets it, and notes any call made on the GUI
// thread.
class HeldKeyring {
public:
    KeyringCalls calls()
    {
        return {[this] {
                    hold();
                    const std::scoped_lock lock(mutex_);
                    return key_.has_value();
                },
                [this] {
                    hold();
                    const std::scoped_lock lock(mutex_);
                    return key_;
                },
                [this](const std::optional<QString>& key) {
                    hold();
                    const std::scoped_lock lock(mutex_);
                    key_ = key && !key->trimmed().isEmpty() ? std::optional(key->trimmed()) : std::nullopt;
                }};
    }
    // Lets the call that waits answer, once it waits.
    bool answerOne()
    {
        if (!QTest::qWaitFor([this] { return waiting_ > 0; }, 20000))
            return false;
        const int answeredBefore = answered_;
        gate_.release();
        return QTest::qWaitFor([&] { return answered_ > answeredBefore; }, 20000);
    }
    bool waits() const { return waiting_ > 0; }
    bool calledOnTheGUIThread() const { return calledOnTheGUIThread_; }

private:
    void hold()
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            calledOnTheGUIThread_ = true;
        ++waiting_;
        // Bounded, so that a call made where it must not be ends the test instead of hanging it.
        static_cast<void>(gate_.try_acquire_for(std::chrono::seconds(10)));
        --waiting_;
        ++answered_;
    }

    std::counting_semaphore<> gate_{0};
    std::atomic<int> waiting_ = 0;
    std::atomic<int> answered_ = 0;
    std::atomic<bool> calledOnTheGUIThread_ = false;
    std::mutex mutex_;
    std::optional<QString> key_;
};

// The Secret Service answers over D-Bus and may take its time (starting, or asking to unlock
// elsewhere): the section opens, takes typing and shows what it waits for meanwhile, and each
// keyring call is made off the GUI thread.
TEST_F(ProviderSettingsSectionTest, ASlowKeyringNeverHoldsUpTheWindow)
{
    HeldKeyring direct;
    HeldKeyring hosted;
    settings.setDirectProviderRawValue("anthropic");
    auto section = std::make_unique<ProviderSettingsSection>(
        settings, defaults, [&](LLMProviderID) { return std::optional(direct.calls()); }, hosted.calls());
    section->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(section.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return direct.waits(); }));
    EXPECT_EQ(label(*section, "keyStatus"), "Checking Keychain…");
    EXPECT_EQ(label(*section, "hostedKeyStatus"), "Checking Keychain…");
    auto* save = child<QPushButton>(*section, "saveKey");
    QTest::keyClicks(child<QLineEdit>(*section, "apiKey"), "sk-slow");
    EXPECT_EQ(child<QLineEdit>(*section, "apiKey")->text(), "sk-slow") << "the window takes typing meanwhile";
    EXPECT_FALSE(save->isEnabled()) << "nothing is saved before the keyring has answered";

    ASSERT_TRUE(direct.answerOne());
    ASSERT_TRUE(QTest::qWaitFor([&] { return label(*section, "keyStatus") == "No key"; }));
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(label(*section, "keyStatus"), "Saving the key…");
    EXPECT_FALSE(save->isEnabled());
    ASSERT_TRUE(direct.answerOne()) << "the save";
    ASSERT_TRUE(direct.answerOne()) << "the look at what it stored";
    ASSERT_TRUE(QTest::qWaitFor([&] { return label(*section, "credentialMessage") == "Key saved"; }));
    EXPECT_EQ(label(*section, "keyStatus"), "Key stored");
    EXPECT_EQ(child<QLineEdit>(*section, "apiKey")->text(), "");

    QTest::mouseClick(child<QPushButton>(*section, "removeKey"), Qt::LeftButton);
    EXPECT_EQ(label(*section, "keyStatus"), "Removing the key…");
    EXPECT_FALSE(child<QPushButton>(*section, "removeKey")->isEnabled());
    ASSERT_TRUE(direct.answerOne());
    ASSERT_TRUE(direct.answerOne());
    ASSERT_TRUE(QTest::qWaitFor([&] { return label(*section, "credentialMessage") == "Key removed"; }));
    EXPECT_EQ(label(*section, "keyStatus"), "No key");

    ASSERT_TRUE(hosted.answerOne());
    EXPECT_TRUE(QTest::qWaitFor([&] { return label(*section, "hostedKeyStatus") == "100/day free"; }));
    section.reset();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(direct.calledOnTheGUIThread());
    EXPECT_FALSE(hosted.calledOnTheGUIThread());
}

} // namespace
} // namespace quillbrae
