#pragma once

#include "Foundation/SecretServiceAccess.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace quillbrae {

// The failure of saving or removing an API key. Its description is shown to the user as it is;
// it never contains the key.
class APIKeyMutationError final : public std::exception {
public:
    enum class Kind { keychain, protectedService };
    enum class Operation { save, remove };

    // The Secret Service refused or failed the change; `status` says why, `reason` in words.
    static APIKeyMutationError keychain(Operation operation, SecretServiceError::Kind status, QString reason);
    // The store refused to alter one of the app's own items.
    static APIKeyMutationError protectedService();

    Kind kind() const noexcept { return kind_; }
    Operation operation() const noexcept { return operation_; }
    SecretServiceError::Kind status() const noexcept { return status_; }

    QString localizedDescription() const;
    const char* what() const noexcept override;

    // Equal when of the same kind and, for `keychain`, of the same operation and status.
    friend bool operator==(const APIKeyMutationError& left, const APIKeyMutationError& right);

private:
    APIKeyMutationError(Kind kind, Operation operation, SecretServiceError::Kind status, QString reason);

    Kind kind_;
    Operation operation_;
    SecretServiceError::Kind status_;
    QString reason_;
    QByteArray what_;
};

// "save" or "remove".
QString rawValue(APIKeyMutationError::Operation operation);

// One API key in the Secret Service: the item with this service and account. The key is kept
// there and nowhere else.
//
// read(), hasStoredKey() and save() are blocking D-Bus calls (see SecretServiceAccess): callers on
// the UI thread run them on a worker and apply the answer back on the UI thread. A store holds no
// changing state and may be used from any thread.
class APIKeyStore {
public:
    APIKeyStore(QString service, QString account, bool allowsProductionServiceWrites);

    // The app's five stores, one per provider and one for the hosted gateway.
    static const APIKeyStore& anthropic();
    static const APIKeyStore& openAI();
    static const APIKeyStore& gemini();
    static const APIKeyStore& openAICompatible();
    static const APIKeyStore& corvane();

    // The store of a direct provider by its identifier ("anthropic", "openAI", "gemini",
    // "openAICompatible", compared exactly); none for any other text.
    static std::optional<APIKeyStore> forProvider(const QString& providerID);

    const QString& service() const noexcept { return service_; }
    const QString& account() const noexcept { return account_; }
    bool allowsProductionServiceWrites() const noexcept { return allowsProductionServiceWrites_; }

    // The stored key; none when there is none, it is empty or not UTF-8, the keyring is locked or
    // there is no Secret Service. Never fails and never prompts.
    std::optional<QString> read() const;

    // Whether the key exists and can be reached without any prompt. Never fails.
    bool hasStoredKey() const;

    // Stores the key trimmed of white space at both ends, replacing the stored one in place; no
    // key, or one that is empty once trimmed, removes the stored key (a missing one included).
    // Every success is announced through APIKeyStoreNotifier; a failure throws
    // APIKeyMutationError and announces nothing.
    void save(const std::optional<QString>& key) const;

private:
    void announceChange() const;

    QString service_;
    QString account_;
    bool allowsProductionServiceWrites_;
};

} // namespace quillbrae
