#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace quillbrae {

// Why the Secret Service refused or failed a change.
class SecretServiceError final : public std::exception {
public:
    enum class Kind {
        unavailable, // no Secret Service answers on the session bus
        noDefaultKeyring, // the service has no default collection to put a new item in
        locked, // the item or the default collection is locked
        failed, // any other refusal of the service
    };

    // `reason` is a short sentence without a final period; it never contains a secret.
    SecretServiceError(Kind kind, QString reason);

    Kind kind() const noexcept { return kind_; }
    const QString& reason() const noexcept { return reason_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
    QString reason_;
    QByteArray what_;
};

// Items of the Secret Service identified by the string attributes "service" and "account".
//
// Nothing here ever shows a prompt: a locked item or collection is never unlocked (it reads as
// absent and refuses changes), and no collection is ever created.
//
// Every call is a blocking D-Bus round trip (or several) that can take long when the service is
// slow to start: call them off the UI thread.
class SecretServiceAccess {
public:
    // The secret of the first unlocked matching item; none when there is no such item or no
    // service. Never fails.
    static std::optional<QByteArray> lookup(const QString& service, const QString& account);

    // Whether an unlocked matching item exists. Never fails.
    static bool contains(const QString& service, const QString& account);

    // Replaces the secret of every matching item in place, or adds one to the default collection
    // when none exists. Throws SecretServiceError; nothing changes when a matching item is locked.
    static void store(const QString& service, const QString& account, const QByteArray& secret);

    // Deletes every matching item; succeeds when there is none. Throws SecretServiceError; nothing
    // is deleted when a matching item is locked.
    static void remove(const QString& service, const QString& account);
};

} // namespace quillbrae
