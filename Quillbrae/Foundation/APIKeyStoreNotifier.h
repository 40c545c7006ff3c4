#pragma once

#include <QObject>
#include <QString>

namespace quillbrae {

// The process-wide announcement that a stored API key was saved or removed, so open views can
// re-check which providers are ready. The API-key store emits it; anyone may listen.
class APIKeyStoreNotifier final : public QObject {
    Q_OBJECT

public:
    // The notification's name; it is also the object name of the shared notifier.
    static constexpr char notificationName[] = "app.quillbrae.macos.api-key-store-did-change";

    static APIKeyStoreNotifier& shared();

signals:
    // Emitted on the thread that changed the key, after the change succeeded; `service` names
    // the changed item. Listeners on another thread receive it queued.
    void apiKeyStoreDidChange(const QString& service);

private:
    APIKeyStoreNotifier();
};

} // namespace quillbrae
