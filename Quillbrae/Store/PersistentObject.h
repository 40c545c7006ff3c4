#pragma once

#include <QByteArray>
#include <QUuid>

#include <any>
#include <cstdint>
#include <memory>
#include <optional>

namespace quillbrae {

class Payload;
class StoreContext;
struct EntityType;

// An object of the store. Two references are the same stored object exactly when they point to
// the same PersistentObject: a context keeps one object per row.
class PersistentObject : public std::enable_shared_from_this<PersistentObject> {
public:
    PersistentObject(const PersistentObject&) = delete;
    PersistentObject& operator=(const PersistentObject&) = delete;
    virtual ~PersistentObject() = default;

    virtual const EntityType& entityType() const = 0;
    // Every entity's first field. Not unique: two objects may hold the same id.
    virtual QUuid id() const = 0;

    // The context the object was inserted into or loaded by; none before insertion, after a saved
    // deletion and after a rollback of its insertion.
    StoreContext* context() const { return context_; }

protected:
    PersistentObject() = default;

    // Called by every setter before it writes, so the context can track the change.
    void willChange();
    // The stored value of one of this object's payloads. Throws ObjectStoreError.
    std::optional<QByteArray> storedPayload(const Payload& payload) const;

private:
    friend class StoreContext;

    // The field values as last saved, kept from the first change until save or rollback.
    virtual void keepStoredValues() = 0;
    virtual void restoreStoredValues() = 0;
    virtual void forgetStoredValues() = 0;
    // The field values as they stand now, and putting such a copy back: what a savepoint keeps of
    // the objects that already had pending work when it was taken.
    virtual std::any currentValues() const = 0;
    virtual void restoreValues(const std::any& values) = 0;

    StoreContext* context_ = nullptr;
    std::int64_t rowKey_ = 0; // 0 until the row exists
    bool pendingInsert_ = false;
    bool pendingChange_ = false;
    bool pendingDelete_ = false;
};

// Lets only the store construct an object it is about to load a row into.
class StoreConstruction {
private:
    StoreConstruction() = default;
    template <class, class>
    friend class Entity;
};

} // namespace quillbrae
