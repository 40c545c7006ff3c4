#pragma once

#include "Store/EntityTable.h"
#include "Store/SQLiteConnection.h"
#include "Store/StoreChangeNotifier.h"
#include "Store/StoreSchema.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace quillbrae {

class FileOperations;
class PayloadFiles;

// A reference field of some entity type, seen from the type it points at.
struct ReferencingField {
    const EntityType* entityType;
    const FieldMapping* field;
};

// The store on disk: one SQLite database (WAL, foreign keys on, one table per entity type, the
// schema version recorded) and a folder beside it for large payloads. Work on it through a
// StoreContext, on the main thread; contexts must not outlive their store.
class ObjectStore {
public:
    // $XDG_DATA_HOME/Quillbrae/Quillbrae.sqlite
    static QString defaultLocation();

    // Opens the store at the path, creating it (folder mode 0700, files 0600) when there is none.
    // A file that is not a store of this schema and version is refused and left as it was. Payload
    // files that no committed row names, left by a process that died during a save, are removed.
    // Throws ObjectStoreError: cannotOpen, notAStore, schemaMismatch, databaseFailure,
    // payloadFailure.
    ObjectStore(const QString& databasePath, StoreSchema schema);
    // The same, with the payload files reached through `files`.
    ObjectStore(const QString& databasePath, StoreSchema schema, std::shared_ptr<FileOperations> files);
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;
    ~ObjectStore();

    const QString& databasePath() const { return databasePath_; }
    const StoreSchema& schema() const { return schema_; }
    StoreChangeNotifier& changeNotifier() { return changeNotifier_; }
    SQLiteConnection& connection() { return *connection_; }
    PayloadFiles& payloadFiles() { return *payloadFiles_; }

    // Throws std::invalid_argument for a type outside the schema.
    const EntityTable& table(const EntityType& type) const;
    // The reference fields, of every type, that point at objects of this type.
    const std::vector<ReferencingField>& referencesTo(const EntityType& type) const;

private:
    QString databasePath_;
    StoreSchema schema_;
    std::map<const EntityType*, EntityTable> tables_;
    std::map<const EntityType*, std::vector<ReferencingField>> references_;
    std::unique_ptr<SQLiteConnection> connection_;
    std::unique_ptr<PayloadFiles> payloadFiles_;
    StoreChangeNotifier changeNotifier_;
};

} // namespace quillbrae
