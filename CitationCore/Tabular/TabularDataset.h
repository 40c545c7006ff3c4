#pragma once

#include "Tabular/TabularColumn.h"
#include "Tabular/TabularColumnCells.h"
#include "Tabular/TabularValue.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

class JSONReader;

using TabularRow = std::vector<TabularValue>;

// The one in-memory form of a table. A value of this type always holds its invariants (non-blank,
// distinct column names; every row as wide as the columns; every cell fitting its column), so no
// reader checks them again.
//
// The cells are kept column by column (TabularColumnCells) and shared between copies, which are
// therefore cheap. Readers of a large table read the cells of the columns they need; a row as a
// vector of cells is made only when asked for.
class TabularDataset {
public:
    // The table with no columns and no rows.
    TabularDataset();

    // Checks the columns and rows; throws TabularDatasetError for the first offence (columns first,
    // in order, then rows) or CancellationError.
    TabularDataset(std::vector<TabularColumn> columns, std::vector<TabularRow> rows, const std::stop_token& stopToken);

    // A table read column by column: `cells[i]` holds the `rowCount` cells of column i (a table
    // without columns may still have rows). Checks as the constructor from rows does, with the same
    // errors; cells that do not add up to the table's shape throw std::invalid_argument.
    TabularDataset(std::vector<TabularColumn> columns, std::size_t rowCount, std::vector<TabularColumnCells> cells,
                   const std::stop_token& stopToken);

    // {"columns": [...], "rows": [[...], ...]}, both required. Decoding runs the same checks as the
    // constructor and fails with the same TabularDatasetError, or with JSONReadError.
    static TabularDataset fromJSON(const JSONReader& reader, const std::stop_token& stopToken);
    nlohmann::ordered_json toJSON() const;

    const std::vector<TabularColumn>& columns() const;
    std::size_t rowCount() const;
    const TabularColumnCells& cells(std::size_t column) const;
    TabularValue value(std::size_t row, std::size_t column) const { return cells(column).value(row); }
    // Every row as a vector of cells, made anew on each call: a copy of the whole table in the form
    // that takes the most memory, for small tables and tests. rowCount() counts without it.
    std::vector<TabularRow> rows() const;

    // The same columns holding the rows at the given indices, in that order (an index may repeat).
    // The cells are copied as they are, so nothing is checked again. An index past the last row
    // throws std::out_of_range.
    TabularDataset selectingRows(const std::vector<std::size_t>& rows) const;

    // Canonical JSON of the whole table: compact, sorted keys, "/" unescaped. Its SHA-256 identifies
    // a dataset version, so the bytes of a table must never change between releases.
    std::string canonicalBytes(const std::stop_token& stopToken) const;
    // Canonical JSON of the column array alone.
    std::string canonicalSchemaBytes(const std::stop_token& stopToken) const;
    // SHA-256 of canonicalBytes as 64 lowercase hexadecimal characters.
    std::string canonicalHash(const std::stop_token& stopToken) const;
    // The rows as an array of objects keyed by column name (sorted), nulls written out.
    std::string talvikRowsJSON(const std::stop_token& stopToken) const;
    // The same bytes handed to `consume` in order, a block at a time, for a reader that keeps them
    // in a buffer of its own: a large table's rows are then held once, not twice.
    void writeTalvikRowsJSON(const std::function<void(std::string_view)>& consume,
                             const std::stop_token& stopToken) const;

    // The cells of every column, taken from the table when no copy shares them (else copied), for
    // a reader that builds another table of them.
    std::vector<TabularColumnCells> takeCells() &&;

    // Equal columns and, cell by cell, equal values (TabularValue's equality).
    friend bool operator==(const TabularDataset& lhs, const TabularDataset& rhs);

private:
    struct Contents;
    const Contents& contents() const;
    // Hands canonicalBytes to `consume` in order, a block at a time, so that a large table's bytes
    // never have to be held at once.
    void writeCanonicalBytes(const std::function<void(std::string_view)>& consume,
                             const std::stop_token& stopToken) const;

    std::shared_ptr<const Contents> contents_;
};

} // namespace quillbrae
