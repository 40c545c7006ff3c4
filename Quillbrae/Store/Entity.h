/*
 * Gives entity classes their storage plumbing: each field value sits in one Record, and static
 * builders turn pointers to Record members into FieldMapping entries. Those entries hold plain
 * function pointers that bind, read, compare and attach the members. Setters compare before
 * assigning and call willChange only on a real difference. The PersistentObject overrides keep,
 * restore or drop a heap copy of the Record, and currentValues and restoreValues copy it whole
 * through std::any.
 */
#pragma once

#include "Store/ColumnCoding.h"
#include "Store/EntityType.h"
#include "Store/ObjectArena.h"
#include "Store/Payload.h"
#include "Store/PersistentObject.h"

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillbrae {

// Base of every entity type: the field values live in one Record, copied aside on the first change
// so a rollback can restore them. The copy lives apart from the object, so that the thousands of
// objects a list loads, which mostly never change, are half the size. Derived is the entity class; it provides
// `static const EntityType& mapping()` built with the field builders below, in declaration order.
template <class Record, class Derived>
class Entity : public PersistentObject {
public:
    const EntityType& entityType() const final { return Derived::mapping(); }
    QUuid id() const final { return values_.id; }

protected:
    Entity() = default;

    template <class T, class V>
    void set(T Record::*member, V&& value)
    {
        // Assigning an equal value is no change: willChange is skipped and the object stays as it
        // was.
        if (values_.*member == value)
            return;
        willChange();
        values_.*member = std::forward<V>(value);
    }

    std::optional<QByteArray> payload(Payload Record::*member) const
    {
        const Payload& slot = values_.*member;
        // The first read fetches the stored bytes through storedPayload and keeps them in the
        // slot; later reads return the kept bytes.
        if (!slot.isLoaded())
            slot.loadStored(storedPayload(slot));
        return slot.bytes();
    }

    void setPayload(Payload Record::*member, std::optional<QByteArray> bytes)
    {
        // Unlike set, there is no equality check, so replacing bytes with identical ones still
        // counts as a change.
        willChange();
        (values_.*member).replace(std::move(bytes));
    }

    template <auto Member>
    static FieldMapping columnField(std::string name)
    {
        using T = MemberType<Member>;
        // Member is a compile-time constant, so these lambdas capture nothing and convert to the
        // plain function pointers FieldMapping holds.
        return {.name = std::move(name),
                .storage = FieldMapping::Storage::column,
                .changedSinceSaved = &changedSinceSaved<Member>,
                .sqlType = std::string(ColumnCoding<T>::sqlType),
                .bind = [](SQLiteStatement& s, int i,
                           const PersistentObject& o) { ColumnCoding<T>::bind(s, i, record(o).*Member); },
                .read = [](const SQLiteStatement& s, int c,
                           PersistentObject& o) { record(o).*Member = ColumnCoding<T>::read(s, c); }};
    }

    template <Payload Record::*Member>
    static FieldMapping payloadField(std::string name)
    {
        return {.name = std::move(name),
                .storage = FieldMapping::Storage::payload,
                .payload = [](const PersistentObject& o) -> const Payload& { return record(o).*Member; },
                .markPayloadSaved = [](PersistentObject& o) { (record(o).*Member).markSaved(); }};
    }

    template <auto Member>
    static FieldMapping referenceField(std::string name, DeleteRule deleteRule)
    {
        using Target = typename MemberType<Member>::element_type;
        // Member must be a smart pointer with an element_type, and the target's mapping is kept as
        // a function, so it is resolved only when called.
        return {.name = std::move(name),
                .storage = FieldMapping::Storage::reference,
                .changedSinceSaved = &changedSinceSaved<Member>,
                .targetType = &Target::mapping,
                .deleteRule = deleteRule,
                .referenced = [](const PersistentObject& o) -> std::shared_ptr<PersistentObject> {
                    return record(o).*Member;
                },
                .attach =
                    [](PersistentObject& o, std::shared_ptr<PersistentObject> target) {
                        // Assigns directly, bypassing set, so attaching a loaded target is not a
                        // change; clear, by contrast, goes through set and so is one.
                        record(o).*Member = std::static_pointer_cast<Target>(std::move(target));
                    },
                .clear = [](PersistentObject& o) { static_cast<Entity&>(o).set(Member, nullptr); }};
    }

    static EntityType describe(std::string name, std::vector<FieldMapping> fields,
                               std::vector<ToManyRelationship> relationships = {})
    {
        return {.name = std::move(name),
                .fields = std::move(fields),
                .relationships = std::move(relationships),
                .create = [](ObjectArena* arena) -> std::shared_ptr<PersistentObject> {
                    // With an arena the object is allocated in the arena's blocks; without one it
                    // gets its own std::make_shared allocation.
                    if (arena)
                        return arena->make<Derived>(StoreConstruction{});
                    return std::make_shared<Derived>(StoreConstruction{});
                }};
    }

    Record values_;

private:
    template <auto Member>
    using MemberType = std::remove_cvref_t<decltype(std::declval<Record&>().*Member)>;

    template <auto Member>
    static bool changedSinceSaved(const PersistentObject& object)
    {
        const auto& entity = static_cast<const Entity&>(object);
        // True when no copy was kept; otherwise compares with the copy, so a field changed from A
        // to B and back to A reports false.
        return !entity.stored_ || !(entity.values_.*Member == entity.stored_.get()->*Member);
    }

    static Record& record(PersistentObject& object) { return static_cast<Entity&>(object).values_; }
    static const Record& record(const PersistentObject& object) { return static_cast<const Entity&>(object).values_; }

    void keepStoredValues() final { stored_ = std::make_unique<Record>(values_); }
    // Needs a kept copy; moves it back into values_ and drops it, leaving no copy until the next
    // keepStoredValues.
    void restoreStoredValues() final
    {
        values_ = std::move(*stored_);
        stored_.reset();
    }
    void forgetStoredValues() final { stored_.reset(); }
    std::any currentValues() const final { return values_; }
    // Throws std::bad_any_cast when the std::any holds anything but this Record type.
    void restoreValues(const std::any& values) final { values_ = std::any_cast<const Record&>(values); }

    // Null except between keepStoredValues and the following restoreStoredValues or
    // forgetStoredValues.
    std::unique_ptr<Record> stored_;
};

} // namespace quillbrae
