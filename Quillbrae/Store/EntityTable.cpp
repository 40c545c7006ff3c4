/*
 * Builds the SQL text for one entity type's table from its field mappings, quoting every
 * identifier. The column layout comes from walking the fields in declaration order: rowKey first,
 * then one column per column or reference field and two per payload field. Row selects skip the
 * payload columns, which are fetched one field at a time. Every value, the row key included, goes
 * in as a positional parameter.
 */
#include "Store/EntityTable.h"

namespace quillbrae {

namespace {

// Already quoted, so it is joined into SQL as is; columnNames lists it bare as rowKey.
const std::string kRowKey = "\"rowKey\"";

std::string joined(const std::vector<std::string>& parts, const std::string& separator)
{
    std::string result;
    for (const std::string& part : parts) {
        if (!result.empty())
            result += separator;
        result += part;
    }
    return result;
}

} // namespace

EntityTable::EntityTable(const EntityType& type) : type_(type), table_(quoted(type.name))
{
}

std::string EntityTable::quoted(const std::string& identifier)
{
    std::string result = "\"";
    for (const char c : identifier) {
        // Doubles each double quote inside the name: a"b becomes "a""b", which SQL reads back as
        // the name a"b.
        if (c == '"')
            result += '"';
        result += c;
    }
    return result + '"';
}

std::string EntityTable::fileColumn(const FieldMapping& payloadField)
{
    // A payload field named cover keeps its file name in a column named coverFile.
    return payloadField.name + "File";
}

std::vector<std::string> EntityTable::creationStatements() const
{
    std::vector<std::string> columns{kRowKey + " INTEGER PRIMARY KEY"};
    std::vector<std::string> statements;
    for (const FieldMapping& field : type_.fields) {
        switch (field.storage) {
        case FieldMapping::Storage::column:
            columns.push_back(quoted(field.name) + ' ' + field.sqlType);
            break;
        case FieldMapping::Storage::payload:
            columns.push_back(quoted(field.name) + " BLOB");
            columns.push_back(quoted(fileColumn(field)) + " TEXT");
            break;
        case FieldMapping::Storage::reference:
            // There is no NOT NULL here, so under the nullify rule deleting the target can set the
            // column to NULL.
            columns.push_back(quoted(field.name) + " INTEGER REFERENCES " + quoted(field.targetType().name) + '('
                              + kRowKey + ") ON DELETE "
                              + (field.deleteRule == DeleteRule::cascade ? "CASCADE" : "SET NULL"));
            // Deleting the referenced row looks its referrers up by this column.
            statements.push_back("CREATE INDEX " + quoted(type_.name + '.' + field.name) + " ON " + table_ + '('
                                 + quoted(field.name) + ')');
            break;
        }
    }
    // Put first because the index statements collected in the loop name this table.
    statements.insert(statements.begin(), "CREATE TABLE " + table_ + " (" + joined(columns, ", ") + ')');
    return statements;
}

std::vector<std::string> EntityTable::columnNames() const
{
    std::vector<std::string> names{"rowKey"};
    for (const FieldMapping& field : type_.fields) {
        names.push_back(field.name);
        if (field.storage == FieldMapping::Storage::payload)
            names.push_back(fileColumn(field));
    }
    return names;
}

std::string EntityTable::selectAllRows() const
{
    return selectRows({});
}

std::string EntityTable::selectRowByKey() const
{
    return selectRows(" WHERE " + kRowKey + " = ?");
}

std::string EntityTable::selectRowsReferencing(const FieldMapping& reference) const
{
    return selectRows(" WHERE " + quoted(reference.name) + " = ?");
}

std::string EntityTable::countRowsWhere(const FieldMapping& field) const
{
    return "SELECT count(*) FROM " + table_ + " WHERE " + quoted(field.name) + " = ?";
}

std::string EntityTable::selectRows(const std::string& condition) const
{
    // The row key comes first, then the non-payload fields in declaration order, so list queries
    // never read the blobs.
    std::vector<std::string> columns{kRowKey};
    for (const FieldMapping& field : type_.fields) {
        if (field.storage != FieldMapping::Storage::payload)
            columns.push_back(quoted(field.name));
    }
    return "SELECT " + joined(columns, ", ") + " FROM " + table_ + condition + " ORDER BY " + kRowKey;
}

std::string EntityTable::insertRow() const
{
    std::vector<std::string> columns;
    std::vector<std::string> parameters;
    for (const std::string& name : columnNames()) {
        // The row key is left out so SQLite assigns it as the INTEGER PRIMARY KEY; a payload field
        // gets two parameters, bytes then file name.
        if (name == "rowKey")
            continue;
        columns.push_back(quoted(name));
        parameters.emplace_back("?");
    }
    return "INSERT INTO " + table_ + " (" + joined(columns, ", ") + ") VALUES (" + joined(parameters, ", ") + ')';
}

std::string EntityTable::updateFields(const std::vector<const FieldMapping*>& fields) const
{
    std::vector<std::string> assignments;
    for (const FieldMapping* field : fields)
        assignments.push_back(quoted(field->name) + " = ?");
    // The row key is the last parameter: with two fields the values are ?1 and ?2 and the key is
    // ?3.
    return "UPDATE " + table_ + " SET " + joined(assignments, ", ") + " WHERE " + kRowKey + " = ?";
}

std::string EntityTable::deleteRow() const
{
    return "DELETE FROM " + table_ + " WHERE " + kRowKey + " = ?";
}

std::string EntityTable::selectPayload(const FieldMapping& field) const
{
    return "SELECT " + quoted(field.name) + ", " + quoted(fileColumn(field)) + " FROM " + table_ + " WHERE " + kRowKey
        + " = ?";
}

std::string EntityTable::updatePayload(const FieldMapping& field) const
{
    // Parameters: bytes, file name, then row key.
    return "UPDATE " + table_ + " SET " + quoted(field.name) + " = ?, " + quoted(fileColumn(field)) + " = ? WHERE "
        + kRowKey + " = ?";
}

std::string EntityTable::selectPayloadFiles() const
{
    const std::string everyRow = selectEveryRowsPayloadFiles();
    // The empty string means no payloads and is passed on as is, so callers can test for it
    // instead of running a query.
    return everyRow.empty() ? everyRow : everyRow + " WHERE " + kRowKey + " = ?";
}

std::string EntityTable::selectEveryRowsPayloadFiles() const
{
    std::vector<std::string> columns;
    for (const FieldMapping& field : type_.fields) {
        if (field.storage == FieldMapping::Storage::payload)
            columns.push_back(quoted(fileColumn(field)));
    }
    if (columns.empty())
        return {};
    return "SELECT " + joined(columns, ", ") + " FROM " + table_;
}

} // namespace quillbrae
