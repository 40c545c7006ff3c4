/*
 * Keeps a unit of work over an ObjectStore. Objects that are inserted, changed or removed wait in
 * three pending lists, and objects read from the database go into an identity map of weak pointers
 * by type and row key, so reading a row whose object is alive gives back that same object. save
 * writes deletions, insertions and changes in one transaction. finishSave then clears the pending
 * state, removes payload files no longer used and notifies listeners, while any failure discards
 * all pending work. Savepoints snapshot the pending lists and values, and a generation counter
 * that save and rollback bump makes older savepoints inert.
 */
#include "Store/StoreContext.h"

#include "Store/EntityTable.h"
#include "Store/ObjectArena.h"
#include "Store/ObjectStore.h"
#include "Store/ObjectStoreError.h"
#include "Store/PayloadFiles.h"
#include "Store/SQLiteTransaction.h"

#include <algorithm>
#include <limits>
#include <ranges>
#include <stdexcept>
#include <unordered_set>

namespace quillbrae {

namespace {

// Values up to this size stay in their row; larger ones go to a file so the database stays small
// and a row stays cheap to read.
constexpr qsizetype kLargestInlinePayload = 128 * 1024;

// A listing of a few rows makes its objects one by one; past that they come from an arena, whose
// blocks would be too large for a few.
constexpr std::size_t kRowsBeforeArena = 256;

// Types are compared by address, so an object's type and the type it is checked against must be
// the same EntityType object.
bool isOfType(const std::shared_ptr<PersistentObject>& object, const EntityType& type)
{
    return &object->entityType() == &type;
}

} // namespace

// Scratch state of one save: files to undo or delete afterwards, objects that received a row key
// during the save (zeroed again on failure), and the row keys of each type handed to the change
// notifier.
struct StoreContext::SaveWork {
    std::vector<QString> writtenFiles; // removed again when the save fails
    std::vector<QString> obsoleteFiles; // removed once the save has committed
    std::vector<PersistentObject*> keyedObjects;
    std::map<const EntityType*, SavedRowChanges> changedRows;
};

StoreContext::StoreContext(ObjectStore& store) : store_(store)
{
}

StoreContext::~StoreContext()
{
    // Objects that are still alive, whether mapped or pending insert, lose their pointer to this
    // context so they do not keep pointing at it once it is gone.
    for (auto& [type, objects] : registered_) {
        for (auto& [rowKey, weak] : objects) {
            if (const auto object = weak.lock())
                detach(*object);
        }
    }
    for (const auto& object : inserted_)
        detach(*object);
}

void StoreContext::insert(const std::shared_ptr<PersistentObject>& object)
{
    store_.table(object->entityType());
    // Inserting an object of this context again is a no-op. Because context_ is set before
    // referenced objects are adopted, this also ends the recursion when two new objects refer to
    // each other.
    if (object->context_ == this)
        return;
    if (object->context_)
        throw std::invalid_argument("object belongs to another context");
    // A stored object whose context has gone would be written as a second row.
    if (object->rowKey_ != 0)
        throw std::invalid_argument("object is stored already");
    object->context_ = this;
    object->pendingInsert_ = true;
    inserted_.push_back(object);
    // New objects reachable through reference fields join as well, so one call inserts a whole
    // graph of them.
    adoptReferencedObjects(*object);
    tellChangeObserver();
}

void StoreContext::adoptReferencedObjects(const PersistentObject& object)
{
    for (const FieldMapping& field : object.entityType().fields) {
        if (field.storage != FieldMapping::Storage::reference)
            continue;
        if (const auto target = field.referenced(object))
            insert(target);
    }
}

void StoreContext::remove(const std::shared_ptr<PersistentObject>& object)
{
    if (object->context_ != this)
        throw std::invalid_argument("object is not in this context");
    // Removing twice is a no-op, which also stops a cascade that comes back to a stored object
    // already marked.
    if (object->pendingDelete_)
        return;
    // A pending insert never reached the database, so it is dropped and detached. A stored object
    // is only marked until save deletes its row.
    if (object->pendingInsert_) {
        std::erase(inserted_, object);
        detach(*object);
    } else {
        object->pendingDelete_ = true;
        deleted_.push_back(object);
    }
    applyDeleteRules(*object);
    tellChangeObserver();
}

void StoreContext::applyDeleteRules(PersistentObject& deleted)
{
    // For each field in the store that references this type, every referrer either goes too
    // (cascade) or has its reference cleared.
    for (const ReferencingField& reference : store_.referencesTo(deleted.entityType())) {
        for (const auto& referrer : referrers(*reference.entityType, *reference.field, deleted)) {
            if (reference.field->deleteRule == DeleteRule::cascade)
                remove(referrer);
            else
                reference.field->clear(*referrer);
        }
    }
}

std::vector<std::shared_ptr<PersistentObject>> StoreContext::fetchAll(const EntityType& type)
{
    const EntityTable& table = store_.table(type);
    std::vector<std::shared_ptr<PersistentObject>> result;
    SQLiteStatement rows = store_.connection().prepare(table.selectAllRows());
    ObjectArena arena;
    // Example: of 1000 rows, the first 256 objects are made one by one and the other 744 come from
    // the arena.
    for (std::size_t loaded = 0; rows.step(); ++loaded) {
        // A row whose object is alive yields that object with its pending edits. Pending deletes
        // are left out, and pending inserts of the type are appended after all stored rows.
        auto object = loadRow(table, rows, loaded >= kRowsBeforeArena ? &arena : nullptr);
        if (!object->pendingDelete_)
            result.push_back(std::move(object));
    }
    std::ranges::copy_if(inserted_, std::back_inserter(result), [&](const auto& o) { return isOfType(o, type); });
    return result;
}

// Gives the objects for these keys in the order asked. Live ones come from the identity map and
// the rest are read one row at a time; keys without a row and pending deletes are left out.
std::vector<std::shared_ptr<PersistentObject>> StoreContext::fetchRows(const EntityType& type,
                                                                       const std::vector<std::int64_t>& rowKeys)
{
    const EntityTable& table = store_.table(type);
    std::vector<std::shared_ptr<PersistentObject>> result;
    result.reserve(rowKeys.size());
    std::optional<SQLiteStatement> row;
    auto& objects = registered_[&type];
    for (const std::int64_t rowKey : rowKeys) {
        std::shared_ptr<PersistentObject> object;
        if (const auto found = objects.find(rowKey); found != objects.end())
            object = found->second.lock();
        if (!object) {
            // The single-row statement is prepared on the first key not found in memory and reused
            // through reset after that.
            if (!row)
                row.emplace(store_.connection().prepare(table.selectRowByKey()));
            row->reset();
            row->bindInt64(1, rowKey);
            if (row->step())
                object = loadRow(table, *row);
        }
        if (object && !object->pendingDelete_)
            result.push_back(std::move(object));
    }
    return result;
}

// Reads stored keys only, in ascending order; pending inserts and deletes of this context are not
// reflected.
std::vector<std::int64_t> StoreContext::storedRowKeys(const EntityType& type)
{
    SQLiteStatement keyRows =
        store_.connection().prepare("SELECT " + EntityTable::quoted("rowKey") + " FROM "
                                    + EntityTable::quoted(type.name) + " ORDER BY " + EntityTable::quoted("rowKey"));
    std::vector<std::int64_t> rowKeys;
    while (keyRows.step())
        rowKeys.push_back(keyRows.columnInt64(0));
    return rowKeys;
}

std::vector<std::shared_ptr<PersistentObject>> StoreContext::pendingObjects(const EntityType& type) const
{
    std::vector<std::shared_ptr<PersistentObject>> result;
    // The order is inserts, then changes, then deletes, so an object that was changed and then
    // removed appears twice.
    for (const auto* pending : {&inserted_, &changed_, &deleted_})
        std::ranges::copy_if(*pending, std::back_inserter(result), [&](const auto& o) { return isOfType(o, type); });
    return result;
}

// Tells whether a listing of this context shows the object: it belongs here, is not being deleted,
// and is either stored or about to be.
bool StoreContext::lists(const PersistentObject& object) const
{
    return object.context_ == this && !object.pendingDelete_ && (object.rowKey_ != 0 || object.pendingInsert_);
}

std::int64_t StoreContext::listingPlace(const PersistentObject& object) const
{
    if (object.rowKey_ != 0)
        return object.rowKey_;
    // Row keys are positive; pending inserts follow every one of them.
    const auto found = std::ranges::find_if(inserted_, [&](const auto& o) { return o.get() == &object; });
    // Example: with three pending inserts, the first gets the largest int64 minus 3 and the last
    // gets it minus 1, so they sort after every stored key in insertion order. An object found in
    // none of them gets the largest value itself.
    return std::numeric_limits<std::int64_t>::max() - std::int64_t(inserted_.end() - found);
}

SQLiteStatement StoreContext::countStatement(const EntityType& type, std::string_view columnField)
{
    const FieldMapping* field = type.field(columnField);
    // Only plain column fields may be counted; references and payloads are rejected.
    if (!field || field->storage != FieldMapping::Storage::column)
        throw std::invalid_argument("not a column of the entity type");
    return store_.connection().prepare(store_.table(type).countRowsWhere(*field));
}

std::vector<std::shared_ptr<PersistentObject>>
StoreContext::referrers(const EntityType& type, const FieldMapping& reference, const PersistentObject& target)
{
    const EntityTable& table = store_.table(type);
    std::vector<std::shared_ptr<PersistentObject>> result;
    std::unordered_set<const PersistentObject*> seen;
    const auto take = [&](const std::shared_ptr<PersistentObject>& object) {
        // The in-memory reference decides, so a stored row whose object now points elsewhere is
        // dropped. seen keeps an object met both in the database and in a pending list from
        // appearing twice.
        if (!object->pendingDelete_ && reference.referenced(*object).get() == &target
            && seen.insert(object.get()).second)
            result.push_back(object);
    };
    // A target that is not stored here has no referrers in the database, so only pending objects
    // are checked for it.
    if (target.context_ == this && target.rowKey_ != 0) {
        // The keys come from the reference's index alone. When the context holds most of their
        // objects already, as it does from the second look on, only the others are read: a whole
        // row is decoded past every value before its last column.
        const std::vector<std::int64_t> rowKeys = referrerRowKeys(type, reference, target);
        const auto& objects = registered_[&type];
        const auto unknown = std::ranges::count_if(rowKeys, [&objects](std::int64_t rowKey) {
            const auto found = objects.find(rowKey);
            return found == objects.end() || found->second.expired();
        });
        // Example: of 100 keys, 25 unmapped ones (100 ≤ 100) are fetched singly through fetchRows,
        // while with 26 unmapped keys the whole referencing set is read in one query.
        if (std::size_t(unknown) * 4 <= rowKeys.size()) {
            for (const auto& object : fetchRows(type, rowKeys))
                take(object);
        } else {
            SQLiteStatement rows = store_.connection().prepare(table.selectRowsReferencing(reference));
            rows.bindInt64(1, target.rowKey_);
            ObjectArena arena;
            for (std::size_t loaded = 0; rows.step(); ++loaded)
                take(loadRow(table, rows, loaded >= kRowsBeforeArena ? &arena : nullptr));
        }
    }
    // Pending objects may point at the target without the store knowing yet.
    for (const auto* pending : {&inserted_, &changed_}) {
        for (const auto& object : *pending) {
            if (isOfType(object, type))
                take(object);
        }
    }
    return result;
}

std::vector<std::int64_t> StoreContext::referrerRowKeys(const EntityType& type, const FieldMapping& reference,
                                                        const PersistentObject& target)
{
    // Same guard as in referrers: an unstored target, or one of another context, has no stored
    // referrers.
    if (target.context_ != this || target.rowKey_ == 0)
        return {};
    SQLiteStatement keyRows = store_.connection().prepare(
        "SELECT " + EntityTable::quoted("rowKey") + " FROM " + EntityTable::quoted(type.name) + " WHERE "
        + EntityTable::quoted(reference.name) + " = ? ORDER BY " + EntityTable::quoted("rowKey"));
    keyRows.bindInt64(1, target.rowKey_);
    std::vector<std::int64_t> rowKeys;
    while (keyRows.step())
        rowKeys.push_back(keyRows.columnInt64(0));
    return rowKeys;
}

std::shared_ptr<PersistentObject> StoreContext::loadRow(const EntityTable& table, const SQLiteStatement& row,
                                                        ObjectArena* arena)
{
    const EntityType& type = table.type();
    // Rows handed in carry the row key in column 0, and the fields follow from column 1 in
    // declared order.
    const std::int64_t rowKey = row.columnInt64(0);
    auto& objects = registered_[&type];
    // An object already in the context keeps its values, pending changes included.
    if (const auto found = objects.find(rowKey); found != objects.end()) {
        if (auto existing = found->second.lock())
            return existing;
    }

    auto object = type.create(arena);
    object->context_ = this;
    object->rowKey_ = rowKey;
    int column = 1;
    for (const FieldMapping& field : type.fields) {
        switch (field.storage) {
        case FieldMapping::Storage::column:
            field.read(row, column++, *object);
            break;
        case FieldMapping::Storage::reference:
            // A non-NULL reference loads its target as well, which may query the database again.
            if (!row.isNull(column))
                field.attach(*object, objectForRow(field.targetType(), row.columnInt64(column)));
            ++column;
            break;
        case FieldMapping::Storage::payload:
            // Payloads take no column in these queries; they are marked unloaded and read on
            // demand through readPayload.
            field.payload(*object).unload();
            break;
        }
    }
    objects[rowKey] = object;
    return object;
}

std::shared_ptr<PersistentObject> StoreContext::objectForRow(const EntityType& type, std::int64_t rowKey)
{
    if (const auto found = registered_[&type].find(rowKey); found != registered_[&type].end()) {
        if (auto existing = found->second.lock())
            return existing;
    }
    const EntityTable& table = store_.table(type);
    SQLiteStatement row = store_.connection().prepare(table.selectRowByKey());
    row.bindInt64(1, rowKey);
    return row.step() ? loadRow(table, row) : nullptr;
}

std::optional<QByteArray> StoreContext::readPayload(const PersistentObject& object, const Payload& payload)
{
    const EntityTable& table = store_.table(object.entityType());
    const auto& fields = object.entityType().fields;
    // The field is found by the address of its Payload member, so payload must be a member of
    // object itself.
    const auto field = std::ranges::find_if(fields, [&](const FieldMapping& f) {
        return f.storage == FieldMapping::Storage::payload && &f.payload(object) == &payload;
    });
    if (object.rowKey_ == 0)
        throw ObjectStoreError(ObjectStoreError::Kind::notInStore, {});
    SQLiteStatement row = store_.connection().prepare(table.selectPayload(*field));
    row.bindInt64(1, object.rowKey_);
    if (!row.step())
        throw ObjectStoreError(ObjectStoreError::Kind::notInStore, {});
    // Column 1 names a file for large values and takes precedence over column 0, the inline bytes.
    // When both are NULL, the payload has no value.
    if (!row.isNull(1))
        return store_.payloadFiles().read(row.columnText(1));
    if (row.isNull(0))
        return std::nullopt;
    return row.columnBlob(0);
}

void StoreContext::objectWillChange(PersistentObject& object)
{
    // Every write is told, not only an object's first: a watcher waiting for quiet waits anew.
    tellChangeObserver();
    // A pending insert is written whole anyway, and an object already changed keeps the stored
    // values from its first change, which are what rollback restores.
    if (object.pendingInsert_ || object.pendingChange_)
        return;
    object.keepStoredValues();
    object.pendingChange_ = true;
    changed_.push_back(object.shared_from_this());
}

void StoreContext::tellChangeObserver() const
{
    if (changeObserver_)
        changeObserver_();
}

bool StoreContext::hasChanges() const
{
    return !inserted_.empty() || !changed_.empty() || !deleted_.empty();
}

void StoreContext::setChangeObserver(std::function<void()> observer)
{
    changeObserver_ = std::move(observer);
}

void StoreContext::save()
{
    SaveWork work;
    try {
        // References set after insertion may point at objects that are not in the context yet.
        for (const auto* pending : {&inserted_, &changed_}) {
            // Indexed rather than iterated, because adopting appends to inserted_ and would
            // invalidate iterators. Rereading size() also visits the objects just added.
            for (std::size_t i = 0; i < pending->size(); ++i)
                adoptReferencedObjects(*(*pending)[i]);
        }
        // With nothing pending, nothing is written and no transaction is opened.
        if (!hasChanges())
            return;
        SQLiteTransaction transaction(store_.connection());
        // Deletes go first, so a new or changed row that still points at a deleted one fails the
        // save instead of being cascaded away unseen.
        writeDeletions(work);
        writeInsertions(work);
        writeChanges(work);
        // The payload folder is synced before the commit that makes rows refer to the files
        // written in this save.
        if (!work.writtenFiles.empty())
            store_.payloadFiles().syncFolder();
        transaction.commit();
    } catch (...) {
        for (const QString& file : work.writtenFiles)
            store_.payloadFiles().remove(file);
        for (PersistentObject* object : work.keyedObjects)
            object->rowKey_ = 0;
        rollback();
        throw;
    }
    finishSave(work);
}

void StoreContext::writeDeletions(SaveWork& work)
{
    // Types go in the reverse of the order writeInsertions uses.
    for (const EntityType* type : store_.schema().entityTypes | std::views::reverse) {
        const EntityTable& table = store_.table(*type);
        const std::string filesQuery = table.selectPayloadFiles();
        const auto payloadCount =
            std::ranges::count(type->fields, FieldMapping::Storage::payload, &FieldMapping::storage);
        SQLiteStatement deletion = store_.connection().prepare(table.deleteRow());
        for (const auto& object : deleted_) {
            if (!isOfType(object, *type))
                continue;
            if (payloadCount > 0) {
                // The file names of the row's payloads, one column per payload field, are
                // collected before the row goes. The files themselves are removed only after
                // commit.
                SQLiteStatement files = store_.connection().prepare(filesQuery);
                files.bindInt64(1, object->rowKey_);
                if (files.step()) {
                    for (int column = 0; column < payloadCount; ++column) {
                        if (!files.isNull(column))
                            work.obsoleteFiles.push_back(files.columnText(column));
                    }
                }
            }
            deletion.bindInt64(1, object->rowKey_);
            deletion.step();
            deletion.reset();
            work.changedRows[type].deleted.push_back(object->rowKey_);
        }
    }
}

void StoreContext::writeInsertions(SaveWork& work)
{
    for (const EntityType* type : store_.schema().entityTypes) {
        const EntityTable& table = store_.table(*type);
        SQLiteStatement insertion = store_.connection().prepare(table.insertRow());
        for (const auto& object : inserted_) {
            if (!isOfType(object, *type))
                continue;
            bindFields(insertion, *object, work);
            insertion.step();
            insertion.reset();
            // The key is read right after the insert, before another insert changes the
            // connection's last insert row key. Later inserts that refer to this object bind this
            // key.
            object->rowKey_ = store_.connection().lastInsertRowKey();
            work.keyedObjects.push_back(object.get());
            work.changedRows[type].inserted.push_back(object->rowKey_);
        }
    }
}

void StoreContext::writeChanges(SaveWork& work)
{
    for (const EntityType* type : store_.schema().entityTypes) {
        const EntityTable& table = store_.table(*type);
        // Only the fields that differ from their saved values are written, one statement for each
        // set of them: a rename writes one column, not every column and the indexes over them.
        std::map<std::vector<const FieldMapping*>, SQLiteStatement> updates;
        std::vector<const FieldMapping*> changedFields;
        for (const auto& object : changed_) {
            // Rows removed in this save are already gone, so their changes are skipped.
            if (!isOfType(object, *type) || object->pendingDelete_)
                continue;
            changedFields.clear();
            for (const FieldMapping& field : type->fields) {
                if (field.storage != FieldMapping::Storage::payload && field.changedSinceSaved(*object))
                    changedFields.push_back(&field);
            }
            if (!changedFields.empty()) {
                // Statements are cached by the exact list of changed fields: two renamed objects
                // share one UPDATE, while one that also changed its year gets another.
                auto update = updates.find(changedFields);
                if (update == updates.end())
                    update =
                        updates.emplace(changedFields, store_.connection().prepare(table.updateFields(changedFields)))
                            .first;
                SQLiteStatement& statement = update->second;
                // The changed fields bind from parameter 1 in field order, and the row key takes
                // the parameter after them.
                int index = 1;
                for (const FieldMapping* field : changedFields)
                    bindField(statement, index++, *object, *field);
                statement.bindInt64(index, object->rowKey_);
                statement.step();
                statement.reset();
            }

            for (const FieldMapping& field : type->fields) {
                if (field.storage == FieldMapping::Storage::payload && field.payload(*object).isModified())
                    writeChangedPayload(table, *object, field, work);
            }
            // The object is reported as changed even when no field differed from its saved value.
            work.changedRows[type].changed.push_back(object->rowKey_);
        }
    }
}

void StoreContext::writeChangedPayload(const EntityTable& table, const PersistentObject& object,
                                       const FieldMapping& field, SaveWork& work)
{
    // The file the payload has used so far is recorded before the update, so it can be removed
    // after commit.
    SQLiteStatement previous = store_.connection().prepare(table.selectPayload(field));
    previous.bindInt64(1, object.rowKey_);
    if (previous.step() && !previous.isNull(1))
        work.obsoleteFiles.push_back(previous.columnText(1));

    SQLiteStatement update = store_.connection().prepare(table.updatePayload(field));
    // The parameters are 1 for inline bytes, 2 for the file name and 3 for the row key.
    bindPayload(update, 1, object, field, work);
    update.bindInt64(3, object.rowKey_);
    update.step();
}

void StoreContext::bindFields(SQLiteStatement& statement, const PersistentObject& object, SaveWork& work)
{
    // Example: fields title (column), cover (payload) and owner (reference) bind to parameter 1,
    // to 2 and 3, and to 4, because a payload takes two parameters, inline bytes and file name.
    int index = 1;
    for (const FieldMapping& field : object.entityType().fields) {
        if (field.storage == FieldMapping::Storage::payload) {
            bindPayload(statement, index, object, field, work);
            index += 2;
        } else {
            bindField(statement, index++, object, field);
        }
    }
}

void StoreContext::bindField(SQLiteStatement& statement, int index, const PersistentObject& object,
                             const FieldMapping& field)
{
    if (field.storage == FieldMapping::Storage::column) {
        field.bind(statement, index, object);
    } else if (const auto target = field.referenced(object)) {
        statement.bindInt64(index, target->rowKey_);
    } else {
        statement.bindNull(index);
    }
}

void StoreContext::bindPayload(SQLiteStatement& statement, int index, const PersistentObject& object,
                               const FieldMapping& field, SaveWork& work)
{
    const std::optional<QByteArray>& bytes = field.payload(object).bytes();
    if (!bytes) {
        statement.bindNull(index);
        statement.bindNull(index + 1);
    } else if (bytes->size() <= kLargestInlinePayload) {
        statement.bindBlob(index, *bytes);
        statement.bindNull(index + 1);
    } else {
        const QString fileName = store_.payloadFiles().write(object.id(), field.name, *bytes);
        work.writtenFiles.push_back(fileName);
        statement.bindNull(index);
        statement.bindText(index + 1, fileName);
    }
}

void StoreContext::finishSave(SaveWork& work)
{
    // Deleted objects leave the identity map and the context and lose their row key, so inserting
    // them later would make a new row.
    for (const auto& object : deleted_) {
        registered_[&object->entityType()].erase(object->rowKey_);
        object->forgetStoredValues();
        detach(*object);
        object->rowKey_ = 0;
    }
    for (const auto* saved : {&inserted_, &changed_}) {
        for (const auto& object : *saved) {
            if (!object->context_)
                continue; // changed, then deleted: detached above
            object->pendingInsert_ = false;
            object->pendingChange_ = false;
            object->forgetStoredValues();
            // New inserts enter the identity map here, under the keys their insert gave them.
            registered_[&object->entityType()][object->rowKey_] = object;
            for (const FieldMapping& field : object->entityType().fields) {
                if (field.storage == FieldMapping::Storage::payload)
                    field.markPayloadSaved(*object);
            }
        }
    }
    inserted_.clear();
    changed_.clear();
    deleted_.clear();
    // Bumping the generation makes every savepoint taken before this save inert.
    ++generation_;

    // Old payload files are removed only now, after commit, so a failed save leaves the rows that
    // still name them valid.
    for (const QString& file : work.obsoleteFiles)
        store_.payloadFiles().remove(file);
    // Types are notified in schema order, and only those that had rows written.
    for (const EntityType* type : store_.schema().entityTypes) {
        const auto changed = work.changedRows.find(type);
        if (changed == work.changedRows.end())
            continue;
        changed->second.entityTypeName = QString::fromStdString(type->name);
        emit store_.changeNotifier().rowsChanged(changed->second);
        emit store_.changeNotifier().entitiesChanged(changed->second.entityTypeName);
    }
}

void StoreContext::rollback()
{
    // Inserted objects lose their context and pending flags. When this follows a failed save, save
    // has already zeroed the keys it gave them.
    for (const auto& object : inserted_)
        detach(*object);
    for (const auto& object : changed_) {
        // Changed objects get back the values kept at their first change.
        object->restoreStoredValues();
        object->pendingChange_ = false;
    }
    for (const auto& object : deleted_)
        object->pendingDelete_ = false;
    inserted_.clear();
    changed_.clear();
    deleted_.clear();
    ++generation_;
}

StoreContext::Savepoint StoreContext::savepoint() const
{
    // The savepoint holds shared pointers, so objects pending now stay alive as long as it does.
    Savepoint savepoint;
    savepoint.context = this;
    savepoint.generation = generation_;
    savepoint.inserted = inserted_;
    savepoint.changed = changed_;
    savepoint.deleted = deleted_;
    // Objects pending already keep no copy of their values of this moment, only the stored ones.
    for (const auto* pending : {&inserted_, &changed_}) {
        for (const auto& object : *pending)
            savepoint.values.push_back({object, object->currentValues()});
    }
    return savepoint;
}

void StoreContext::rollback(const Savepoint& savepoint)
{
    if (savepoint.context != this)
        throw std::invalid_argument("savepoint of another context");
    // A savepoint taken before a save or a full rollback does nothing.
    if (savepoint.generation != generation_)
        return;
    const auto heldBy = [](const std::vector<std::shared_ptr<PersistentObject>>& list) {
        return [&list](const std::shared_ptr<PersistentObject>& object) {
            return std::ranges::find(list, object) != list.end();
        };
    };
    // Whatever became pending after the savepoint is undone: new inserts are detached, new changes
    // go back to their stored values, and new deletes are unmarked.
    for (const auto& object : inserted_) {
        if (!heldBy(savepoint.inserted)(object))
            detach(*object);
    }
    for (const auto& object : changed_) {
        if (!heldBy(savepoint.changed)(object)) {
            object->restoreStoredValues();
            object->pendingChange_ = false;
        }
    }
    for (const auto& object : deleted_) {
        if (!heldBy(savepoint.deleted)(object))
            object->pendingDelete_ = false;
    }
    // An insert removed since then was detached; it is pending again.
    for (const auto& object : savepoint.inserted) {
        object->context_ = this;
        object->pendingInsert_ = true;
        object->pendingDelete_ = false;
    }
    inserted_ = savepoint.inserted;
    changed_ = savepoint.changed;
    deleted_ = savepoint.deleted;
    // Objects pending at the savepoint get back the values they had then. Example: A is inserted
    // before the savepoint, then B is inserted and C is changed; afterwards B is detached, C has
    // its stored values, and A is pending with its values of that moment.
    for (const auto& [object, values] : savepoint.values)
        object->restoreValues(values);
}

// Clears the context and every pending flag but leaves the row key as it is.
void StoreContext::detach(PersistentObject& object)
{
    object.context_ = nullptr;
    object.pendingInsert_ = false;
    object.pendingChange_ = false;
    object.pendingDelete_ = false;
}

} // namespace quillbrae
