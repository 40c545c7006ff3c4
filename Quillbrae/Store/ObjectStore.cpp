#include "Store/ObjectStore.h"

#include "Store/ObjectStoreError.h"
#include "Store/PayloadFiles.h"
#include "Store/PrivateFolder.h"
#include "Store/SQLiteTransaction.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrae {

namespace {

const std::string kMetadataTable = "StoreMetadata";
const QString kVersionKey = QStringLiteral("schemaVersion");

[[noreturn]] void failToOpen(const QString& path, int error)
{
    throw ObjectStoreError(ObjectStoreError::Kind::cannotOpen, {.path = path, .systemError = error});
}

// Held while a store is opened. Two processes that find no store at the same instant would each
// switch the new file to write-ahead logging, and SQLite refuses one of them at once rather than
// let it wait; the second waits here instead, then opens the store the first set up. A lock of the
// folder's own descriptor, so nothing is added beside the store, and the kernel drops it however
// the process ends.
class StoreOpeningLock {
public:
    explicit StoreOpeningLock(const QString& folder)
        : folder_(::open(folder.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
        if (folder_ < 0)
            failToOpen(folder, errno);
        while (::flock(folder_, LOCK_EX) != 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(folder_);
            failToOpen(folder, error);
        }
    }
    StoreOpeningLock(const StoreOpeningLock&) = delete;
    StoreOpeningLock& operator=(const StoreOpeningLock&) = delete;
    ~StoreOpeningLock() { ::close(folder_); }

private:
    int folder_;
};

// False when another process made the file first.
bool createPrivateFile(const QString& path)
{
    const int file = ::open(path.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) {
        if (errno == EEXIST)
            return false;
        failToOpen(path, errno);
    }
    ::close(file);
    return true;
}

bool hasNoSchemaObjects(SQLiteConnection& connection)
{
    SQLiteStatement count = connection.prepare("SELECT count(*) FROM sqlite_schema");
    count.step();
    return count.columnInt64(0) == 0;
}

// The version the file records, empty when it records none.
QString recordedVersion(SQLiteConnection& connection)
{
    SQLiteStatement hasTable =
        connection.prepare("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?");
    hasTable.bindText(1, QString::fromStdString(kMetadataTable));
    hasTable.step();
    if (hasTable.columnInt64(0) == 0)
        return {};
    SQLiteStatement version =
        connection.prepare("SELECT \"value\" FROM " + EntityTable::quoted(kMetadataTable) + " WHERE \"key\" = ?");
    version.bindText(1, kVersionKey);
    return version.step() ? version.columnText(0) : QString();
}

bool hasColumns(SQLiteConnection& connection, const EntityTable& table)
{
    SQLiteStatement columns = connection.prepare("SELECT name FROM pragma_table_info(?) ORDER BY cid");
    columns.bindText(1, QString::fromStdString(table.type().name));
    std::vector<std::string> found;
    while (columns.step())
        found.push_back(columns.columnText(0).toStdString());
    return found == table.columnNames();
}

// Throws schemaMismatch unless the database holds this schema and version.
void checkSchema(SQLiteConnection& connection, const QString& path, const StoreSchema& schema,
                 const std::map<const EntityType*, EntityTable>& tables)
{
    const QString version = recordedVersion(connection);
    const bool matches = version == schema.version
        && std::ranges::all_of(tables, [&](const auto& entry) { return hasColumns(connection, entry.second); });
    if (!matches)
        throw ObjectStoreError(ObjectStoreError::Kind::schemaMismatch, {.path = path, .foundVersion = version});
}

// Looks at an existing file without writing it or creating anything beside it, so a file that is
// not ours stays as it was. Returns whether it is an empty database the store may set up; throws
// when it is neither that nor a store of this schema.
bool inspectExistingFile(const QString& path, const StoreSchema& schema,
                         const std::map<const EntityType*, EntityTable>& tables)
{
    // With a write-ahead log beside it, part of the content may live in the log, which only a
    // normal connection reads; its companion files exist already then.
    const bool hasLog = QFileInfo::exists(path + "-wal");
    SQLiteConnection reader(path, hasLog ? SQLiteConnection::Mode::readOnly : SQLiteConnection::Mode::readImmutable);
    try {
        if (hasNoSchemaObjects(reader))
            return true;
        checkSchema(reader, path, schema, tables);
        return false;
    } catch (const ObjectStoreError& error) {
        const int primaryCode = error.details().sqliteCode & 0xff;
        if (error.kind() != ObjectStoreError::Kind::databaseFailure)
            throw;
        if (primaryCode == SQLITE_NOTADB || primaryCode == SQLITE_CORRUPT)
            throw ObjectStoreError(ObjectStoreError::Kind::notAStore,
                                   {.path = path, .sqliteCode = error.details().sqliteCode});
        throw ObjectStoreError(
            ObjectStoreError::Kind::cannotOpen,
            {.path = path, .sqliteCode = error.details().sqliteCode, .diagnostic = error.details().diagnostic});
    }
}

// Sets the schema up under the write lock. Another process that found the same empty file may
// have taken the lock first: this one waits for it, then finds the schema made and opens it as it
// would any store, so two first starts at the same instant both open the one store.
void setUpSchema(SQLiteConnection& connection, const QString& path, const StoreSchema& schema,
                 const std::map<const EntityType*, EntityTable>& tables)
{
    SQLiteTransaction transaction(connection);
    if (!hasNoSchemaObjects(connection)) {
        checkSchema(connection, path, schema, tables);
        return;
    }
    connection.execute("CREATE TABLE " + EntityTable::quoted(kMetadataTable)
                       + " (\"key\" TEXT PRIMARY KEY, \"value\" TEXT NOT NULL)");
    SQLiteStatement version = connection.prepare("INSERT INTO " + EntityTable::quoted(kMetadataTable)
                                                 + " (\"key\", \"value\") VALUES (?, ?)");
    version.bindText(1, kVersionKey);
    version.bindText(2, schema.version);
    version.step();
    for (const EntityType* type : schema.entityTypes) {
        for (const std::string& statement : tables.at(type).creationStatements())
            connection.execute(statement);
    }
    transaction.commit();
}

void configure(SQLiteConnection& connection)
{
    SQLiteStatement journal = connection.prepare("PRAGMA journal_mode = WAL");
    if (!journal.step() || journal.columnText(0) != "wal")
        throw ObjectStoreError(ObjectStoreError::Kind::databaseFailure, {.diagnostic = "write-ahead log unavailable"});
    connection.execute("PRAGMA foreign_keys = ON");
    // Every commit reaches the disk before save() returns.
    connection.execute("PRAGMA synchronous = FULL");
}

// A save writes its payload files before it commits and removes the files it replaced after; a
// process that dies in between leaves files that no row names. They are looked for under the write
// lock, because another connection's save has files of its own only while it holds that lock.
void removeUnnamedPayloadFiles(SQLiteConnection& connection, const std::map<const EntityType*, EntityTable>& tables,
                               PayloadFiles& payloadFiles)
{
    // Naming the files reads every row of every table with payloads, past the inline values before
    // the file columns. With nothing in the folder nothing is left over, and leaving the folder as
    // it is needs no lock.
    if (QDir(payloadFiles.folderPath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return;
    SQLiteTransaction transaction(connection);
    QSet<QString> named;
    for (const auto& [type, table] : tables) {
        const std::string query = table.selectEveryRowsPayloadFiles();
        if (query.empty())
            continue;
        SQLiteStatement rows = connection.prepare(query);
        while (rows.step()) {
            for (int column = 0; column < rows.columnCount(); ++column) {
                if (!rows.isNull(column))
                    named.insert(rows.columnText(column));
            }
        }
    }
    payloadFiles.removeAllExcept(named);
    transaction.commit();
}

} // namespace

QString ObjectStore::defaultLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Quillbrae/Quillbrae.sqlite";
}

ObjectStore::ObjectStore(const QString& databasePath, StoreSchema schema)
    : ObjectStore(databasePath, std::move(schema), std::make_shared<SystemFileOperations>())
{
}

ObjectStore::ObjectStore(const QString& databasePath, StoreSchema schema, std::shared_ptr<FileOperations> files)
    : databasePath_(databasePath), schema_(std::move(schema))
{
    for (const EntityType* type : schema_.entityTypes) {
        for (const FieldMapping& field : type->fields) {
            if (field.storage != FieldMapping::Storage::reference)
                continue;
            const EntityType* target = &field.targetType();
            if (!tables_.contains(target))
                throw std::invalid_argument("a reference must point at a type registered before its own");
            references_[target].push_back({type, &field});
        }
        tables_.emplace(type, EntityTable(*type));
    }

    ensurePrivateFolder(QFileInfo(databasePath).path());
    const StoreOpeningLock opening(QFileInfo(databasePath).path());
    bool isNew = true;
    // Made here unless another process made the file in the meantime; then it is looked at as any
    // existing file.
    for (bool madeHere = false; !madeHere;) {
        struct stat status { };
        if (::lstat(databasePath.toUtf8().constData(), &status) == 0) {
            if (!S_ISREG(status.st_mode))
                failToOpen(databasePath, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
            isNew = inspectExistingFile(databasePath, schema_, tables_);
            break;
        }
        if (errno != ENOENT)
            failToOpen(databasePath, errno);
        madeHere = createPrivateFile(databasePath);
    }

    connection_ = std::make_unique<SQLiteConnection>(databasePath, SQLiteConnection::Mode::readWrite);
    configure(*connection_);
    if (isNew)
        setUpSchema(*connection_, databasePath, schema_, tables_);
    payloadFiles_ = std::make_unique<PayloadFiles>(databasePath + "-payloads", std::move(files));
    removeUnnamedPayloadFiles(*connection_, tables_, *payloadFiles_);
}

ObjectStore::~ObjectStore() = default;

const EntityTable& ObjectStore::table(const EntityType& type) const
{
    const auto found = tables_.find(&type);
    if (found == tables_.end())
        throw std::invalid_argument("entity type outside the store's schema");
    return found->second;
}

const std::vector<ReferencingField>& ObjectStore::referencesTo(const EntityType& type) const
{
    static const std::vector<ReferencingField> none;
    const auto found = references_.find(&type);
    return found == references_.end() ? none : found->second;
}

} // namespace quillbrae
