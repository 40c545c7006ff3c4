/*
 * Builds the resolver part of the settings: a provider picker (none, four direct providers or the
 * hosted service), the model, base address and API key rows for a direct provider, hosted rows,
 * and caption rows for results. The picker, model and base address fields write AppSettings and
 * follow its change signals, so edits made elsewhere show here. Keyring checks, saves, removals
 * and key tests run off the main thread as coroutines holding a QPointer to the section;
 * keyRequest_ and keyGeneration_ drop any answer that a later request or a provider change has
 * made stale. The keyring is first asked when the section is shown.
 */
#include "Settings/ProviderSettingsSection.h"

#include "Foundation/AppSettings.h"
#include "Foundation/DirectModelSetting.h"
#include "Foundation/OffMainThread.h"
#include "Platform/URLSessionFetcher.h"
#include "Providers/LLMProviderConfiguration.h"
#include "Providers/LLMProviderFactory.h"
#include "Resolution/DirectLLMCoordinator.h"
#include "Settings/HostedServiceRows.h"
#include "Settings/KeyTestState.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quillbrae {
namespace {

// The stored provider value for the hosted choice; showSelection tests for it apart from the
// direct providers.
const QString kHostedRawValue = QStringLiteral("corvane");

QString text(std::string_view value)
{
    // The length is passed explicitly because a string_view need not end in a null character.
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

void showStatus(QLabel& symbol, QLabel& label, SystemSymbol mark, Tone tone, const QString& message)
{
    // The symbol is drawn one text line high in the tone's color from the label's palette, at the
    // label's device pixel ratio so it stays sharp on high-density screens.
    symbol.setPixmap(
        symbolPixmap(mark, toneColor(tone, label.palette()), label.fontMetrics().height(), label.devicePixelRatioF()));
    label.setText(message);
    applyTone(label, tone);
}

// A caption row of a symbol and a plain text.
QWidget* statusRow(QLabel*& symbol, QLabel*& label, const char* name)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    symbol = new QLabel;
    label = plainLabel({}, captionFont(row->font()), Tone::secondary, nullptr);
    label->setObjectName(QLatin1String(name));
    layout->addWidget(symbol);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

ProviderSettingsSection::ProviderSettingsSection(AppSettings& settings, QSettings& defaults, KeyStoreLookup keyStores,
                                                 KeyringCalls hostedKeyring, QWidget* parent)
    : QWidget(parent), settings_(settings), keyStores_(std::move(keyStores))
{
    // Every widget is built before connectFields, connectKeyButtons and showSelection run, since
    // each of them touches the pickers, fields and hostedRows_.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buildProviderPicker());
    layout->addWidget(buildDirectRows());
    hostedRows_ = new HostedServiceRows(std::move(hostedKeyring), defaults);
    layout->addWidget(hostedRows_);
    addMessageRows(*layout);

    connectFields();
    connectKeyButtons();

    showKeyTestState(std::nullopt);
    clearCredentialMessage();
    // The keyring is first asked once the section is shown.
    waiting_ = Waiting::checking;
    showSelection();
}

QFormLayout* ProviderSettingsSection::buildProviderPicker()
{
    auto* pickerRow = new QFormLayout;
    provider_ = new QComboBox;
    provider_->setObjectName(QStringLiteral("provider"));
    provider_->setAccessibleName(tr("Provider"));
    // "None" carries an empty value, matching an unset provider setting; each direct provider
    // carries its raw value, which showSelection finds again with findData.
    provider_->addItem(tr("None"), QString());
    for (LLMProviderID id :
         {LLMProviderID::anthropic, LLMProviderID::openAI, LLMProviderID::gemini, LLMProviderID::openAICompatible})
        provider_->addItem(text(displayName(id)), text(rawValue(id)));
    provider_->insertSeparator(provider_->count());
    provider_->addItem(tr("Quillbrae hosted"), kHostedRawValue);
    pickerRow->addRow(tr("Provider"), provider_);
    return pickerRow;
}

QWidget* ProviderSettingsSection::buildDirectRows()
{
    directRows_ = new QWidget;
    auto* direct = new QFormLayout(directRows_);
    direct->setContentsMargins(0, 0, 0, 0);
    addModelRows(*direct);
    direct->addRow(buildBaseURLRows());

    keyDraft_ = new QLineEdit;
    keyDraft_->setObjectName(QStringLiteral("apiKey"));
    keyDraft_->setAccessibleName(tr("API key"));
    keyDraft_->setEchoMode(QLineEdit::Password);
    direct->addRow(tr("API key"), keyDraft_);
    direct->addRow(buildKeyRow());

    keyTestRow_ = statusRow(keyTestSymbol_, keyTest_, "keyTest");
    direct->addRow(keyTestRow_);

    removeProvider_ = new QPushButton(tr("Remove Provider…"));
    removeProvider_->setObjectName(QStringLiteral("removeProvider"));
    applyTone(*removeProvider_, Tone::destructive);
    direct->addRow(removeProvider_);
    return directRows_;
}

void ProviderSettingsSection::addModelRows(QFormLayout& direct)
{
    model_ = new QLineEdit;
    model_->setObjectName(QStringLiteral("model"));
    model_->setAccessibleName(tr("Model"));
    direct.addRow(tr("Model"), model_);
    modelCaption_ = plainLabel({}, captionFont(font()), Tone::secondary, nullptr);
    modelCaption_->setObjectName(QStringLiteral("modelCaption"));
    // An empty label puts the caption under the field instead of under the labels.
    direct.addRow(QString(), modelCaption_);
}

QWidget* ProviderSettingsSection::buildBaseURLRows()
{
    // Has its own widget so showSelection can hide the base address and its hint together for
    // every provider but the compatible one.
    baseURLRows_ = new QWidget;
    auto* baseURLForm = new QFormLayout(baseURLRows_);
    baseURLForm->setContentsMargins(0, 0, 0, 0);
    baseURL_ = new QLineEdit;
    baseURL_->setObjectName(QStringLiteral("baseURL"));
    baseURL_->setAccessibleName(tr("Base URL"));
    baseURL_->setPlaceholderText(QStringLiteral("http://localhost:11434/v1"));
    baseURLForm->addRow(tr("Base URL"), baseURL_);
    baseURLForm->addRow(QString(),
                        plainLabel(tr("Works with any OpenAI-compatible server, including local ones like Ollama."),
                                   captionFont(font()), Tone::secondary, nullptr));
    return baseURLRows_;
}

// Remove Key and Test are shown only while a key is stored; see updateKeyButtons.
QWidget* ProviderSettingsSection::buildKeyRow()
{
    auto* keyRow = new QWidget;
    auto* keyLayout = new QHBoxLayout(keyRow);
    keyLayout->setContentsMargins(0, 0, 0, 0);
    saveKey_ = new QPushButton(tr("Save Key"));
    saveKey_->setObjectName(QStringLiteral("saveKey"));
    removeKey_ = new QPushButton(tr("Remove Key"));
    removeKey_->setObjectName(QStringLiteral("removeKey"));
    applyTone(*removeKey_, Tone::destructive);
    testKey_ = new QPushButton(tr("Test"));
    testKey_->setObjectName(QStringLiteral("testKey"));
    keyLayout->addWidget(saveKey_);
    keyLayout->addWidget(removeKey_);
    keyLayout->addWidget(testKey_);
    keyLayout->addStretch();
    keyStatusSymbol_ = new QLabel;
    keyStatus_ = plainLabel({}, captionFont(font()), Tone::secondary, nullptr);
    keyStatus_->setObjectName(QStringLiteral("keyStatus"));
    keyLayout->addWidget(keyStatusSymbol_);
    keyLayout->addWidget(keyStatus_);
    return keyRow;
}

void ProviderSettingsSection::addMessageRows(QVBoxLayout& layout)
{
    // Key save and removal results and the hosted rows' credential messages share this row.
    credentialRow_ = statusRow(credentialSymbol_, credential_, "credentialMessage");
    layout.addWidget(credentialRow_);
    footer_ = plainLabel({}, captionFont(font()), Tone::secondary, nullptr);
    footer_->setObjectName(QStringLiteral("resolverFooter"));
    layout.addWidget(footer_);
}

void ProviderSettingsSection::connectFields()
{
    // Only the user's choice writes the setting; showing the stored choice never does.
    connect(provider_, &QComboBox::activated, this,
            [this](int index) { settings_.setDirectProviderRawValue(provider_->itemData(index).toString()); });
    // Runs on every change of the provider setting, from this picker or from any other writer.
    connect(&settings_, &AppSettings::directProviderRawValueChanged, this, &ProviderSettingsSection::providerChanged);
    // The model and the base address have other writers (another settings view, the local models
    // section); the fields follow them, leaving a field alone that already shows the value so the
    // user's cursor stays put while typing.
    for (auto changed : {&AppSettings::directModelAnthropicChanged, &AppSettings::directModelOpenAIChanged,
                         &AppSettings::directModelGeminiChanged, &AppSettings::directModelCompatibleChanged,
                         &AppSettings::directCompatibleBaseURLChanged})
        connect(&settings_, changed, this, &ProviderSettingsSection::showStoredTexts);
    // textEdited fires only for the user's typing, so showStoredTexts setting the field writes
    // nothing back; with no direct provider selected the text is dropped.
    connect(model_, &QLineEdit::textEdited, this, [this](const QString& model) {
        if (const auto provider = selectedProvider())
            setDirectModelSetting(settings_, *provider, model);
    });
    connect(baseURL_, &QLineEdit::textEdited, &settings_, &AppSettings::setDirectCompatibleBaseURL);
    // textChanged also fires on programmatic clears, so Save Key is disabled again after a
    // successful save empties the draft.
    connect(keyDraft_, &QLineEdit::textChanged, this, &ProviderSettingsSection::updateKeyButtons);
    connect(hostedRows_, &HostedServiceRows::credentialChanged, this, &ProviderSettingsSection::showCredentialMessage);
}

void ProviderSettingsSection::connectKeyButtons()
{
    // The provider is read when the button is clicked, not when connected, and a click with no
    // direct provider selected does nothing.
    const auto forSelected = [this](void (ProviderSettingsSection::*action)(LLMProviderID)) {
        return [this, action] {
            if (const auto provider = selectedProvider())
                (this->*action)(*provider);
        };
    };
    connect(saveKey_, &QPushButton::clicked, this, forSelected(&ProviderSettingsSection::saveProviderKey));
    connect(removeKey_, &QPushButton::clicked, this, forSelected(&ProviderSettingsSection::removeProviderKey));
    connect(testKey_, &QPushButton::clicked, this, forSelected(&ProviderSettingsSection::testProviderKey));
    connect(removeProvider_, &QPushButton::clicked, this,
            forSelected(&ProviderSettingsSection::confirmProviderRemoval));
}

std::optional<LLMProviderID> ProviderSettingsSection::selectedProvider() const
{
    // Empty when the stored value names no LLMProviderID.
    return fromRawValue<LLMProviderID>(settings_.directProviderRawValue().toStdString());
}

void ProviderSettingsSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each show asks again, so a key stored or removed elsewhere while the section was hidden is
    // reflected.
    hostedRows_->refresh();
    refreshProviderKeyState();
}

void ProviderSettingsSection::showSelection()
{
    const QString stored = settings_.directProviderRawValue();
    // A value the picker does not hold gives index -1, which leaves no item selected.
    provider_->setCurrentIndex(provider_->findData(stored));
    const std::optional<LLMProviderID> provider = selectedProvider();
    directRows_->setVisible(provider.has_value());
    hostedRows_->setVisible(stored == kHostedRawValue);
    if (stored == kHostedRawValue)
        hostedRows_->refresh();
    if (provider) {
        model_->setText(directModelSetting(settings_, *provider));
        model_->setPlaceholderText(text(defaultModel(*provider)));
        const std::optional<std::string_view> budget = budgetModel(*provider);
        // Providers with a budget model name both models; others get the hint to use their
        // server's name.
        modelCaption_->setText(
            budget ? tr("Default: %1. For lower cost try %2.").arg(text(defaultModel(*provider)), text(*budget))
                   : tr("Use the model name your server exposes."));
        baseURLRows_->setVisible(*provider == LLMProviderID::openAICompatible);
        baseURL_->setText(settings_.directCompatibleBaseURL());
        footer_->setText(tr("Quillbrae sends each unresolved file's name, extracted metadata, and about 6,000 "
                            "characters of text directly to this provider. A 100-document batch typically costs "
                            "under a dollar on default models. The key stays in this computer's Keychain. Each "
                            "batch still requires confirmation."));
    } else if (stored == kHostedRawValue) {
        footer_->setText(tr("Quillbrae sends the same bounded details to its Corvane gateway, which uses its "
                            "configured provider. Hosted resolution is never added after another provider; it runs "
                            "only when selected here and confirmed for the batch."));
    } else {
        footer_->setText(tr("Choose one resolver: a model on this computer, your own provider, or Quillbrae hosted. "
                            "Resolve Remaining never adds another provider behind your selection."));
    }
    updateKeyButtons();
}

void ProviderSettingsSection::providerChanged()
{
    // Drops the result of any key test still running for the previous provider.
    ++keyGeneration_;
    // Clears the draft so a key typed for one provider cannot be saved to the next.
    keyDraft_->clear();
    hostedRows_->clearDraft();
    showKeyTestState(std::nullopt);
    clearCredentialMessage();
    refreshProviderKeyState();
    showSelection();
}

void ProviderSettingsSection::showStoredTexts()
{
    const std::optional<LLMProviderID> provider = selectedProvider();
    // Texts are only shown for a direct provider; for none or hosted the fields stay as they are.
    if (!provider)
        return;
    if (const QString model = directModelSetting(settings_, *provider); model_->text() != model)
        model_->setText(model);
    if (const QString& baseURL = settings_.directCompatibleBaseURL(); baseURL_->text() != baseURL)
        baseURL_->setText(baseURL);
}

// Disables the key buttons while waiting and hands out a new request number; only the answer
// carrying the latest number is shown.
int ProviderSettingsSection::ask(Waiting waiting)
{
    waiting_ = waiting;
    updateKeyButtons();
    return ++keyRequest_;
}

void ProviderSettingsSection::showAnswer(bool hasKey)
{
    hasProviderKey_ = hasKey;
    waiting_ = Waiting::none;
    updateKeyButtons();
    // Emitted only once an answer is shown, stale ones dropped.
    emit keyStateShown();
}

void ProviderSettingsSection::refreshProviderKeyState()
{
    const std::optional<LLMProviderID> provider = selectedProvider();
    const std::optional<KeyringCalls> keyring = provider ? keyStores_(*provider) : std::nullopt;
    // With no provider or no credential store there is nothing to ask: the request number still
    // moves on so a check already running is ignored, and "No key" shows at once.
    if (!keyring) {
        ++keyRequest_;
        showAnswer(false);
        return;
    }
    // The task is not awaited; its result arrives later on the main thread through showAnswer.
    checkKey(this, *keyring, ask(Waiting::checking));
}

QCoro::Task<> ProviderSettingsSection::checkKey(QPointer<ProviderSettingsSection> section, KeyringCalls keyring,
                                                int request)
{
    // hasStoredKey runs off the main thread; the parameters are copied into the coroutine frame,
    // so the keyring outlives the caller.
    auto asking = offMainThread(keyring.hasStoredKey);
    const bool hasKey = co_await asking;
    // The section may be gone or have asked again by the time the keyring answers; either way this
    // answer is not shown.
    if (section && request == section->keyRequest_)
        section->showAnswer(hasKey);
}

void ProviderSettingsSection::updateKeyButtons()
{
    // The waiting text takes precedence over the stored-key state, and an unknown key state counts
    // as no key.
    const bool waiting = waiting_ != Waiting::none;
    const bool hasKey = hasProviderKey_.value_or(false);
    if (waiting)
        showStatus(*keyStatusSymbol_, *keyStatus_, SystemSymbol::clock, Tone::secondary, keyringWaitText(waiting_));
    else if (hasKey)
        showStatus(*keyStatusSymbol_, *keyStatus_, SystemSymbol::checkmarkSealFill, Tone::green, tr("Key stored"));
    else
        showStatus(*keyStatusSymbol_, *keyStatus_, SystemSymbol::lock, Tone::secondary, tr("No key"));
    // Saving needs a draft with more than whitespace.
    saveKey_->setEnabled(!waiting && !keyDraft_->text().trimmed().isEmpty());
    removeKey_->setVisible(hasKey);
    removeKey_->setEnabled(!waiting);
    testKey_->setVisible(hasKey);
    testKey_->setEnabled(!waiting && !testing_);
    removeProvider_->setEnabled(!waiting);
}

void ProviderSettingsSection::saveProviderKey(LLMProviderID provider)
{
    const std::optional<KeyringCalls> keyring = keyStores_(provider);
    if (!keyring)
        return showCredentialMessage(false, tr("Quillbrae couldn't find a credential store for this provider."));
    // A key about to change makes any running test result meaningless.
    ++keyGeneration_;
    showKeyTestState(std::nullopt);
    clearCredentialMessage();
    changeKey(this, *keyring, keyDraft_->text(), ask(Waiting::saving));
}

void ProviderSettingsSection::removeProviderKey(LLMProviderID provider)
{
    const std::optional<KeyringCalls> keyring = keyStores_(provider);
    if (!keyring)
        return showCredentialMessage(false, tr("Quillbrae couldn't find a credential store for this provider."));
    ++keyGeneration_;
    showKeyTestState(std::nullopt);
    clearCredentialMessage();
    changeKey(this, *keyring, std::nullopt, ask(Waiting::removing));
}

QCoro::Task<> ProviderSettingsSection::changeKey(QPointer<ProviderSettingsSection> section, KeyringCalls keyring,
                                                 std::optional<QString> key, int request)
{
    // A key of nullopt removes the stored key instead of saving one.
    auto changing = offMainThread([keyring, key] { return keyring.change(key); });
    const KeyringChange outcome = co_await changing;
    // A change of provider meanwhile shows another key; what happened to this one is not its news.
    if (!section || request != section->keyRequest_)
        co_return;
    // The draft is cleared only after a save that did not fail, so a failed save keeps the typed
    // key for another try.
    if (!outcome.failure && key)
        section->keyDraft_->clear();
    section->showAnswer(outcome.hasStoredKey);
    const bool saved = key.has_value();
    // saved picks the success text, "Key saved" or "Key removed"; outcome.message decides what is
    // shown.
    section->showCredentialMessage(outcome.succeeded(saved),
                                   outcome.message(saved, saved ? tr("Key saved") : tr("Key removed")));
}

void ProviderSettingsSection::testProviderKey(LLMProviderID provider)
{
    const std::optional<KeyringCalls> keyring = keyStores_(provider);
    if (!keyring) {
        // With no credential store there is no key to test, so the key state is asked again
        // instead.
        refreshProviderKeyState();
        return;
    }
    std::optional<std::string> baseURL;
    if (provider == LLMProviderID::openAICompatible) {
        // Only the compatible provider sends a base address; a trimmed value that parses strictly
        // and is not empty is passed on, and anything else leaves it to the client's default.
        const QUrl parsed(settings_.directCompatibleBaseURL().trimmed(), QUrl::StrictMode);
        if (parsed.isValid() && !parsed.isEmpty())
            baseURL = parsed.toString().toStdString();
    }
    showKeyTestState(KeyTestState{KeyTestState::Kind::testing, text(displayName(provider))});
    // The current keyGeneration_ goes with the test, so a key or provider change before it ends
    // drops its result.
    runKeyTest(this, *keyring, provider, DirectLLMCoordinator::model(provider, settings_).toStdString(),
               std::move(baseURL), keyGeneration_);
}

QCoro::Task<> ProviderSettingsSection::runKeyTest(QPointer<ProviderSettingsSection> section, KeyringCalls keyring,
                                                  LLMProviderID provider, std::string model,
                                                  std::optional<std::string> baseURL, int generation)
{
    // Captures copies, since it runs off the main thread after this call has returned. With no key
    // read the outcome stays at hadKey false.
    auto test = [keyring, provider, model, baseURL] {
        KeyTestOutcome outcome;
        const std::optional<QString> key = keyring.read();
        if (!key)
            return outcome;
        outcome.hadKey = true;
        try {
            const auto client = LLMProviderFactory::makeClient(LLMProviderConfiguration(provider, model, baseURL),
                                                               std::make_shared<URLSessionFetcher>());
            client->validateKey(key->toStdString(), model, {});
        } catch (...) {
            // Judged on the main thread, where the outcome is shown.
            outcome.failure = std::current_exception();
        }
        return outcome;
    };
    auto testing = offMainThread(std::move(test));
    const KeyTestOutcome outcome = co_await testing;
    if (!section)
        co_return;
    // Each path that moves keyGeneration_ on also clears the test row, so a dropped result leaves
    // no test shown as running.
    if (generation == section->keyGeneration_) {
        if (outcome.hadKey) {
            section->showKeyTestState(KeyTestState::fromOutcome(outcome.failure, text(displayName(provider))));
        } else {
            // The key went away since the section last looked.
            section->showKeyTestState(std::nullopt);
            section->refreshProviderKeyState();
        }
    }
    // Emitted whether the result was shown or dropped.
    emit section->keyTestFinished();
}

void ProviderSettingsSection::confirmProviderRemoval(LLMProviderID provider)
{
    // open(), not exec(), so this returns at once; the dialog deletes itself when closed, and the
    // provider is the one selected when the button was clicked.
    auto* dialog = new QMessageBox(QMessageBox::Warning, tr("Remove this provider?"), tr("Remove this provider?"),
                                   QMessageBox::NoButton, this);
    dialog->setObjectName(QStringLiteral("removeProviderDialog"));
    dialog->setInformativeText(tr("This removes the saved API key from Keychain and clears this provider from Resolve "
                                  "Remaining. It does not delete any local model files."));
    QPushButton* remove = dialog->addButton(tr("Remove Provider and Key"), QMessageBox::DestructiveRole);
    dialog->addButton(QMessageBox::Cancel);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QMessageBox::buttonClicked, this, [this, remove, provider](QAbstractButton* button) {
        // Only the remove button acts; Cancel closes the dialog with nothing changed.
        if (button == remove)
            removeProvider(provider);
    });
    dialog->open();
}

void ProviderSettingsSection::removeProvider(LLMProviderID provider)
{
    const std::optional<KeyringCalls> keyring = keyStores_(provider);
    // With no credential store nothing is removed and only a failure message shows.
    if (!keyring)
        return showCredentialMessage(false, tr("Quillbrae couldn't find a credential store for this provider."));
    ++keyGeneration_;
    showKeyTestState(std::nullopt);
    clearCredentialMessage();
    removeProviderAndKey(this, *keyring, provider, ask(Waiting::removing));
}

QCoro::Task<> ProviderSettingsSection::removeProviderAndKey(QPointer<ProviderSettingsSection> section,
                                                            KeyringCalls keyring, LLMProviderID provider, int request)
{
    auto removing = offMainThread([keyring] { return keyring.change(std::nullopt); });
    const KeyringChange outcome = co_await removing;
    if (!section)
        co_return;
    // On failure the settings stay; the message and key state show only if no later request has
    // come since.
    if (outcome.failure) {
        if (request == section->keyRequest_) {
            section->showAnswer(outcome.hasStoredKey);
            section->showCredentialMessage(false, outcome.failure->localizedDescription());
        }
        co_return;
    }
    AppSettings& settings = section->settings_;
    // The compatible provider's base address and model are cleared with its key; other providers
    // keep their model settings.
    if (provider == LLMProviderID::openAICompatible) {
        settings.setDirectCompatibleBaseURL(QString());
        settings.setDirectModelCompatible(QString());
    }
    // The user may have chosen another provider while the key went; that choice stays.
    if (section->selectedProvider() == provider)
        settings.setDirectProviderRawValue(QString());
    // Drops any key test still pending for the removed key.
    ++section->keyGeneration_;
    section->keyDraft_->clear();
    section->showKeyTestState(std::nullopt);
    section->showCredentialMessage(true, tr("Provider and key removed"));
}

void ProviderSettingsSection::showKeyTestState(const std::optional<KeyTestState>& state)
{
    // Test stays disabled while a test runs.
    testing_ = state && state->kind == KeyTestState::Kind::testing;
    keyTestRow_->setVisible(state.has_value());
    if (state)
        showStatus(*keyTestSymbol_, *keyTest_, state->symbol(), state->tone(), state->text());
    else
        keyTest_->clear();
    updateKeyButtons();
}

void ProviderSettingsSection::showCredentialMessage(bool success, const QString& message)
{
    // The row stays visible until clearCredentialMessage hides it.
    credentialRow_->setVisible(true);
    if (success)
        showStatus(*credentialSymbol_, *credential_, SystemSymbol::checkmarkCircleFill, Tone::green, message);
    else
        showStatus(*credentialSymbol_, *credential_, SystemSymbol::exclamationmarkTriangle, Tone::orange, message);
}

void ProviderSettingsSection::clearCredentialMessage()
{
    credentialRow_->setVisible(false);
    credential_->clear();
}

} // namespace quillbrae
