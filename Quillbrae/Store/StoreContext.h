#pragma once

#include "Store/ColumnCoding.h"
#include "Store/EntityType.h"
#include "Store/PersistentObject.h"
#include "Store/SQLiteStatement.h"

#include <QByteArray>

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillbrae {

class EntityTable;
class ObjectArena;
class ObjectStore;
class SQLiteStatement;

// A unit of work on the store, used on the main thread. It keeps one object per row (fetching a
// row again gives the same object), tracks inserts, field changes and deletes, writes them all in
// one transaction on save() and forgets them on rollback().
class StoreContext {
public:
    explicit StoreContext(ObjectStore& store);
    StoreContext(const StoreContext&) = delete;
    StoreContext& operator=(const StoreContext&) = delete;
    // Objects still held elsewhere are detached: unsaved changes stay in them but are not saved.
    ~StoreContext();

    // Adds a new object, and the new objects it references, to be written by the next save.
    // Throws std::invalid_argument for an object of another context, a stored object whose
    // context has gone, or a type outside the schema.
    void insert(const std::shared_ptr<PersistentObject>& object);
    // Deletes the object on the next save and applies the delete rules of the references to it:
    // referrers under cascade are deleted too, references under nullify are cleared.
    void remove(const std::shared_ptr<PersistentObject>& object);

    // Every object of the type: stored ones in store order, then pending inserts; pending deletes
    // left out. Payloads are not read. Throws ObjectStoreError.
    template <class T>
    std::vector<std::shared_ptr<T>> fetchAll()
    {
        return downcast<T>(fetchAll(T::mapping()));
    }
    std::vector<std::shared_ptr<PersistentObject>> fetchAll(const EntityType& type);

    // What fetchAll would give of the stored rows with these keys, in the keys' order: rows gone
    // from the store and objects pending deletion are left out. Only the rows not in the context
    // yet are read. Throws ObjectStoreError.
    std::vector<std::shared_ptr<PersistentObject>> fetchRows(const EntityType& type,
                                                             const std::vector<std::int64_t>& rowKeys);
    // The row keys of every stored object of the type, ascending, read from the table's key alone;
    // changes not yet saved are not seen. A caller can fetch the rows a few at a time (fetchRows)
    // before fetching them all. Throws ObjectStoreError.
    std::vector<std::int64_t> storedRowKeys(const EntityType& type);
    // The objects of the type with unsaved work, pending inserts first and in insertion order.
    std::vector<std::shared_ptr<PersistentObject>> pendingObjects(const EntityType& type) const;
    // Whether fetchAll would list the object now, and where: stored objects by row key, then the
    // pending inserts in insertion order. An object it would not list has no place.
    bool lists(const PersistentObject& object) const;
    std::int64_t listingPlace(const PersistentObject& object) const;

    // The objects of the type whose reference field points at the target, as they stand in this
    // context (the to-many side of a reference). Throws ObjectStoreError.
    template <class T>
    std::vector<std::shared_ptr<T>> referrers(const PersistentObject& target, std::string_view referenceField)
    {
        return downcast<T>(referrers(T::mapping(), *T::mapping().field(referenceField), target));
    }
    std::vector<std::shared_ptr<PersistentObject>> referrers(const EntityType& type, const FieldMapping& reference,
                                                             const PersistentObject& target);
    // The row keys of the stored objects of the type whose reference field points at the target,
    // ascending, read from the reference's index alone; changes not yet saved are not seen. A
    // caller can fetch the rows a few at a time (fetchRows) before asking for the referrers.
    // Throws ObjectStoreError.
    std::vector<std::int64_t> referrerRowKeys(const EntityType& type, const FieldMapping& reference,
                                              const PersistentObject& target);

    // The number of stored objects of the type whose column field holds the value, counted by the
    // store without loading them; changes not yet saved are not counted. Throws ObjectStoreError.
    template <class T, class V>
    std::int64_t countStored(std::string_view columnField, const V& value)
    {
        SQLiteStatement count = countStatement(T::mapping(), columnField);
        ColumnCoding<V>::bind(count, 1, value);
        count.step();
        return count.columnInt64(0);
    }

    bool hasChanges() const;
    // Called on the main thread whenever the context takes a change: an insert, a delete or a field
    // written. Empty calls nobody.
    void setChangeObserver(std::function<void()> observer);
    // Writes every pending change in one transaction; payload files are written and synced before
    // the commit, files no row refers to any more are removed after it, and each changed entity
    // type is announced. A failed save writes nothing, rolls this context back and rethrows
    // (ObjectStoreError), so nothing of it is left for a later save.
    void save();
    // Drops pending inserts, changes and deletes; changed objects get their stored values back.
    void rollback();

    // The context's pending work at one moment, so that a step which may fail can discard its own
    // changes and keep those made before it. A save or a full rollback ends every savepoint taken
    // before it: what it held is then written or gone.
    class Savepoint {
    private:
        friend class StoreContext;
        struct PendingValues {
            std::shared_ptr<PersistentObject> object;
            std::any values;
        };
        const StoreContext* context = nullptr;
        std::uint64_t generation = 0;
        std::vector<std::shared_ptr<PersistentObject>> inserted;
        std::vector<std::shared_ptr<PersistentObject>> changed;
        std::vector<std::shared_ptr<PersistentObject>> deleted;
        std::vector<PendingValues> values; // of the objects inserted or changed by then
    };
    Savepoint savepoint() const;
    // Discards what was inserted, changed or deleted since the savepoint and gives the objects that
    // were pending then their values of that moment. Does nothing once the savepoint has ended.
    // Throws std::invalid_argument for a savepoint of another context.
    void rollback(const Savepoint& savepoint);

private:
    friend class PersistentObject;
    struct SaveWork;

    template <class T>
    static std::vector<std::shared_ptr<T>> downcast(std::vector<std::shared_ptr<PersistentObject>> objects)
    {
        std::vector<std::shared_ptr<T>> result;
        result.reserve(objects.size());
        for (auto& object : objects)
            result.push_back(std::static_pointer_cast<T>(std::move(object)));
        return result;
    }

    // Counts the rows whose column equals parameter 1. Throws std::invalid_argument for a field
    // that is no column of the type.
    SQLiteStatement countStatement(const EntityType& type, std::string_view columnField);
    void objectWillChange(PersistentObject& object);
    void tellChangeObserver() const;
    std::optional<QByteArray> readPayload(const PersistentObject& object, const Payload& payload);

    // The object of the row, made in `arena` when one is given and the row is new to the context.
    std::shared_ptr<PersistentObject> loadRow(const EntityTable& table, const SQLiteStatement& row,
                                              ObjectArena* arena = nullptr);
    std::shared_ptr<PersistentObject> objectForRow(const EntityType& type, std::int64_t rowKey);
    void adoptReferencedObjects(const PersistentObject& object);
    void applyDeleteRules(PersistentObject& deleted);

    void writeDeletions(SaveWork& work);
    void writeInsertions(SaveWork& work);
    void writeChanges(SaveWork& work);
    void writeChangedPayload(const EntityTable& table, const PersistentObject& object, const FieldMapping& field,
                             SaveWork& work);
    // Binds every field of the object from parameter 1 on, in column order.
    void bindFields(SQLiteStatement& statement, const PersistentObject& object, SaveWork& work);
    // Binds one column or reference field.
    static void bindField(SQLiteStatement& statement, int index, const PersistentObject& object,
                          const FieldMapping& field);
    // Binds a payload's two columns (inline bytes, file name), writing a file for a large value.
    void bindPayload(SQLiteStatement& statement, int index, const PersistentObject& object, const FieldMapping& field,
                     SaveWork& work);
    void finishSave(SaveWork& work);
    static void detach(PersistentObject& object);

    ObjectStore& store_;
    std::map<const EntityType*, std::unordered_map<std::int64_t, std::weak_ptr<PersistentObject>>> registered_;
    std::vector<std::shared_ptr<PersistentObject>> inserted_;
    std::vector<std::shared_ptr<PersistentObject>> changed_;
    std::vector<std::shared_ptr<PersistentObject>> deleted_;
    // Counts saves and full rollbacks, which end the savepoints taken before them.
    std::uint64_t generation_ = 0;
    std::function<void()> changeObserver_;
};

} // namespace quillbrae
