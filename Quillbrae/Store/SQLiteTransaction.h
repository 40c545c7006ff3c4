#pragma once

#include "Store/SQLiteConnection.h"

namespace quillbrae {

// A write transaction, taken at once so no other writer can slip in; rolled back unless committed.
class SQLiteTransaction {
public:
    explicit SQLiteTransaction(SQLiteConnection& connection) : connection_(connection)
    {
        connection_.execute("BEGIN IMMEDIATE");
    }
    SQLiteTransaction(const SQLiteTransaction&) = delete;
    SQLiteTransaction& operator=(const SQLiteTransaction&) = delete;
    ~SQLiteTransaction()
    {
        // SQLite may already have rolled back on its own after a failed statement.
        if (!committed_ && connection_.inTransaction())
            connection_.abandonTransaction();
    }

    void commit()
    {
        connection_.execute("COMMIT");
        committed_ = true;
    }

private:
    SQLiteConnection& connection_;
    bool committed_ = false;
};

} // namespace quillbrae
