#pragma once

#include "Store/Payload.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

class PersistentObject;
class SQLiteStatement;
struct EntityType;
class ObjectArena;

// What happens to an object whose reference points at an object being deleted.
enum class DeleteRule {
    nullify, // the reference is cleared
    cascade, // the referring object is deleted too
};

// How one persisted field of an entity is kept in its table. Built by Entity's field builders.
struct FieldMapping {
    enum class Storage {
        column, // one column, read by list queries
        payload, // external storage: small values inline, large ones in a file; read on first use
        reference, // to-one reference: the row key of the referenced object
    };

    std::string name;
    Storage storage = Storage::column;

    // column and reference: whether the value differs from the one last saved, which the object
    // keeps from its first change on; true for an object that keeps none.
    bool (*changedSinceSaved)(const PersistentObject&) = nullptr;

    // column
    std::string sqlType;
    void (*bind)(SQLiteStatement&, int index, const PersistentObject&) = nullptr;
    void (*read)(const SQLiteStatement&, int column, PersistentObject&) = nullptr;

    // payload
    const Payload& (*payload)(const PersistentObject&) = nullptr;
    void (*markPayloadSaved)(PersistentObject&) = nullptr;

    // reference
    const EntityType& (*targetType)() = nullptr;
    DeleteRule deleteRule = DeleteRule::nullify;
    std::shared_ptr<PersistentObject> (*referenced)(const PersistentObject&) = nullptr;
    void (*attach)(PersistentObject&, std::shared_ptr<PersistentObject>) = nullptr; // as loaded, not a change
    void (*clear)(PersistentObject&) = nullptr; // a change
};

// A to-many relationship, declared on the type it leads from: the objects of another type whose
// reference field points here. It has no storage of its own: that field holds the link and the
// delete rule.
struct ToManyRelationship {
    std::string name;
    const EntityType& (*targetType)() = nullptr;
    std::string inverseField; // the reference field of the target type
};

// One entity type of the store: its name (also its table's), its fields in declaration order, the
// to-many relationships declared after them, and how the store makes an empty object to load a
// row into.
struct EntityType {
    std::string name;
    std::vector<FieldMapping> fields;
    std::vector<ToManyRelationship> relationships;
    // Made in the arena when one is given.
    std::shared_ptr<PersistentObject> (*create)(ObjectArena* arena) = nullptr;

    const FieldMapping* field(std::string_view fieldName) const;
};

} // namespace quillbrae
