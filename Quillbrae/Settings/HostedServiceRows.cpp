#include "Settings/HostedServiceRows.h"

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

HostedServiceRows::HostedServiceRows(APIKeyStore keyStore, QSettings& defaults, QWidget* parent)
    : QWidget(parent), keyStore_(std::move(keyStore)), defaults_(defaults)
{
    auto* rows = new QFormLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    keyDraft_ = new QLineEdit;
    keyDraft_->setObjectName(QStringLiteral("hostedApiKey"));
    keyDraft_->setAccessibleName(tr("API key"));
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

    connect(keyDraft_, &QLineEdit::textChanged, this,
            [this](const QString& draft) { saveKey_->setEnabled(!draft.trimmed().isEmpty()); });
    connect(saveKey_, &QPushButton::clicked, this, &HostedServiceRows::saveKey);
    connect(removeKey_, &QPushButton::clicked, this, &HostedServiceRows::removeKey);
    connect(copy_, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> id = CorvaneFreeTier::standard(defaults_).deviceID())
            QGuiApplication::clipboard()->setText(*id);
    });
    saveKey_->setEnabled(false);
    refresh();
}

void HostedServiceRows::refresh()
{
    const bool hasKey = keyStore_.hasStoredKey();
    removeKey_->setVisible(hasKey);
    const Tone tone = hasKey ? Tone::green : Tone::secondary;
    // Without a key the row shows the allowance itself, not what is left of it today.
    keyStatus_->setText(hasKey ? tr("Key stored")
                               : tr("%1/day free").arg(static_cast<qlonglong>(CorvaneFreeTier::standardLimit)));
    applyTone(*keyStatus_, tone);
    keyStatusSymbol_->setPixmap(symbolPixmap(hasKey ? SystemSymbol::checkmarkSealFill : SystemSymbol::infoCircle,
                                             toneColor(tone, palette()), keyStatus_->fontMetrics().height(),
                                             devicePixelRatioF()));
    const std::optional<QString> id = CorvaneFreeTier::standard(defaults_).deviceID();
    quotaID_->setText(id.value_or(tr("Not created")));
    copy_->setEnabled(id.has_value());
}

void HostedServiceRows::clearDraft()
{
    keyDraft_->clear();
}

void HostedServiceRows::saveKey()
{
    try {
        keyStore_.save(keyDraft_->text());
    } catch (const APIKeyMutationError& error) {
        emit credentialChanged(false, error.localizedDescription());
        return;
    }
    keyDraft_->clear();
    refresh();
    if (keyStore_.hasStoredKey())
        emit credentialChanged(true, tr("Hosted-service key saved"));
    else
        emit credentialChanged(false, tr("The key was saved, but Keychain did not make it available to Quillbrae."));
}

void HostedServiceRows::removeKey()
{
    try {
        keyStore_.save(std::nullopt);
    } catch (const APIKeyMutationError& error) {
        emit credentialChanged(false, error.localizedDescription());
        return;
    }
    refresh();
    if (keyStore_.hasStoredKey())
        emit credentialChanged(false, tr("The key is still present in Keychain. Try removing it again."));
    else
        emit credentialChanged(true, tr("Hosted-service key removed"));
}

} // namespace quillbrae
