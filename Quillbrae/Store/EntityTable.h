#pragma once

#include "Store/EntityType.h"

#include <string>
#include <vector>

namespace quillbrae {

// The SQL of one entity type's table. Every name in it comes from the entity's mapping, never
// from outside input; every value is a bound parameter.
//
// Columns: "rowKey" (the row's identity), then each field in declaration order: a column field
// as one column, a reference as the referenced row's key, a payload as two columns, the inline
// bytes and the name of the file that holds a large value.
class EntityTable {
public:
    explicit EntityTable(const EntityType& type);

    const EntityType& type() const { return type_; }

    std::vector<std::string> creationStatements() const;
    std::vector<std::string> columnNames() const;

    // Row key and every column and reference field, never payloads, in row-key order.
    std::string selectAllRows() const;
    std::string selectRowByKey() const;
    std::string selectRowsReferencing(const FieldMapping& reference) const;
    // The number of rows whose field equals parameter 1.
    std::string countRowsWhere(const FieldMapping& field) const;
    std::string insertRow() const;
    // Sets the given column and reference fields of the row whose key is the parameter after them.
    std::string updateFields(const std::vector<const FieldMapping*>& fields) const;
    std::string deleteRow() const;
    std::string selectPayload(const FieldMapping& field) const;
    std::string updatePayload(const FieldMapping& field) const;
    // The file columns of the payloads, of one row or of every row; empty for a type without
    // payloads.
    std::string selectPayloadFiles() const;
    std::string selectEveryRowsPayloadFiles() const;

    static std::string quoted(const std::string& identifier);
    static std::string fileColumn(const FieldMapping& payloadField);

private:
    std::string selectRows(const std::string& condition) const;

    const EntityType& type_;
    std::string table_;
};

} // namespace quillbrae
