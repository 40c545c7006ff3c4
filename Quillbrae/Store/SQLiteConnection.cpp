/*
 * Wraps one sqlite3 handle. The constructor opens it with flags chosen by mode and sets a busy
 * timeout, prepare and execute run SQL through SQLiteStatement, and each failure here becomes an
 * ObjectStoreError carrying SQLite's code, errno and message. The destructor closes the handle
 * with sqlite3_close_v2.
 */
#include "Store/SQLiteConnection.h"

#include "Store/ObjectStoreError.h"

#include <QUrl>

#include <sqlite3.h>

namespace quillbrae {

namespace {

// How long a statement waits for another connection to let go of the database before it fails:
// long enough for a backup or a look with the sqlite3 tool, short enough that a stuck holder shows
// as a failed save rather than a hung window.
constexpr int kBusyTimeoutMilliseconds = 5000;

} // namespace

SQLiteConnection::SQLiteConnection(const QString& path, Mode mode) : path_(path)
{
    const bool immutable = mode == Mode::readImmutable;
    const int access = mode == Mode::readWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    // SQLITE_OPEN_URI is set only for immutable mode, whose name carries the immutable=1 query.
    // EXRESCODE makes results extended codes.
    const int flags = access | (immutable ? SQLITE_OPEN_URI : 0) | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE;
    // Percent-encoding keeps a path containing ?, # or % from being read as URI syntax, so "/a b?"
    // becomes "/a%20b%3F". Slashes are left as they are.
    const QByteArray name = immutable ? "file:" + QUrl::toPercentEncoding(path, "/") + "?immutable=1" : path.toUtf8();
    const int result = sqlite3_open_v2(name.constData(), &handle_, flags, nullptr);
    if (result != SQLITE_OK) {
        const ObjectStoreError error(ObjectStoreError::Kind::cannotOpen,
                                     {.path = path,
                                      .sqliteCode = result,
                                      .systemError = sqliteSystemError(handle_, result),
                                      .diagnostic = QString::fromUtf8(sqlite3_errstr(result))});
        // sqlite3_open_v2 can return a handle even when it fails, so that handle is closed before
        // the throw. The error is built first because it reads from the handle.
        sqlite3_close_v2(handle_);
        throw error;
    }
    sqlite3_busy_timeout(handle_, kBusyTimeoutMilliseconds);
}

SQLiteConnection::~SQLiteConnection()
{
    sqlite3_close_v2(handle_);
}

void SQLiteConnection::execute(std::string_view sql)
{
    SQLiteStatement statement = prepare(sql);
    // Steps until step() returns false, so statements that yield rows still run to completion.
    while (statement.step()) { }
}

SQLiteStatement SQLiteConnection::prepare(std::string_view sql)
{
    sqlite3_stmt* statement = nullptr;
    const int result = sqlite3_prepare_v2(handle_, sql.data(), int(sql.size()), &statement, nullptr);
    if (result != SQLITE_OK)
        fail(result);
    return SQLiteStatement(handle_, statement);
}

std::int64_t SQLiteConnection::lastInsertRowKey() const
{
    return sqlite3_last_insert_rowid(handle_);
}

bool SQLiteConnection::inTransaction() const
{
    return sqlite3_get_autocommit(handle_) == 0;
}

void SQLiteConnection::abandonTransaction() noexcept
{
    sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SQLiteConnection::fail(int code) const
{
    throw ObjectStoreError(ObjectStoreError::Kind::databaseFailure,
                           {.path = path_,
                            .sqliteCode = code,
                            .systemError = sqliteSystemError(handle_, code),
                            .diagnostic = QString::fromUtf8(sqlite3_errmsg(handle_))});
}

} // namespace quillbrae
