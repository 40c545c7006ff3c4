#pragma once

#include "Foundation/APIKeyStore.h"
#include "Providers/LLMProviderID.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;

namespace quillbrae {

class AppSettings;
class HostedServiceRows;
struct KeyTestState;

// The resolver choice of the settings window: none, one direct provider with its model, base
// address and key, or the hosted gateway. The choice and model settings go straight into the
// settings; keys go to the provider's key store, are never shown and are read only to be tested.
class ProviderSettingsSection : public QWidget {
    Q_OBJECT

public:
    // The key store of a direct provider; none when the provider has none.
    using KeyStoreLookup = std::function<std::optional<APIKeyStore>(LLMProviderID)>;

    // `defaults` holds the hosted gateway's installation identifier and must outlive the section.
    ProviderSettingsSection(AppSettings& settings, QSettings& defaults, KeyStoreLookup keyStores,
                            APIKeyStore hostedKeyStore, QWidget* parent = nullptr);

    // The direct provider the stored choice names; none for the hosted gateway, no choice, or a
    // text that names nothing.
    std::optional<LLMProviderID> selectedProvider() const;

signals:
    // A key test ended and its outcome is shown.
    void keyTestFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSelection();
    void providerChanged();
    void showStoredTexts();
    void refreshProviderKeyState();
    void saveProviderKey(LLMProviderID provider);
    void removeProviderKey(LLMProviderID provider);
    void testProviderKey(LLMProviderID provider);
    void confirmProviderRemoval(LLMProviderID provider);
    void removeProvider(LLMProviderID provider);
    void showKeyTestState(const std::optional<KeyTestState>& state);
    void showCredentialMessage(bool success, const QString& message);
    void clearCredentialMessage();
    void updateKeyButtons();

    AppSettings& settings_;
    KeyStoreLookup keyStores_;
    bool hasProviderKey_ = false;
    bool testing_ = false;
    // Counts provider changes, key saves and removals: a test that ends after one of them is
    // answering for a key or provider no longer shown, and its outcome is dropped.
    int keyGeneration_ = 0;

    QComboBox* provider_ = nullptr;
    QWidget* directRows_ = nullptr;
    QLineEdit* model_ = nullptr;
    QLabel* modelCaption_ = nullptr;
    QWidget* baseURLRows_ = nullptr;
    QLineEdit* baseURL_ = nullptr;
    QLineEdit* keyDraft_ = nullptr;
    QPushButton* saveKey_ = nullptr;
    QPushButton* removeKey_ = nullptr;
    QPushButton* testKey_ = nullptr;
    QLabel* keyStatusSymbol_ = nullptr;
    QLabel* keyStatus_ = nullptr;
    QWidget* keyTestRow_ = nullptr;
    QLabel* keyTestSymbol_ = nullptr;
    QLabel* keyTest_ = nullptr;
    HostedServiceRows* hostedRows_ = nullptr;
    QWidget* credentialRow_ = nullptr;
    QLabel* credentialSymbol_ = nullptr;
    QLabel* credential_ = nullptr;
    QLabel* footer_ = nullptr;
};

} // namespace quillbrae
