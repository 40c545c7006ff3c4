/*
 * Builds the settings rows for a hosted-service API key and the installation quota identifier, and
 * keeps their state in step with keyring calls run off the main thread. Each keyring call gets a
 * number from ask, which also sets waiting_ and redraws. check and change are coroutines; when the
 * call returns, they drop the answer if the widget is gone or a newer request was made. Otherwise
 * they store hasKey_, clear waiting_, redraw and emit keyStateShown. showKeyState derives the
 * buttons' enabled states, the status text and the status symbol from waiting_, hasKey_ and the
 * draft text.
 */
#include "Settings/HostedServiceRows.h"

#include "Foundation/OffMainThread.h"
#include "Resolution/CorvaneFreeTier.h"
#include "Resolution/SheetStyle.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quillbrae {

HostedServiceRows::HostedServiceRows(KeyringCalls keyring, QSettings& defaults, QWidget* parent)
    : QWidget(parent), keyring_(std::move(keyring)), defaults_(defaults)
{
    auto* rows = new QFormLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    keyDraft_ = new QLineEdit;
    keyDraft_->setObjectName(QStringLiteral("hostedApiKey"));
    keyDraft_->setAccessibleName(tr("API key"));
    // Password echo hides the typed key on screen.
    keyDraft_->setEchoMode(QLineEdit::Password);
    rows->addRow(tr("API key"), keyDraft_);

    auto* keyRow = new QWidget;
    auto* keyLayout = new QHBoxLayout(keyRow);
    keyLayout->setContentsMargins(0, 0, 0, 0);
    saveKey_ = new QPushButton(tr("Save Key"));
    saveKey_->setObjectName(QStringLiteral("hostedSaveKey"));
    removeKey_ = new QPushButton(tr("Remove Key"));
    removeKey_->setObjectName(QStringLiteral("hostedRemoveKey"));
    applyTone(*removeKey_, Tone::destructive);
    keyLayout->addWidget(saveKey_);
    keyLayout->addWidget(removeKey_);
    keyLayout->addStretch();
    keyStatusSymbol_ = new QLabel;
    // Created without a parent; adding it to keyLayout moves it into keyRow.
    keyStatus_ = plainLabel({}, captionFont(font()), Tone::secondary, nullptr);
    keyStatus_->setObjectName(QStringLiteral("hostedKeyStatus"));
    keyLayout->addWidget(keyStatusSymbol_);
    keyLayout->addWidget(keyStatus_);
    rows->addRow(keyRow);

    auto* idRow = new QWidget;
    auto* idLayout = new QHBoxLayout(idRow);
    idLayout->setContentsMargins(0, 0, 0, 0);
    quotaID_ = plainLabel({}, font(), Tone::secondary, nullptr);
    quotaID_->setObjectName(QStringLiteral("quotaID"));
    quotaID_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    copy_ = new QPushButton(tr("Copy"));
    copy_->setObjectName(QStringLiteral("copyQuotaID"));
    copy_->setAccessibleName(tr("Copy installation quota ID"));
    idLayout->addWidget(quotaID_, 1);
    idLayout->addWidget(copy_);
    rows->addRow(tr("Installation quota ID"), idRow);

    connect(keyDraft_, &QLineEdit::textChanged, this, &HostedServiceRows::showKeyState);
    connect(saveKey_, &QPushButton::clicked, this,
            [this] { change(this, keyring_, keyDraft_->text(), ask(Waiting::saving)); });
    connect(removeKey_, &QPushButton::clicked, this,
            [this] { change(this, keyring_, std::nullopt, ask(Waiting::removing)); });
    connect(copy_, &QPushButton::clicked, this, [this] {
        // The identifier is read again when the button is clicked, and nothing is copied if none
        // exists.
        if (const std::optional<QString> id = CorvaneFreeTier::standard(defaults_).deviceID())
            QGuiApplication::clipboard()->setText(*id);
    });
    showQuotaID();
    // The keyring is first asked once the rows are shown.
    waiting_ = Waiting::checking;
    // waiting_ is set while request_ is still 0, so this first draw disables Save and Remove and
    // shows the waiting text until a refresh asks the keyring.
    showKeyState();
}

void HostedServiceRows::showQuotaID()
{
    const std::optional<QString> id = CorvaneFreeTier::standard(defaults_).deviceID();
    // Without an identifier the label shows a translated placeholder and Copy is disabled.
    quotaID_->setText(id.value_or(tr("Not created")));
    copy_->setEnabled(id.has_value());
}

void HostedServiceRows::refresh()
{
    showQuotaID();
    // A save or removal under way asks again once it is done.
    if (waiting_ == Waiting::saving || waiting_ == Waiting::removing)
        return;
    // A check already in flight is superseded by the new request number, so only the newest answer
    // is shown.
    check(this, keyring_, ask(Waiting::checking));
}

void HostedServiceRows::clearDraft()
{
    keyDraft_->clear();
}

int HostedServiceRows::ask(Waiting waiting)
{
    waiting_ = waiting;
    showKeyState();
    // Pre-increment returns the new number, and that becomes the latest request. After two asks
    // request_ is 2, and an answer carrying 1 is dropped.
    return ++request_;
}

QCoro::Task<> HostedServiceRows::check(QPointer<HostedServiceRows> rows, KeyringCalls keyring, int request)
{
    auto asking = offMainThread(keyring.hasStoredKey);
    const bool hasKey = co_await asking;
    // The answer is dropped if the widget was deleted or another ask came in while this call was
    // running. The newer request writes its own result.
    if (!rows || request != rows->request_)
        co_return;
    rows->hasKey_ = hasKey;
    rows->waiting_ = Waiting::none;
    rows->showKeyState();
    emit rows->keyStateShown();
}

QCoro::Task<> HostedServiceRows::change(QPointer<HostedServiceRows> rows, KeyringCalls keyring,
                                        std::optional<QString> key, int request)
{
    // The lambda captures keyring and key by value, so the pool thread works on its own copies and
    // never touches the widget.
    auto changing = offMainThread([keyring, key] { return keyring.change(key); });
    const KeyringChange outcome = co_await changing;
    if (!rows || request != rows->request_)
        co_return;
    rows->hasKey_ = outcome.hasStoredKey;
    rows->waiting_ = Waiting::none;
    // The draft is cleared only after a save that did not fail. A failed save keeps the typed key,
    // and a removal never clears it.
    if (!outcome.failure && key)
        rows->keyDraft_->clear();
    rows->showKeyState();
    emit rows->keyStateShown();
    // saved is true for a save, where a key is present, and false for a removal, where key is
    // nullopt. It picks both the success message and how the outcome reports success.
    const bool saved = key.has_value();
    emit rows->credentialChanged(
        outcome.succeeded(saved),
        outcome.message(saved, saved ? tr("Hosted-service key saved") : tr("Hosted-service key removed")));
}

void HostedServiceRows::showKeyState()
{
    const bool waiting = waiting_ != Waiting::none;
    // Save needs a draft that is not blank after trimming and no keyring call in flight.
    saveKey_->setEnabled(!waiting && !keyDraft_->text().trimmed().isEmpty());
    // Remove stays hidden until the keyring has said a key exists, and also while hasKey_ is still
    // unknown.
    removeKey_->setVisible(hasKey_.value_or(false));
    removeKey_->setEnabled(!waiting);
    if (waiting) {
        keyStatus_->setText(keyringWaitText(waiting_));
        applyTone(*keyStatus_, Tone::secondary);
        keyStatusSymbol_->setPixmap(symbolPixmap(SystemSymbol::clock, toneColor(Tone::secondary, palette()),
                                                 keyStatus_->fontMetrics().height(), devicePixelRatioF()));
        return;
    }
    const bool hasKey = hasKey_.value_or(false);
    const Tone tone = hasKey ? Tone::green : Tone::secondary;
    // Without a key the row shows the allowance itself, not what is left of it today.
    keyStatus_->setText(hasKey ? tr("Key stored")
                               : tr("%1/day free").arg(static_cast<qlonglong>(CorvaneFreeTier::standardLimit)));
    applyTone(*keyStatus_, tone);
    // The symbol is as tall as the status label's line and drawn at the widget's device pixel
    // ratio, in the same tone as the text.
    keyStatusSymbol_->setPixmap(symbolPixmap(hasKey ? SystemSymbol::checkmarkSealFill : SystemSymbol::infoCircle,
                                             toneColor(tone, palette()), keyStatus_->fontMetrics().height(),
                                             devicePixelRatioF()));
}

} // namespace quillbrae
