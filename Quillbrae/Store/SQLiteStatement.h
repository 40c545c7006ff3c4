#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quillbrae {

// The system's error number behind a failed SQLite call with this extended result code: ENOSPC for
// a full disk, which SQLite reports without one; the errno of the failed system call for an I/O
// error or a file that could not be opened; 0 for the rest, which no system call caused.
int sqliteSystemError(sqlite3* connection, int code);

// One prepared statement. Values only ever reach SQL through the bind functions; indexes are
// SQLite's (parameters from 1, columns from 0).
class SQLiteStatement {
public:
    SQLiteStatement(sqlite3* connection, sqlite3_stmt* statement);
    SQLiteStatement(SQLiteStatement&& other) noexcept;
    SQLiteStatement& operator=(SQLiteStatement&&) = delete;
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;
    ~SQLiteStatement();

    void bindNull(int index);
    void bindInt64(int index, std::int64_t value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString& value);
    void bindBlob(int index, const QByteArray& value);

    // Runs the statement up to its next row; false when it has finished.
    bool step();
    // Makes the statement ready to run again with new bindings.
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    std::int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    // A short text equal to the one the column held in the row before shares that one's memory.
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const;

private:
    [[noreturn]] void fail() const;

    // The last short text read from each column, as stored and as read. A listing's rows repeat
    // such values (a content type, a state, a year) far more often than not; sharing them spares
    // an allocation each.
    struct LastText {
        std::string stored;
        QString text;
    };

    sqlite3* connection_;
    sqlite3_stmt* statement_;
    mutable std::vector<LastText> lastTexts_;
};

} // namespace quillbrae
