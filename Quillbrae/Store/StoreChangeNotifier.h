#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace quillbrae {

// The rows of one entity type that one save inserted, changed or deleted, by row key.
struct SavedRowChanges {
    QString entityTypeName;
    std::vector<std::int64_t> inserted;
    std::vector<std::int64_t> changed;
    std::vector<std::int64_t> deleted;
};

// Tells live lists that objects of one entity type were inserted, changed or deleted, after the
// save that did it has committed; lists re-query on it.
class StoreChangeNotifier : public QObject {
    Q_OBJECT

signals:
    // Comes right before entitiesChanged of the same type, naming the rows, so that a list can
    // fetch again only what the save touched.
    void rowsChanged(const quillbrae::SavedRowChanges& changes);
    void entitiesChanged(const QString& entityTypeName);
};

} // namespace quillbrae
