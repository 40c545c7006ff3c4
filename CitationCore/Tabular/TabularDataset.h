#pragma once

#include "Tabular/TabularColumn.h"
#include "Tabular/TabularValue.h"

#include <nlohmann/json_fwd.hpp>

#include <stop_token>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

using TabularRow = std::vector<TabularValue>;

// The one in-memory form of a table. A value of this type always holds its invariants (non-blank,
// distinct column names; every row as wide as the columns; every cell fitting its column), so no
// reader checks them again.
class TabularDataset {
public:
    // The table with no columns and no rows.
    TabularDataset() = default;

    // Checks the columns and rows; throws TabularDatasetError for the first offence (columns first,
    // in order, then rows) or CancellationError.
    TabularDataset(std::vector<TabularColumn> columns, std::vector<TabularRow> rows, const std::stop_token& stopToken);

    // {"columns": [...], "rows": [[...], ...]}, both required. Decoding runs the same checks as the
    // constructor and fails with the same TabularDatasetError, or with JSONReadError.
    static TabularDataset fromJSON(const JSONReader& reader, const std::stop_token& stopToken);
    nlohmann::ordered_json toJSON() const;

    const std::vector<TabularColumn>& columns() const { return columns_; }
    const std::vector<TabularRow>& rows() const { return rows_; }

    // Canonical JSON of the whole table: compact, sorted keys, "/" unescaped. Its SHA-256 identifies
    // a dataset version, so the bytes of a table must never change between releases.
    std::string canonicalBytes(const std::stop_token& stopToken) const;
    // Canonical JSON of the column array alone.
    std::string canonicalSchemaBytes(const std::stop_token& stopToken) const;
    // SHA-256 of canonicalBytes as 64 lowercase hexadecimal characters.
    std::string canonicalHash(const std::stop_token& stopToken) const;
    // The rows as an array of objects keyed by column name (sorted), nulls written out.
    std::string talvikRowsJSON(const std::stop_token& stopToken) const;

    friend bool operator==(const TabularDataset&, const TabularDataset&) = default;

private:
    std::vector<TabularColumn> columns_;
    std::vector<TabularRow> rows_;
};

} // namespace quillbrae
