#pragma once

#include "Providers/LLMProviderID.h"
#include "Settings/KeyringCalls.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QVBoxLayout;

namespace quillbrae {

class AppSettings;
class HostedServiceRows;
struct KeyTestState;

// The resolver choice of the settings window: none, one direct provider with its model, base
// address and key, or the hosted gateway. The choice and model settings go straight into the
// settings; keys go to the provider's key store, are never shown and are read only to be tested.
// The keyring is asked on a pool thread, so a slow or locked one never holds up the window: while
// it has not answered, the section says what it waits for and the key buttons wait too.
class ProviderSettingsSection : public QWidget {
    Q_OBJECT

public:
    // The keyring calls for a direct provider's key; none when the provider has no key store.
    using KeyStoreLookup = std::function<std::optional<KeyringCalls>(LLMProviderID)>;

    // `defaults` holds the hosted gateway's installation identifier and must outlive the section.
    ProviderSettingsSection(AppSettings& settings, QSettings& defaults, KeyStoreLookup keyStores,
                            KeyringCalls hostedKeyring, QWidget* parent = nullptr);

    // The direct provider the stored choice names; none for the hosted gateway, no choice, or a
    // text that names nothing.
    std::optional<LLMProviderID> selectedProvider() const;

signals:
    // A key test ended and its outcome is shown.
    void keyTestFinished();
    // The keyring answered and the section shows whether the provider's key is stored.
    void keyStateShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    using Waiting = KeyringWait;
    // What a key test found: no key to test, or the test's outcome (null for a valid key).
    struct KeyTestOutcome {
        bool hadKey = false;
        std::exception_ptr failure;
    };

    static QCoro::Task<> checkKey(QPointer<ProviderSettingsSection> section, KeyringCalls keyring, int request);
    static QCoro::Task<> changeKey(QPointer<ProviderSettingsSection> section, KeyringCalls keyring,
                                   std::optional<QString> key, int request);
    static QCoro::Task<> removeProviderAndKey(QPointer<ProviderSettingsSection> section, KeyringCalls keyring,
                                              LLMProviderID provider, int request);
    // Reads the key and asks the provider whether it takes it, both on a pool thread.
    static QCoro::Task<> runKeyTest(QPointer<ProviderSettingsSection> section, KeyringCalls keyring,
                                    LLMProviderID provider, std::string model, std::optional<std::string> baseURL,
                                    int generation);
    // The section's parts from top to bottom; Tab follows the order they are built in.
    QFormLayout* buildProviderPicker();
    QWidget* buildDirectRows();
    void addModelRows(QFormLayout& direct);
    QWidget* buildBaseURLRows();
    QWidget* buildKeyRow();
    void addMessageRows(QVBoxLayout& layout);
    // The fields and the settings follow each other; the key buttons act on the selected provider.
    void connectFields();
    void connectKeyButtons();
    // Starts a new request to the keyring; answers to earlier ones are dropped.
    int ask(Waiting waiting);
    // The keyring answered the latest request.
    void showAnswer(bool hasKey);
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
    // Unknown until the keyring first answers.
    std::optional<bool> hasProviderKey_;
    Waiting waiting_ = Waiting::none;
    int keyRequest_ = 0;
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
    QPushButton* removeProvider_ = nullptr;
    HostedServiceRows* hostedRows_ = nullptr;
    QWidget* credentialRow_ = nullptr;
    QLabel* credentialSymbol_ = nullptr;
    QLabel* credential_ = nullptr;
    QLabel* footer_ = nullptr;
};

} // namespace quillbrae
