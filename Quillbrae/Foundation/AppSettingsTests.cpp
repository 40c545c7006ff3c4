/*
 * Tests AppSettings against real INI files. The cases are defaults from a fresh store,
 * write-through and reload for each setting, an equal value that is written again without a
 * signal, empty and unrecognised texts, and badly typed stored values. A table of SettingCase rows
 * lets the per-setting tests loop over every setting through type-erased setters and getters. Each
 * reload builds a fresh QSettings and a fresh AppSettings on the same file, so a reload behaves
 * like a new launch.
 */
#include "Foundation/AppSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quillbrae {
namespace {

// Each test works on its own INI file in a temporary folder.
class AppSettingsTest : public ::testing::Test {
protected:
    // Every store a test opens points at this one path, so a later store reads what an earlier one
    // wrote.
    QString path() const { return folder_.filePath("settings.ini"); }
    // Returned as a unique_ptr so that a test can destroy the store at the end of a scope and open
    // a new one on the same file.
    std::unique_ptr<QSettings> openStore() const { return std::make_unique<QSettings>(path(), QSettings::IniFormat); }

    // Removed together with its contents when the fixture is destroyed, so no two tests share a
    // file.
    QTemporaryDir folder_;
};

TEST_F(AppSettingsTest, AFreshStoreGivesTheDefaultsAndIsNotWritten)
{
    auto store = openStore();
    AppSettings settings(*store);

    EXPECT_FALSE(settings.allowOnlineLookups());
    EXPECT_FALSE(settings.hasCompletedWelcome());
    EXPECT_EQ(settings.directProviderRawValue(), "");
    EXPECT_EQ(settings.directModelAnthropic(), "claude-sonnet-5");
    EXPECT_EQ(settings.directModelOpenAI(), "gpt-5.6-terra");
    EXPECT_EQ(settings.directModelGemini(), "gemini-3.6-flash");
    EXPECT_EQ(settings.directModelCompatible(), "");
    EXPECT_EQ(settings.directCompatibleBaseURL(), "");
    EXPECT_EQ(settings.namingTemplateRawValue(), "");
    EXPECT_EQ(settings.folderSchemeRawValue(), "");
    // Must match CorvaneClient::defaultEndpoint, which the constructor uses as this setting's
    // fallback.
    EXPECT_EQ(settings.corvaneEndpoint(), "https://gateway.quillbrae.example/v1/citations/extract");

    // Syncing forces out any pending write. The file must still not exist afterwards, which shows
    // that constructing and reading wrote nothing.
    store->sync();
    EXPECT_TRUE(store->allKeys().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path()));
}

// One row per setting: its key, a value other than the default, and how to set and read it.
struct SettingCase {
    const char* key;
    QVariant value;
    // Setter and getter go through QVariant, so bool and text settings fit in one table; each
    // wrapper converts to the setter's own type.
    std::function<void(AppSettings&, const QVariant&)> set;
    std::function<QVariant(const AppSettings&)> get;
    // A SIGNAL() string, the form the string-based QSignalSpy constructor takes.
    const char* changedSignal;
};

std::vector<SettingCase> settingCases()
{
    // Adapts a text setter and getter pair to the QVariant form; the getter's const reference is
    // copied into the QVariant it returns.
    auto text = [](void (AppSettings::*setter)(const QString&), const QString& (AppSettings::*getter)() const) {
        return std::pair{std::function<void(AppSettings&, const QVariant&)>(
                             [setter](AppSettings& s, const QVariant& v) { (s.*setter)(v.toString()); }),
                         std::function<QVariant(const AppSettings&)>(
                             [getter](const AppSettings& s) { return QVariant((s.*getter)()); })};
    };
    // The same adapter for the boolean settings; the QVariant is converted with toBool before the
    // setter is called.
    auto boolean = [](void (AppSettings::*setter)(bool), bool (AppSettings::*getter)() const) {
        return std::pair{std::function<void(AppSettings&, const QVariant&)>(
                             [setter](AppSettings& s, const QVariant& v) { (s.*setter)(v.toBool()); }),
                         std::function<QVariant(const AppSettings&)>(
                             [getter](const AppSettings& s) { return QVariant((s.*getter)()); })};
    };
    // Takes the pair from either adapter through auto, so one row helper builds both kinds of row.
    auto row = [](const char* key, QVariant value, auto accessors, const char* changedSignal) {
        return SettingCase{key, std::move(value), accessors.first, accessors.second, changedSignal};
    };
    return {
        row("allowOnlineLookups", true, boolean(&AppSettings::setAllowOnlineLookups, &AppSettings::allowOnlineLookups),
            SIGNAL(allowOnlineLookupsChanged(bool))),
        row("hasCompletedWelcome", true,
            boolean(&AppSettings::setHasCompletedWelcome, &AppSettings::hasCompletedWelcome),
            SIGNAL(hasCompletedWelcomeChanged(bool))),
        row("directProvider", "corvane",
            text(&AppSettings::setDirectProviderRawValue, &AppSettings::directProviderRawValue),
            SIGNAL(directProviderRawValueChanged(QString))),
        row("directModelAnthropic", "claude-opus-9",
            text(&AppSettings::setDirectModelAnthropic, &AppSettings::directModelAnthropic),
            SIGNAL(directModelAnthropicChanged(QString))),
        row("directModelOpenAI", "gpt-x", text(&AppSettings::setDirectModelOpenAI, &AppSettings::directModelOpenAI),
            SIGNAL(directModelOpenAIChanged(QString))),
        row("directModelGemini", "gemini-pro",
            text(&AppSettings::setDirectModelGemini, &AppSettings::directModelGemini),
            SIGNAL(directModelGeminiChanged(QString))),
        row("directModelCompatible", "llama3:8b",
            text(&AppSettings::setDirectModelCompatible, &AppSettings::directModelCompatible),
            SIGNAL(directModelCompatibleChanged(QString))),
        row("directCompatibleBaseURL", "http://localhost:11434/v1",
            text(&AppSettings::setDirectCompatibleBaseURL, &AppSettings::directCompatibleBaseURL),
            SIGNAL(directCompatibleBaseURLChanged(QString))),
        row("namingTemplate", "citekey",
            text(&AppSettings::setNamingTemplateRawValue, &AppSettings::namingTemplateRawValue),
            SIGNAL(namingTemplateRawValueChanged(QString))),
        row("folderScheme", "authorYear",
            text(&AppSettings::setFolderSchemeRawValue, &AppSettings::folderSchemeRawValue),
            SIGNAL(folderSchemeRawValueChanged(QString))),
        row("corvaneEndpoint", "http://127.0.0.1:8080/v1/citations/extract",
            text(&AppSettings::setCorvaneEndpoint, &AppSettings::corvaneEndpoint),
            SIGNAL(corvaneEndpointChanged(QString))),
    };
}

TEST_F(AppSettingsTest, EachSettingIsWrittenUnderItsKeyAndReadBackByTheNextLaunch)
{
    for (const auto& c : settingCases()) {
        SCOPED_TRACE(c.key);
        {
            // The inner scope destroys both the AppSettings and its store before anything reads
            // the file again.
            auto store = openStore();
            AppSettings settings(*store);
            QSignalSpy changed(&settings, c.changedSignal);
            c.set(settings, c.value);
            EXPECT_EQ(c.get(settings), c.value);
            // Exactly one signal is expected, because every table value differs from that
            // setting's default.
            EXPECT_EQ(changed.count(), 1);
            // Stops the case here when the spy is empty, so the first() calls below never run on
            // an empty list.
            ASSERT_FALSE(changed.isEmpty());
            EXPECT_EQ(changed.first().first(), c.value);
        }
        // Written at once: another reader of the file sees it while the first store is gone.
        QSettings reader(path(), QSettings::IniFormat);
        // Compared as text, since an INI file gives a stored bool back as the string "true".
        EXPECT_EQ(reader.value(c.key).toString(), c.value.toString());

        // Reading the value back through a new AppSettings shows that the setter and the
        // constructor use the same key.
        auto store = openStore();
        AppSettings relaunched(*store);
        EXPECT_EQ(c.get(relaunched), c.value);
    }
}

TEST_F(AppSettingsTest, AnEqualValueIsWrittenAgainButSignalsNothing)
{
    for (const auto& c : settingCases()) {
        SCOPED_TRACE(c.key);
        auto store = openStore();
        AppSettings settings(*store);
        const QVariant current = c.get(settings);
        // The key is removed from the store only, while the field keeps its value. The equal set
        // that follows must therefore emit no signal and still put the key back.
        store->remove(c.key);

        QSignalSpy changed(&settings, c.changedSignal);
        c.set(settings, current);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_TRUE(store->contains(c.key));
        EXPECT_EQ(c.get(settings), current);
    }
}

TEST_F(AppSettingsTest, AnEmptyTextIsStoredAsEmptyNotAsTheDefault)
{
    {
        auto store = openStore();
        AppSettings settings(*store);
        // The empty text differs from the default, so it is stored. On relaunch readText finds an
        // empty QString rather than a missing key and keeps it.
        settings.setDirectModelAnthropic("");
        EXPECT_EQ(settings.directModelAnthropic(), "");
    }
    auto store = openStore();
    AppSettings relaunched(*store);
    EXPECT_EQ(relaunched.directModelAnthropic(), "");
}

TEST_F(AppSettingsTest, UnrecognisedTextsAreKeptAsTheyAre)
{
    {
        // A plain QSettings writes the raw texts and is destroyed, which syncs it, before
        // AppSettings opens the file.
        QSettings writer(path(), QSettings::IniFormat);
        writer.setValue("directProvider", "openai");
        writer.setValue("namingTemplate", "noSuchTemplate");
        writer.setValue("folderScheme", "Author");
    }
    auto store = openStore();
    AppSettings settings(*store);
    EXPECT_EQ(settings.directProviderRawValue(), "openai");
    EXPECT_EQ(settings.namingTemplateRawValue(), "noSuchTemplate");
    EXPECT_EQ(settings.folderSchemeRawValue(), "Author");
}

// The result expected once the file holds iniLine: the boolean setting and the directModelGemini
// text.
struct StoredValueCase {
    const char* iniLine;
    bool allowOnlineLookups;
    QString directModelGemini;
};

// Values as a person or another program may have left them in the file.
const StoredValueCase kStoredValueCases[] = {
    {"allowOnlineLookups=true\ndirectModelGemini=gemini-2", true, "gemini-2"},
    {"allowOnlineLookups=false", false, "gemini-3.6-flash"},
    {"allowOnlineLookups=1\ndirectModelGemini=42", true, "42"},
    {"allowOnlineLookups=0", false, "gemini-3.6-flash"},
    {"allowOnlineLookups=maybe", false, "gemini-3.6-flash"},
    {"allowOnlineLookups=a, b\ndirectModelGemini=a, b", false, "gemini-3.6-flash"},
    {"allowOnlineLookups=@ByteArray(true)\ndirectModelGemini=@ByteArray(x)", false, "gemini-3.6-flash"},
    {"allowOnlineLookups=\ndirectModelGemini=", false, ""},
};

TEST_F(AppSettingsTest, StoredValuesOfTheWrongKindReadAsTheDefault)
{
    // Traced through the readers: "a, b" parses as a list and "@ByteArray(...)" as bytes, so both
    // settings take their defaults. "42" is text and is kept as it is. An empty value is an empty
    // text, so the boolean reads false while the model stays empty.
    for (const auto& c : kStoredValueCases) {
        SCOPED_TRACE(c.iniLine);
        QFile file(path());
        // Truncate makes each case start from an empty file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Top-level keys live under the General section in an INI file that QSettings reads.
        file.write(QByteArray("[General]\n") + c.iniLine + "\n");
        file.close();

        // A new store for each case, opened after the file was written, so it reads this case's
        // contents.
        auto store = openStore();
        AppSettings settings(*store);
        EXPECT_EQ(settings.allowOnlineLookups(), c.allowOnlineLookups);
        EXPECT_EQ(settings.directModelGemini(), c.directModelGemini);
    }
}

} // namespace
} // namespace quillbrae
