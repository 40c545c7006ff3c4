#include "Foundation/APIKeyStore.h"

#include "Foundation/APIKeyStoreNotifier.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringDecoder>

namespace quillbrae {
namespace {

const QString kAccount = QStringLiteral("apiKey");

// The app's own items; a store built to refuse production writes can never alter them.
const QSet<QString>& protectedServices()
{
    static const QSet<QString> services = {
        APIKeyStore::anthropic().service(),        APIKeyStore::openAI().service(),  APIKeyStore::gemini().service(),
        APIKeyStore::openAICompatible().service(), APIKeyStore::corvane().service(),
    };
    return services;
}

} // namespace

APIKeyMutationError::APIKeyMutationError(Kind kind, Operation operation, SecretServiceError::Kind status,
                                         QString reason)
    : kind_(kind), operation_(operation), status_(status), reason_(std::move(reason)),
      what_(localizedDescription().toUtf8())
{
}

APIKeyMutationError APIKeyMutationError::keychain(Operation operation, SecretServiceError::Kind status, QString reason)
{
    return {Kind::keychain, operation, status, std::move(reason)};
}

APIKeyMutationError APIKeyMutationError::protectedService()
{
    return {Kind::protectedService, Operation::save, SecretServiceError::Kind::failed, QString()};
}

QString APIKeyMutationError::localizedDescription() const
{
    switch (kind_) {
    case Kind::keychain:
        return QCoreApplication::translate("APIKeyMutationError",
                                           "Keychain couldn't %1 the key: %2. Unlock this computer and try again.")
            .arg(rawValue(operation_), reason_);
    case Kind::protectedService:
        return QCoreApplication::translate("APIKeyMutationError",
                                           "Quillbrae blocked an unsafe credential-store operation.");
    }
    Q_UNREACHABLE();
    return {};
}

const char* APIKeyMutationError::what() const noexcept
{
    return what_.constData();
}

bool operator==(const APIKeyMutationError& left, const APIKeyMutationError& right)
{
    if (left.kind_ != right.kind_)
        return false;
    return left.kind_ == APIKeyMutationError::Kind::protectedService
        || (left.operation_ == right.operation_ && left.status_ == right.status_);
}

QString rawValue(APIKeyMutationError::Operation operation)
{
    switch (operation) {
    case APIKeyMutationError::Operation::save:
        return QStringLiteral("save");
    case APIKeyMutationError::Operation::remove:
        return QStringLiteral("remove");
    }
    Q_UNREACHABLE();
    return {};
}

APIKeyStore::APIKeyStore(QString service, QString account, bool allowsProductionServiceWrites)
    : service_(std::move(service)), account_(std::move(account)),
      allowsProductionServiceWrites_(allowsProductionServiceWrites)
{
}

const APIKeyStore& APIKeyStore::anthropic()
{
    static const APIKeyStore store(QStringLiteral("app.quillbrae.macos.provider.anthropic"), kAccount, true);
    return store;
}

const APIKeyStore& APIKeyStore::openAI()
{
    static const APIKeyStore store(QStringLiteral("app.quillbrae.macos.provider.openai"), kAccount, true);
    return store;
}

const APIKeyStore& APIKeyStore::gemini()
{
    static const APIKeyStore store(QStringLiteral("app.quillbrae.macos.provider.gemini"), kAccount, true);
    return store;
}

const APIKeyStore& APIKeyStore::openAICompatible()
{
    static const APIKeyStore store(QStringLiteral("app.quillbrae.macos.provider.compatible"), kAccount, true);
    return store;
}

const APIKeyStore& APIKeyStore::corvane()
{
    static const APIKeyStore store(QStringLiteral("app.quillbrae.macos.corvane"), kAccount, true);
    return store;
}

std::optional<APIKeyStore> APIKeyStore::forProvider(const QString& providerID)
{
    if (providerID == u"anthropic")
        return anthropic();
    if (providerID == u"openAI")
        return openAI();
    if (providerID == u"gemini")
        return gemini();
    if (providerID == u"openAICompatible")
        return openAICompatible();
    return std::nullopt;
}

std::optional<QString> APIKeyStore::read() const
{
    const std::optional<QByteArray> stored = SecretServiceAccess::lookup(service_, account_);
    if (!stored)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString key = decoder.decode(*stored);
    if (decoder.hasError() || key.isEmpty())
        return std::nullopt;
    return key;
}

bool APIKeyStore::hasStoredKey() const
{
    return SecretServiceAccess::contains(service_, account_);
}

void APIKeyStore::save(const std::optional<QString>& key) const
{
    if (!allowsProductionServiceWrites_ && protectedServices().contains(service_))
        throw APIKeyMutationError::protectedService();

    // QString::trimmed() drops Unicode white space and line breaks alike.
    const QString trimmed = key ? key->trimmed() : QString();
    const auto operation =
        trimmed.isEmpty() ? APIKeyMutationError::Operation::remove : APIKeyMutationError::Operation::save;
    try {
        if (operation == APIKeyMutationError::Operation::save)
            SecretServiceAccess::store(service_, account_, trimmed.toUtf8());
        else
            SecretServiceAccess::remove(service_, account_);
    } catch (const SecretServiceError& error) {
        throw APIKeyMutationError::keychain(operation, error.kind(), error.reason());
    }
    announceChange();
}

void APIKeyStore::announceChange() const
{
    emit APIKeyStoreNotifier::shared().apiKeyStoreDidChange(service_);
}

} // namespace quillbrae
