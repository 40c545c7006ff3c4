/*
 * Owns one prepared SQLite statement, finalizes it on destruction, and passes binds, steps and
 * column reads straight to the SQLite C API. Every failing bind or step ends in fail(), which
 * throws an ObjectStoreError built from the connection's latest error code and message. Short
 * column texts are cached per column, so a value repeated in consecutive rows is converted once
 * and then shared.
 */
#include "Store/SQLiteStatement.h"

#include "Store/ObjectStoreError.h"

#include <sqlite3.h>

#include <cerrno>
#include <string_view>
#include <utility>

namespace quillbrae {

namespace {

// Longer texts are mostly unique (paths, titles, hashes): comparing them would only cost.
constexpr std::size_t kLongestSharedText = 48;

} // namespace

int sqliteSystemError(sqlite3* connection, int code)
{
    // Masking the low byte turns an extended code into its primary one, so SQLITE_IOERR_WRITE, for
    // example, still lands on SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return ENOSPC;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return connection != nullptr ? sqlite3_system_errno(connection) : 0;
    default:
        return 0;
    }
}

SQLiteStatement::SQLiteStatement(sqlite3* connection, sqlite3_stmt* statement)
    : connection_(connection), statement_(statement)
{
}

// The moved-from object keeps a null statement, which sqlite3_finalize accepts as a no-op, so its
// destructor finalizes nothing.
SQLiteStatement::SQLiteStatement(SQLiteStatement&& other) noexcept
    : connection_(other.connection_), statement_(std::exchange(other.statement_, nullptr))
{
}

SQLiteStatement::~SQLiteStatement()
{
    sqlite3_finalize(statement_);
}

void SQLiteStatement::bindNull(int index)
{
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK)
        fail();
}

void SQLiteStatement::bindInt64(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK)
        fail();
}

void SQLiteStatement::bindDouble(int index, double value)
{
    if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK)
        fail();
}

void SQLiteStatement::bindText(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // constData() of an empty array is "", never null, so an empty text stays a text, not NULL.
    if (sqlite3_bind_text64(statement_, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                            SQLITE_UTF8)
        != SQLITE_OK)
        fail();
}

// SQLITE_STATIC makes SQLite read the array's bytes in place instead of copying them, so the
// caller's array must stay alive and unchanged until the statement has run or been rebound.
void SQLiteStatement::bindBlob(int index, const QByteArray& value)
{
    // A null data pointer would bind NULL; empty bytes must stay empty bytes.
    const int result = value.isEmpty()
        ? sqlite3_bind_zeroblob(statement_, index, 0)
        : sqlite3_bind_blob64(statement_, index, value.constData(), sqlite3_uint64(value.size()), SQLITE_STATIC);
    if (result != SQLITE_OK)
        fail();
}

bool SQLiteStatement::step()
{
    switch (sqlite3_step(statement_)) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        fail();
    }
}

void SQLiteStatement::reset()
{
    sqlite3_reset(statement_);
    // Clearing the bindings as well sets every parameter back to NULL, so a value bound for one
    // run cannot carry over into the next.
    sqlite3_clear_bindings(statement_);
}

int SQLiteStatement::columnCount() const
{
    return sqlite3_column_count(statement_);
}

bool SQLiteStatement::isNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t SQLiteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

double SQLiteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(statement_, column);
}

QString SQLiteStatement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // Asked after sqlite3_column_text, the byte count is that of the UTF-8 form just returned.
    const auto size = std::size_t(sqlite3_column_bytes(statement_, column));
    if (size > kLongestSharedText)
        return QString::fromUtf8(text, qsizetype(size));
    if (lastTexts_.size() <= std::size_t(column))
        lastTexts_.resize(std::size_t(column) + 1);
    LastText& last = lastTexts_[std::size_t(column)];
    // A NULL column gives a null pointer, which is treated here as zero bytes of text.
    const std::string_view stored(text ? text : "", size);
    // Example: a state column reading "draft" in two consecutive rows is converted once, and the
    // second read hands back the same QString, whose data is shared. The null check forces a
    // conversion on a column's first read.
    if (last.stored != stored || last.text.isNull()) {
        last.stored.assign(stored);
        last.text = QString::fromUtf8(stored.data(), qsizetype(size));
    }
    return last.text;
}

QByteArray SQLiteStatement::columnBlob(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return QByteArray(bytes, sqlite3_column_bytes(statement_, column));
}

void SQLiteStatement::fail() const
{
    // Must run right after the failing call, before any other call on the connection replaces its
    // error code and message.
    const int code = sqlite3_extended_errcode(connection_);
    throw ObjectStoreError(ObjectStoreError::Kind::databaseFailure,
                           {.sqliteCode = code,
                            .systemError = sqliteSystemError(connection_, code),
                            .diagnostic = QString::fromUtf8(sqlite3_errmsg(connection_))});
}

} // namespace quillbrae
