/*
 * Drives SettingsView through real widgets and real keyboard and mouse input against an INI file
 * in a temporary directory, then checks both the widgets and what reached disk. Each test gets a
 * fresh fixture, so no stored value carries between tests. The looping tests rewrite a key and
 * rebuild AppSettings before opening each view. The local-model section probes loopback HTTP
 * servers that the fixture starts, and the diagnostic cases swap in scripted or silent service
 * links.
 */
#include "Settings/SettingsView.h"

#include "Foundation/AppSettings.h"
#include "Foundation/BookmarkRecord.h"
#include "Inventory/NamingTemplate.h"
#include "Research/LocalAnalysisError.h"

#include "LocalAnalysisTestPeers.h"
#include "LoopbackHTTPServer.h"
#include "TaskWaiting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// Members are built in declaration order: the HTTP server, then the temporary directory whose path
// the INI file needs, then QSettings, which AppSettings reads. That order has to stay.
class SettingsViewTest : public ::testing::Test {
protected:
    // A view made over what is stored at the moment it is made, as when the window opens.
    std::unique_ptr<SettingsView> openView(LocalAnalysisBlockingClient localAnalysis = unavailableService())
    {
        // Uses the production key lookups, so only the analysis service and the local servers
        // differ from a real window.
        auto view =
            std::make_unique<SettingsView>(*settings, defaults, std::move(localAnalysis), &SettingsView::appKeyStore,
                                           KeyringCalls::of(APIKeyStore::corvane()), localServers());
        view->show();
        // Waiting for exposure means showEvent has run and the layouts have placed the widgets,
        // which the position checks rely on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }
    static LocalAnalysisBlockingClient unavailableService()
    {
        // Every connection attempt throws the unavailable error, standing for a service that
        // cannot start.
        return LocalAnalysisBlockingClient([]() -> std::unique_ptr<LocalAnalysisServiceLink> {
            throw LocalAnalysisError(LocalAnalysisError::Kind::unavailable);
        });
    }
    static QString diagnosticMessage(const QWidget& view)
    {
        return view.findChild<QLabel*>("diagnosticMessage")->text();
    }
    // Only Ollama runs, on a port of the test's own, with one model.
    LocalModelsSection::Servers localServers()
    {
        ollama.serve("GET", "/api/tags", testing::CannedReply{.body = R"({"models":[{"name":"qwen3:8b"}]})"});
        // The temporary server is destroyed at the end of this statement, leaving only its URL for
        // the other two kinds to probe.
        const std::string nothing = testing::LoopbackHTTPServer().baseURL();
        using Kind = DiscoveredLocalModel::LocalServerKind;
        using Shape = LocalModelScout::Probe::Shape;
        return {{
                    {Kind::ollama, ollama.baseURL() + "/api/tags", ollama.baseURL() + "/v1", Shape::ollamaTags},
                    {Kind::lmStudio, nothing + "/v1/models", nothing + "/v1", Shape::openAIList},
                    {Kind::mlxServer, nothing + "/v1/models", nothing + "/v1", Shape::openAIList},
                },
                ollama.baseURL()};
    }
    // Rebuilds AppSettings from what defaults holds, as a restart would.
    void reloadSettings() { settings = std::make_unique<AppSettings>(defaults); }
    // What a later start of the app reads back.
    QVariant stored(const char* key)
    {
        // A second QSettings on the same file sees only what sync wrote to disk, not the first
        // object's in-memory cache.
        defaults.sync();
        return QSettings(defaults.fileName(), QSettings::IniFormat).value(key);
    }
    // Chooses an entry as a user does: from the keyboard, on the focused picker.
    static void choose(QComboBox& picker, int index)
    {
        // Home moves to row 0 and each Down moves one row further; each keyed move emits
        // activated, so every step writes as a user's would. For index 3 that is Home, then three
        // Downs.
        picker.setFocus();
        QTest::keyClick(&picker, Qt::Key_Home);
        for (int step = 0; step < index; ++step)
            QTest::keyClick(&picker, Qt::Key_Down);
    }
    static QString rendered(NamingTemplate naming)
    {
        // These are the same five inputs as the view's sample, so each row can be compared with a
        // name rendered independently.
        return QString::fromStdString(naming.render(std::string("Smith, Ana; Chen, Bo; Ortiz, Cruz"),
                                                    "Deep Learning for Speech", 2021, "pdf", 240));
    }

    testing::LoopbackHTTPServer ollama;
    QTemporaryDir home;
    QSettings defaults{home.filePath("settings.ini"), QSettings::IniFormat};
    std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(defaults);
};

TEST_F(SettingsViewTest, ALocalModelChosenInItsSectionIsTheResolversChoiceAndAnEditThereEndsIt)
{
    auto view = openView();
    auto* localModels = view->findChild<QWidget*>("localModels");
    ASSERT_NE(localModels, nullptr);
    // Positions mapped into view coordinates check the order: privacy above local models, and
    // local models above the resolver.
    EXPECT_LT(view->findChild<QWidget*>("allowOnlineLookups")->mapTo(view.get(), QPoint()).y(),
              localModels->mapTo(view.get(), QPoint()).y());
    EXPECT_LT(localModels->mapTo(view.get(), QPoint()).y(),
              view->findChild<QWidget*>("resolveRemaining")->mapTo(view.get(), QPoint()).y());

    const auto button = [&](const char* name) { return localModels->findChild<QPushButton*>(name); };
    // The button appears only after the probe's tags reply arrives, so the wait is bounded at ten
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button("use") != nullptr; }, 10000));
    QTest::mouseClick(button("use"), Qt::LeftButton);
    auto* model = view->findChild<QLineEdit*>("model");
    // Using the found model fills the resolver with the OpenAI-compatible provider, the model's
    // name and the server's /v1 address.
    EXPECT_EQ(view->findChild<QComboBox*>("provider")->currentData().toString(), "openAICompatible");
    EXPECT_EQ(model->text(), "qwen3:8b");
    EXPECT_EQ(view->findChild<QLineEdit*>("baseURL")->text(), QString::fromStdString(ollama.baseURL() + "/v1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button("stopUsing") != nullptr; }));

    // Each keystroke is written to settings at once; once the name no longer matches the found
    // model, the section offers use again instead of stop.
    model->setFocus();
    QTest::keyClick(model, Qt::Key_End);
    QTest::keyClicks(model, "-q4");
    EXPECT_EQ(settings->directModelCompatible(), "qwen3:8b-q4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return button("use") != nullptr && button("stopUsing") == nullptr; }));
}

TEST_F(SettingsViewTest, AFreshInstallationShowsTheDefaultsAndWritesNothing)
{
    auto view = openView();
    EXPECT_EQ(view->windowTitle(), "Settings");
    EXPECT_FALSE(view->findChild<QCheckBox*>("allowOnlineLookups")->isChecked());
    EXPECT_EQ(view->findChild<QComboBox*>("filenameTemplate")->currentText(),
              rendered(NamingTemplate::authorTitleYear));
    EXPECT_EQ(view->findChild<QComboBox*>("folders")->currentText(), "No folders");
    EXPECT_EQ(view->findChild<QLabel*>("libraryPath")->text(), "Not set");
    EXPECT_FALSE(view->findChild<QLabel*>("diagnosticMessage")->isVisible());
    // The INI file is read back fresh, so any default written while showing would appear as a key.
    defaults.sync();
    EXPECT_TRUE(QSettings(defaults.fileName(), QSettings::IniFormat).allKeys().isEmpty())
        << "showing the settings writes none of them";
}

TEST_F(SettingsViewTest, TheTemplatePickerShowsTheSampleFileNamesAndStoresTheChosenTemplate)
{
    auto view = openView();
    auto* picker = view->findChild<QComboBox*>("filenameTemplate");
    ASSERT_EQ(picker->count(), 5);
    QStringList names;
    for (NamingTemplate naming : NamingTemplate::allCases()) {
        // Row value() shows the sample rendered under that template, and all five names differ.
        EXPECT_EQ(picker->itemText(static_cast<int>(naming.value())), rendered(naming));
        names.append(rendered(naming));
    }
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 5) << "every template gives the sample its own name";
    EXPECT_TRUE(names.first().endsWith(".pdf"));

    // Row 3 is the citekey template; the write is checked both in memory and on disk.
    choose(*picker, 3);
    EXPECT_EQ(settings->namingTemplateRawValue(), "citekey");
    EXPECT_EQ(stored("namingTemplate"), "citekey");
}

TEST_F(SettingsViewTest, AStoredTemplateIsReadByItsExactNameAndLeftAloneUntilChosen)
{
    // Matching is exact and case-sensitive. Differently cased names, an empty value and an unknown
    // name all show row 0, and the stored text is never rewritten.
    const struct {
        const char* stored;
        int shown;
    } cases[] = {
        {"yearAuthorTitle", 2}, {"authorEtAlYearTitle", 4}, {"AuthorTitleYear", 0}, {"yearauthortitle", 0}, {"", 0},
        {"somethingElse", 0},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.stored);
        defaults.setValue("namingTemplate", QString::fromUtf8(entry.stored));
        reloadSettings();
        auto view = openView();
        EXPECT_EQ(view->findChild<QComboBox*>("filenameTemplate")->currentIndex(), entry.shown);
        EXPECT_EQ(stored("namingTemplate"), QString::fromUtf8(entry.stored));
    }
}

TEST_F(SettingsViewTest, TheFolderPickerSelectsOnlyTheLayoutsItOffers)
{
    // Only the five offered raw values select a row; "collection", a capitalised name and a slash
    // form leave index -1 with empty text.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"", "No folders"},     {"author", "Author"}, {"year", "Year"}, {"authorYear", "Author/Year"},
        {"journal", "Journal"}, {"collection", ""},   {"Author", ""},   {"author/year", ""},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.stored);
        defaults.setValue("folderScheme", QString::fromUtf8(entry.stored));
        reloadSettings();
        auto view = openView();
        auto* picker = view->findChild<QComboBox*>("folders");
        EXPECT_EQ(picker->currentText(), entry.shown);
        EXPECT_EQ(picker->currentIndex() == -1, QString::fromUtf8(entry.shown).isEmpty());
        EXPECT_EQ(stored("folderScheme"), QString::fromUtf8(entry.stored));
    }
}

TEST_F(SettingsViewTest, ChoosingAFolderLayoutStoresItsRawValue)
{
    // Starting from a layout the picker does not offer shows that a choice replaces it: row 3
    // stores authorYear, and row 0 stores an empty string.
    defaults.setValue("folderScheme", "collection");
    reloadSettings();
    auto view = openView();
    auto* picker = view->findChild<QComboBox*>("folders");
    choose(*picker, 3);
    EXPECT_EQ(picker->currentText(), "Author/Year");
    EXPECT_EQ(stored("folderScheme"), "authorYear");
    choose(*picker, 0);
    EXPECT_EQ(stored("folderScheme"), "");
    EXPECT_EQ(settings->folderSchemeRawValue(), "");
}

TEST_F(SettingsViewTest, TwoViewsOverTheSameSettingsFollowEachOther)
{
    // Set before either view exists, so both start checked.
    settings->setAllowOnlineLookups(true);
    auto window = openView();
    auto page = openView();
    auto* windowToggle = window->findChild<QCheckBox*>("allowOnlineLookups");
    auto* pageToggle = page->findChild<QCheckBox*>("allowOnlineLookups");
    ASSERT_TRUE(pageToggle->isChecked());

    windowToggle->setFocus();
    // Space on the focused box acts as a user click: it writes to settings and disk, and the other
    // view follows through the change signal.
    QTest::keyClick(windowToggle, Qt::Key_Space);
    EXPECT_FALSE(settings->allowOnlineLookups());
    EXPECT_EQ(stored("allowOnlineLookups"), false);
    EXPECT_FALSE(pageToggle->isChecked());

    // The pickers follow too: row 1 chosen in one view becomes row 1 in the other, and folders row
    // 4 shows Journal in both.
    choose(*page->findChild<QComboBox*>("filenameTemplate"), 1);
    EXPECT_EQ(window->findChild<QComboBox*>("filenameTemplate")->currentIndex(), 1);
    choose(*page->findChild<QComboBox*>("folders"), 4);
    EXPECT_EQ(window->findChild<QComboBox*>("folders")->currentText(), "Journal");
}

TEST_F(SettingsViewTest, TheLibraryRowShowsTheFolderPathAsItIs)
{
    // A space, a percent sign and a hash check that the path is shown as typed, neither decoded
    // nor read as markup.
    const QString folder = home.filePath("My Library 100% #1");
    ASSERT_TRUE(QDir().mkpath(folder));
    defaults.setValue("defaultLibraryBookmark", BookmarkRecord::make(folder));
    auto view = openView();
    auto* path = view->findChild<QLabel*>("libraryPath");
    EXPECT_EQ(path->text(), folder);
    EXPECT_EQ(path->textFormat(), Qt::PlainText);

    // Bytes that are not a bookmark fail to resolve; hiding and showing again fires showEvent,
    // which looks the folder up anew.
    defaults.setValue("defaultLibraryBookmark", QByteArray("not a bookmark"));
    view->hide();
    view->show();
    EXPECT_EQ(path->text(), "Not set") << "the folder is looked up again each time the view is shown";
}

TEST_F(SettingsViewTest, TheOnDeviceRowAndTheAboutBlockSayWhatThisComputerOffers)
{
    auto view = openView();
    // This expects the ready status, so it holds only where the gate reports ready.
    EXPECT_EQ(view->findChild<QLabel*>("onDeviceStatus")->text(),
              "Available \u2014 titles, authors and years are read from each paper's page layout on this computer");
    auto* privacy = view->findChild<QLabel*>("privacyPolicy");
    EXPECT_TRUE(privacy->text().contains("href=\"https://"));
    // Only the scheme and the end of the path are checked, including the quote that closes the
    // href.
    EXPECT_TRUE(privacy->text().contains("/quillbrae/privacy.html\""));
    EXPECT_TRUE(privacy->openExternalLinks());
}

TEST_F(SettingsViewTest, TheDiagnosticShowsWhatTheServiceSaysOrWhyItSaidNothing)
{
    using namespace std::chrono_literals;
    const struct {
        const char* name;
        LocalAnalysisBlockingClient service;
        const char* shown;
    } cases[] = {
        {"answering", LocalAnalysisBlockingClient([] {
             return std::make_unique<ScriptedServiceLink>(answering("quillbrae-local/1.4.2"),
                                                          std::make_shared<ReceivedFrames>());
         }),
         "Ready: quillbrae-local/1.4.2"},
        {"not starting", unavailableService(), "Local analysis is unavailable."},
        {"never answering",
         LocalAnalysisBlockingClient([] { return std::make_unique<SilentProcessLink>(); }, {.quickCall = 300ms}),
         "Local analysis is unavailable."},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        auto view = openView(entry.service);
        auto* run = view->findChild<QPushButton*>("runDiagnostic");
        QTest::mouseClick(run, Qt::LeftButton);
        // The first press shows the checking text at once and leaves the button enabled, so the
        // second press starts another check while the first is still running.
        EXPECT_EQ(diagnosticMessage(*view), "Checking local analysis…");
        EXPECT_TRUE(run->isEnabled());
        QTest::mouseClick(run, Qt::LeftButton);
        // Waits up to ten seconds for the final text from either check.
        EXPECT_TRUE(QTest::qWaitFor([&] { return diagnosticMessage(*view) != "Checking local analysis…"; }, 10000));
        EXPECT_EQ(diagnosticMessage(*view), entry.shown);
        // Each check runs on the thread pool and shows its end through the main thread's queue.
        testing::drainRuns();
        EXPECT_EQ(diagnosticMessage(*view), entry.shown) << "the second press ends with the same one text";
    }
}

} // namespace
} // namespace quillbrae
