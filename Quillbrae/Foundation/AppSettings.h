#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QSettings;

namespace quillbrae {

// The user's persistent preferences. Each value is read once from the settings store when the
// object is built and written back on every assignment. The text settings hold raw names that
// their readers interpret; an unrecognised text is kept as it is and never fails.
//
// One instance lives for the whole process; it is used on the UI thread only.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        bool allowOnlineLookups READ allowOnlineLookups WRITE setAllowOnlineLookups NOTIFY allowOnlineLookupsChanged)
    Q_PROPERTY(bool hasCompletedWelcome READ hasCompletedWelcome WRITE setHasCompletedWelcome NOTIFY
                   hasCompletedWelcomeChanged)
    Q_PROPERTY(QString directProviderRawValue READ directProviderRawValue WRITE setDirectProviderRawValue NOTIFY
                   directProviderRawValueChanged)
    Q_PROPERTY(QString directModelAnthropic READ directModelAnthropic WRITE setDirectModelAnthropic NOTIFY
                   directModelAnthropicChanged)
    Q_PROPERTY(
        QString directModelOpenAI READ directModelOpenAI WRITE setDirectModelOpenAI NOTIFY directModelOpenAIChanged)
    Q_PROPERTY(
        QString directModelGemini READ directModelGemini WRITE setDirectModelGemini NOTIFY directModelGeminiChanged)
    Q_PROPERTY(QString directModelCompatible READ directModelCompatible WRITE setDirectModelCompatible NOTIFY
                   directModelCompatibleChanged)
    Q_PROPERTY(QString directCompatibleBaseURL READ directCompatibleBaseURL WRITE setDirectCompatibleBaseURL NOTIFY
                   directCompatibleBaseURLChanged)
    Q_PROPERTY(QString namingTemplateRawValue READ namingTemplateRawValue WRITE setNamingTemplateRawValue NOTIFY
                   namingTemplateRawValueChanged)
    Q_PROPERTY(QString folderSchemeRawValue READ folderSchemeRawValue WRITE setFolderSchemeRawValue NOTIFY
                   folderSchemeRawValueChanged)
    Q_PROPERTY(QString corvaneEndpoint READ corvaneEndpoint WRITE setCorvaneEndpoint NOTIFY corvaneEndpointChanged)

public:
    // Reads every setting from `store` at once and writes nothing to it. The store must outlive
    // the settings; the app passes its standard QSettings, tests a temporary file.
    explicit AppSettings(QSettings& store, QObject* parent = nullptr);

    // The privacy page the settings window links to.
    static const QUrl& privacyPolicyURL();

    bool allowOnlineLookups() const { return allowOnlineLookups_; }
    bool hasCompletedWelcome() const { return hasCompletedWelcome_; }
    const QString& directProviderRawValue() const { return directProviderRawValue_; }
    const QString& directModelAnthropic() const { return directModelAnthropic_; }
    const QString& directModelOpenAI() const { return directModelOpenAI_; }
    const QString& directModelGemini() const { return directModelGemini_; }
    const QString& directModelCompatible() const { return directModelCompatible_; }
    const QString& directCompatibleBaseURL() const { return directCompatibleBaseURL_; }
    const QString& namingTemplateRawValue() const { return namingTemplateRawValue_; }
    const QString& folderSchemeRawValue() const { return folderSchemeRawValue_; }
    // The hosted gateway's citation-extraction address; the maker's own unless changed.
    const QString& corvaneEndpoint() const { return corvaneEndpoint_; }

    // Every setter writes the value to the store at once, even an equal one; only a different
    // value emits the setting's change signal.
    void setAllowOnlineLookups(bool value);
    void setHasCompletedWelcome(bool value);
    void setDirectProviderRawValue(const QString& value);
    void setDirectModelAnthropic(const QString& value);
    void setDirectModelOpenAI(const QString& value);
    void setDirectModelGemini(const QString& value);
    void setDirectModelCompatible(const QString& value);
    void setDirectCompatibleBaseURL(const QString& value);
    void setNamingTemplateRawValue(const QString& value);
    void setFolderSchemeRawValue(const QString& value);
    void setCorvaneEndpoint(const QString& value);

signals:
    void allowOnlineLookupsChanged(bool value);
    void hasCompletedWelcomeChanged(bool value);
    void directProviderRawValueChanged(const QString& value);
    void directModelAnthropicChanged(const QString& value);
    void directModelOpenAIChanged(const QString& value);
    void directModelGeminiChanged(const QString& value);
    void directModelCompatibleChanged(const QString& value);
    void directCompatibleBaseURLChanged(const QString& value);
    void namingTemplateRawValueChanged(const QString& value);
    void folderSchemeRawValueChanged(const QString& value);
    void corvaneEndpointChanged(const QString& value);

private:
    template <typename Value, typename Signal>
    void assign(Value& field, const Value& value, const char* key, Signal changed);

    QSettings& store_;
    bool allowOnlineLookups_;
    bool hasCompletedWelcome_;
    QString directProviderRawValue_;
    QString directModelAnthropic_;
    QString directModelOpenAI_;
    QString directModelGemini_;
    QString directModelCompatible_;
    QString directCompatibleBaseURL_;
    QString namingTemplateRawValue_;
    QString folderSchemeRawValue_;
    QString corvaneEndpoint_;
};

} // namespace quillbrae
