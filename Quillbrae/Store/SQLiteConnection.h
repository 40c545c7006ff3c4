#pragma once

#include "Store/SQLiteStatement.h"

#include <QString>

#include <cstdint>
#include <string_view>

struct sqlite3;

namespace quillbrae {

// One open SQLite database, closed when this goes.
class SQLiteConnection {
public:
    enum class Mode {
        readWrite,
        readOnly,
        // Read-only, for a file that nothing writes meanwhile: no lock is taken and no companion
        // file (-wal, -shm) is created beside it.
        readImmutable,
    };

    // Opens an existing file without following a symbolic link. A statement that finds the database
    // held by another connection waits a few seconds for it before it fails. Throws
    // ObjectStoreError: cannotOpen.
    SQLiteConnection(const QString& path, Mode mode);
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;
    ~SQLiteConnection();

    // Runs SQL that takes no values (schema, pragmas, transactions); everything else is prepared.
    void execute(std::string_view sql);
    SQLiteStatement prepare(std::string_view sql);

    std::int64_t lastInsertRowKey() const;
    bool inTransaction() const;
    // Rolls the open transaction back. Runs during unwinding, so it cannot throw: a rollback that
    // fails leaves the transaction open, and the next BEGIN fails and reports it.
    void abandonTransaction() noexcept;

private:
    [[noreturn]] void fail(int code) const;

    QString path_;
    sqlite3* handle_ = nullptr;
};

} // namespace quillbrae
