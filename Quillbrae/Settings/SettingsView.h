#pragma once

#include "Research/LocalAnalysisBlockingClient.h"
#include "Settings/LocalAnalysisDiagnosticRow.h"
#include "Settings/LocalModelsSection.h"
#include "Settings/ProviderSettingsSection.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSettings;
class QVBoxLayout;

namespace quillbrae {

class AppSettings;

// The settings form: what may leave this computer, which model resolves what remains, how accepted files are named and
// foldered in the library, the on-device model's state, the default library folder and an About block. The controls
// write straight into the shared settings, which store every change at once; the view keeps only what it shows. Two
// views over the same settings follow each other's changes.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    // Both stores must outlive the view; `defaults` holds the library folder's bookmark and the
    // hosted gateway's installation identifier. The local-analysis service, the key stores and the
    // local model servers are the app's own unless others are given.
    SettingsView(AppSettings& settings, QSettings& defaults,
                 LocalAnalysisBlockingClient localAnalysis = LocalAnalysisDiagnosticRow::installedService(),
                 ProviderSettingsSection::KeyStoreLookup keyStores = &SettingsView::appKeyStore,
                 KeyringCalls hostedKeyring = KeyringCalls::of(APIKeyStore::corvane()),
                 LocalModelsSection::Servers localServers = LocalModelsSection::Servers::standard(),
                 QWidget* parent = nullptr);

    static std::optional<KeyringCalls> appKeyStore(LLMProviderID provider);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addSection(QVBoxLayout& form, const QString& header, QWidget* content, const QString& footer);
    QWidget* makePrivacyContent();
    QWidget* makeNamingContent();
    QWidget* makeOnDeviceContent();
    QWidget* makeLibraryContent();
    QWidget* makeAboutContent();

    void showNamingTemplate();
    void showFolderScheme();
    // Asked afresh each time the view is shown: both can change while the app runs.
    void refreshOnDeviceStatus();
    void refreshLibraryPath();

    AppSettings& settings_;
    QSettings& defaults_;
    QCheckBox* allowOnlineLookups_ = nullptr;
    QComboBox* filenameTemplate_ = nullptr;
    QComboBox* folders_ = nullptr;
    QLabel* onDeviceStatus_ = nullptr;
    QLabel* libraryPath_ = nullptr;
};

} // namespace quillbrae
