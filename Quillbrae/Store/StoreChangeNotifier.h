#pragma once

#include <QObject>
#include <QString>

namespace quillbrae {

// Tells live lists that objects of one entity type were inserted, changed or deleted, after the
// save that did it has committed; lists re-query on it.
class StoreChangeNotifier : public QObject {
    Q_OBJECT

signals:
    void entitiesChanged(const QString& entityTypeName);
};

} // namespace quillbrae
