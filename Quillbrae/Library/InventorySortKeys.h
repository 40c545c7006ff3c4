#pragma once

#include "Foundation/DocumentEntity.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillbrae {

// What the inventory sorts and searches its rows by, made once for a batch's documents so that a
// sort or a keystroke costs one pass over the rows: for each sortable text column the rows in the
// order of their texts folded to one letter case, equal texts in the order of the rows, and the
// folded texts the search reads. Made from copies of the documents' values, so that it can be
// made on a pool thread while the main thread goes on changing the documents.
class InventorySortKeys {
public:
    // The proposed name (sorted by the display title), author, year, DOI and status.
    static constexpr int kColumnCount = 5;

    // The values of a document the keys read, copied so that a pool thread can read them: a few
    // shared texts, where a whole record would cost ten thousand large copies.
    struct Values {
        QString relativePath;
        std::optional<QString> title;
        std::optional<QString> author;
        std::optional<QString> year;
        std::optional<QString> doi;
        QString extractionState;
    };
    // Main thread, like the document.
    static Values valuesOf(const DocumentEntity& document);

    InventorySortKeys() = default;
    // The keys of the rows with these values, in the rows' order.
    explicit InventorySortKeys(std::vector<Values> rows);
    // The keys of the same rows as `previous`, whose values may have changed since: a key is made
    // again only for a row whose values it reads changed, and a column is sorted again only when
    // one of its keys changed.
    InventorySortKeys(std::vector<Values> rows, const InventorySortKeys& previous);
    // A document whose values changed, by its row in the new order.
    struct ChangedRow {
        std::uint32_t row;
        Values values;
    };
    // The same rows in a new order (the row before of each row), with new values for a few: the
    // texts of the other rows are kept and each column's order is mended rather than sorted again,
    // so that a save naming a few documents, or a slice of a rename, costs a pass over the rows and
    // a few comparisons of texts for each changed row. Only changed rows may move among the
    // others; throws std::invalid_argument for a new order that moves an unchanged row.
    void takeChanges(const std::vector<std::uint32_t>& previousRowOfRow, std::vector<ChangedRow> changed);

    // Whether the keys of the row were made from the document's values as they are now. Main
    // thread, like the document.
    bool holdsValuesOf(std::size_t row, const DocumentEntity& document) const;

    std::size_t rowCount() const { return slotOfRow_.size(); }
    // The rows by the column's texts, ascending.
    const std::vector<std::uint32_t>& order(int column) const { return columns_[std::size_t(column)].rows; }
    // Whether two rows have the same text in the column.
    bool sameText(int column, std::uint32_t left, std::uint32_t right) const;
    // Whether the row's display title, author, DOI or path holds the text, folded to one letter
    // case (QString::toCaseFolded), as DocumentEntity::matches finds it.
    bool matches(std::size_t row, const QString& foldedSearchText) const;

private:
    struct Column {
        std::vector<QString> texts;
        std::vector<std::uint32_t> rows;
    };

    static bool readsSameValues(int column, const Values& left, const Values& right);
    QString textOf(int column, std::size_t row) const;
    void makeColumn(int column);
    static void sort(Column& column);
    // Puts the column's `moved` rows where the order of their texts puts them, among the others.
    static void mend(Column& column, std::vector<std::uint32_t> moved);
    const Values& rowValues(std::size_t row) const { return values_[slotOfRow_[row]]; }

    // The values of each row, where a new order of the rows leaves them: only the slots move.
    std::vector<Values> values_;
    std::vector<std::uint32_t> slotOfRow_;
    std::vector<QString> foldedPaths_;
    std::array<Column, kColumnCount> columns_;
};

} // namespace quillbrae
