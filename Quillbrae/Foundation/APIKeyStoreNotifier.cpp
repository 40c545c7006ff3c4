#include "Foundation/APIKeyStoreNotifier.h"

#include <QCoreApplication>

namespace quillbrae {

APIKeyStoreNotifier::APIKeyStoreNotifier()
{
    setObjectName(QString::fromLatin1(notificationName));
    // The first save may come from a worker that ends long before the process does.
    if (const QCoreApplication* application = QCoreApplication::instance())
        moveToThread(application->thread());
}

APIKeyStoreNotifier& APIKeyStoreNotifier::shared()
{
    static APIKeyStoreNotifier notifier;
    return notifier;
}

} // namespace quillbrae
