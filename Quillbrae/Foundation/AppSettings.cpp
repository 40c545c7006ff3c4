/*
 * Loads the user's preferences from a QSettings store into fields once, at construction, and
 * writes each change straight back. Two lenient readers turn whatever the store holds into a bool
 * or a text, so hand-edited or foreign values fall back to a default instead of failing. Every
 * setter goes through one template that stores the value, syncs the store and then emits the
 * matching change signal, but only when the value really changed.
 */
#include "Foundation/AppSettings.h"

#include "Providers/CorvaneClient.h"

#include <QSettings>

namespace quillbrae {
namespace {

// Key names exactly as they appear in the store. The tests and any existing settings file use
// these texts, so renaming one leaves the saved value behind under the old key.
constexpr char kAllowOnlineLookupsKey[] = "allowOnlineLookups";
constexpr char kHasCompletedWelcomeKey[] = "hasCompletedWelcome";
constexpr char kDirectProviderKey[] = "directProvider";
constexpr char kDirectModelAnthropicKey[] = "directModelAnthropic";
constexpr char kDirectModelOpenAIKey[] = "directModelOpenAI";
constexpr char kDirectModelGeminiKey[] = "directModelGemini";
constexpr char kDirectModelCompatibleKey[] = "directModelCompatible";
constexpr char kDirectCompatibleBaseURLKey[] = "directCompatibleBaseURL";
constexpr char kNamingTemplateKey[] = "namingTemplate";
constexpr char kFolderSchemeKey[] = "folderScheme";
constexpr char kCorvaneEndpointKey[] = "corvaneEndpoint";

// A boolean written by us comes back from an INI file as the text "true" or "false"; a number
// counts as true when it is not zero. Anything else (a list, a stray word) reads as false.
bool readBoolean(const QSettings& store, const char* key)
{
    const QVariant value = store.value(key);
    // Chosen by the stored type: an INI store hands every scalar back as text, but a store written
    // with native types can return a bool or a number directly.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        // Case and surrounding spaces are ignored, so " TRUE " counts as true. "false" fails both
        // this test and the number parse below, and so reads as false.
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool isNumber = false;
        // Only a whole integer parses: "1" gives true and "0" gives false, while "2.5" or an empty
        // text fails to parse and gives false.
        const qlonglong number = text.toLongLong(&isNumber);
        return isNumber && number != 0;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble() != 0;
    // Reached by a missing key (an invalid QVariant), by a list such as "a, b" and by a @ByteArray
    // value, so an absent boolean starts false.
    default:
        return false;
    }
}

// A stored number reads as its text; any other kind of value (a list, bytes) gives the default.
QString readText(const QSettings& store, const char* key, const QString& fallback)
{
    const QVariant value = store.value(key);
    switch (value.typeId()) {
    // An empty text is still a QString and comes back empty rather than as the fallback. Only a
    // missing key or a value of another kind gets the fallback.
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        return fallback;
    }
}

} // namespace

// Fills every field in the initialiser list, so the reads happen in member declaration order. The
// boolean settings have no fallback and start false; the endpoint falls back to CorvaneClient's
// default, converted from UTF-8.
AppSettings::AppSettings(QSettings& store, QObject* parent)
    : QObject(parent), store_(store), allowOnlineLookups_(readBoolean(store, kAllowOnlineLookupsKey)),
      hasCompletedWelcome_(readBoolean(store, kHasCompletedWelcomeKey)),
      directProviderRawValue_(readText(store, kDirectProviderKey, QString())),
      directModelAnthropic_(readText(store, kDirectModelAnthropicKey, QStringLiteral("claude-sonnet-5"))),
      directModelOpenAI_(readText(store, kDirectModelOpenAIKey, QStringLiteral("gpt-5.6-terra"))),
      directModelGemini_(readText(store, kDirectModelGeminiKey, QStringLiteral("gemini-3.6-flash"))),
      directModelCompatible_(readText(store, kDirectModelCompatibleKey, QString())),
      directCompatibleBaseURL_(readText(store, kDirectCompatibleBaseURLKey, QString())),
      namingTemplateRawValue_(readText(store, kNamingTemplateKey, QString())),
      folderSchemeRawValue_(readText(store, kFolderSchemeKey, QString())),
      corvaneEndpoint_(readText(store, kCorvaneEndpointKey, QString::fromUtf8(CorvaneClient::defaultEndpoint)))
{
}

const QUrl& AppSettings::privacyPolicyURL()
{
    // Built on the first call and kept for the whole process, so the returned reference stays
    // valid for every caller.
    static const QUrl url(QStringLiteral("https://quillbrae.app/quillbrae/privacy.html"));
    return url;
}

template <typename Value, typename Signal>
void AppSettings::assign(Value& field, const Value& value, const char* key, Signal changed)
{
    // Compared before the assignment, because afterwards the field always equals the value.
    const bool differs = field != value;
    field = value;
    // Written through at once, so a crash right after a change cannot lose it.
    store_.setValue(key, field);
    store_.sync();
    // The signal carries the field only after the store has been synced, so a receiver that reads
    // the store already finds the new value.
    if (differs)
        emit(this->*changed)(field);
}

// Each setter pairs a field with its key and its signal. A mismatched pair here would store the
// value under another setting's key or signal the wrong property.
void AppSettings::setAllowOnlineLookups(bool value)
{
    assign(allowOnlineLookups_, value, kAllowOnlineLookupsKey, &AppSettings::allowOnlineLookupsChanged);
}

void AppSettings::setHasCompletedWelcome(bool value)
{
    assign(hasCompletedWelcome_, value, kHasCompletedWelcomeKey, &AppSettings::hasCompletedWelcomeChanged);
}

void AppSettings::setDirectProviderRawValue(const QString& value)
{
    assign(directProviderRawValue_, value, kDirectProviderKey, &AppSettings::directProviderRawValueChanged);
}

void AppSettings::setDirectModelAnthropic(const QString& value)
{
    assign(directModelAnthropic_, value, kDirectModelAnthropicKey, &AppSettings::directModelAnthropicChanged);
}

void AppSettings::setDirectModelOpenAI(const QString& value)
{
    assign(directModelOpenAI_, value, kDirectModelOpenAIKey, &AppSettings::directModelOpenAIChanged);
}

void AppSettings::setDirectModelGemini(const QString& value)
{
    assign(directModelGemini_, value, kDirectModelGeminiKey, &AppSettings::directModelGeminiChanged);
}

void AppSettings::setDirectModelCompatible(const QString& value)
{
    assign(directModelCompatible_, value, kDirectModelCompatibleKey, &AppSettings::directModelCompatibleChanged);
}

void AppSettings::setDirectCompatibleBaseURL(const QString& value)
{
    assign(directCompatibleBaseURL_, value, kDirectCompatibleBaseURLKey, &AppSettings::directCompatibleBaseURLChanged);
}

void AppSettings::setNamingTemplateRawValue(const QString& value)
{
    assign(namingTemplateRawValue_, value, kNamingTemplateKey, &AppSettings::namingTemplateRawValueChanged);
}

void AppSettings::setFolderSchemeRawValue(const QString& value)
{
    assign(folderSchemeRawValue_, value, kFolderSchemeKey, &AppSettings::folderSchemeRawValueChanged);
}

void AppSettings::setCorvaneEndpoint(const QString& value)
{
    assign(corvaneEndpoint_, value, kCorvaneEndpointKey, &AppSettings::corvaneEndpointChanged);
}

} // namespace quillbrae
