/*
 * Keeps, for each sortable column, the rows' case-folded texts and the rows in ascending order of
 * those texts, plus each row's folded path for search. The first constructor builds everything
 * from copied values; the second reuses an earlier instance's texts and sorts a column again only
 * where a text really changed; takeChanges applies a new row order with a few new values by
 * permuting the per-row vectors and mending each column's order. Values never move: slotOfRow_
 * maps a row to its slot in values_, and only the slots are reordered. order, sameText and matches
 * only read the stored texts.
 */
#include "Library/InventorySortKeys.h"

#include "Library/OrderedInsertion.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace quillbrae {
namespace {

// Enumerators give the column indexes 0 to 4 used for columns_; every switch below sends any other
// index, status included, to its default case.
enum Column { proposedName, author, year, doi, status };

// An absent value folds to an empty text, which sorts before any present text and matches only an
// empty search.
QString folded(const std::optional<QString>& value)
{
    return value ? value->toCaseFolded() : QString();
}

} // namespace

InventorySortKeys::Values InventorySortKeys::valuesOf(const DocumentEntity& document)
{
    return {document.relativePath(),  document.extractedTitle(), document.extractedAuthor(),
            document.extractedYear(), document.extractedDOI(),   document.extractionState()};
}

InventorySortKeys::InventorySortKeys(std::vector<Values> rows) : values_(std::move(rows))
{
    // Row i starts in slot i; only takeChanges makes the mapping differ from the identity.
    slotOfRow_.resize(values_.size());
    std::iota(slotOfRow_.begin(), slotOfRow_.end(), std::uint32_t(0));
    foldedPaths_.reserve(values_.size());
    for (const Values& row : values_)
        foldedPaths_.push_back(row.relativePath.toCaseFolded());
    for (int column = 0; column < kColumnCount; ++column)
        makeColumn(column);
}

InventorySortKeys::InventorySortKeys(std::vector<Values> rows, const InventorySortKeys& previous)
    : values_(std::move(rows)), foldedPaths_(previous.foldedPaths_), columns_(previous.columns_)
{
    // A different row count means the rows cannot be matched one to one, so every key is built
    // again from scratch.
    if (values_.size() != previous.rowCount()) {
        *this = InventorySortKeys(std::move(values_));
        return;
    }
    slotOfRow_.resize(values_.size());
    std::iota(slotOfRow_.begin(), slotOfRow_.end(), std::uint32_t(0));
    for (std::size_t row = 0; row < values_.size(); ++row) {
        // Only changed paths are folded again; the rest come from the copied foldedPaths_.
        if (values_[row].relativePath != previous.rowValues(row).relativePath)
            foldedPaths_[row] = values_[row].relativePath.toCaseFolded();
    }
    for (int column = 0; column < kColumnCount; ++column) {
        Column& kept = columns_[std::size_t(column)];
        bool changed = false;
        for (std::size_t row = 0; row < values_.size(); ++row) {
            if (readsSameValues(column, values_[row], previous.rowValues(row)))
                continue;
            // For example, an author changed from "Smith" to "SMITH" folds to the same text, so
            // the column keeps its order and is not sorted again.
            QString text = textOf(column, row);
            if (text != kept.texts[row]) {
                kept.texts[row] = std::move(text);
                changed = true;
            }
        }
        if (changed)
            sort(kept);
    }
}

namespace {

// Puts the values in the new order of their rows, moving them.
template <class T>
void reorder(std::vector<T>& values, const std::vector<std::uint32_t>& previousRowOfRow)
{
    // The element at new row r is the one that was at previousRowOfRow[r]; for example {1,0,2}
    // swaps the first two rows.
    std::vector<T> reordered;
    reordered.reserve(values.size());
    for (const std::uint32_t before : previousRowOfRow)
        reordered.push_back(std::move(values[before]));
    values = std::move(reordered);
}

} // namespace

void InventorySortKeys::takeChanges(const std::vector<std::uint32_t>& previousRowOfRow, std::vector<ChangedRow> changed)
{
    const std::size_t count = slotOfRow_.size();
    // A length that differs from the row count cannot be the same rows in a new order.
    if (previousRowOfRow.size() != count)
        throw std::invalid_argument("a new order of other rows");
    std::vector<bool> isChanged(count);
    for (const ChangedRow& change : changed) {
        if (change.row >= count)
            throw std::invalid_argument("a changed row past the last");
        isChanged[change.row] = true;
    }
    bool reordered = false;
    std::uint32_t lastKept = 0;
    // The previous rows of unchanged rows must never decrease; for example {0,2,1} passes when row
    // 1 changed, but {1,0} with no change throws.
    for (std::uint32_t row = 0; row < count; ++row) {
        const std::uint32_t before = previousRowOfRow[row];
        reordered = reordered || before != row;
        if (isChanged[row])
            continue;
        if (row > 0 && before < lastKept)
            throw std::invalid_argument("a new order that moves unchanged rows");
        lastKept = before;
    }
    // column.rows holds row numbers, so each one is renamed through the inverse order, while
    // texts, paths and slots are permuted with their rows.
    if (reordered) {
        std::vector<std::uint32_t> rowOfPreviousRow(count);
        for (std::uint32_t row = 0; row < count; ++row)
            rowOfPreviousRow[previousRowOfRow[row]] = row;
        reorder(slotOfRow_, previousRowOfRow);
        reorder(foldedPaths_, previousRowOfRow);
        for (Column& column : columns_) {
            reorder(column.texts, previousRowOfRow);
            for (std::uint32_t& row : column.rows)
                row = rowOfPreviousRow[row];
        }
    }
    // change.row counts in the new order, so the values are written only after the reorder; textOf
    // reads them in the next loop.
    for (ChangedRow& change : changed) {
        foldedPaths_[change.row] = change.values.relativePath.toCaseFolded();
        values_[slotOfRow_[change.row]] = std::move(change.values);
    }
    for (int column = 0; column < kColumnCount; ++column) {
        Column& kept = columns_[std::size_t(column)];
        // The unchanged rows kept their order, equal texts too; a changed row leaves its place when
        // its text changed, or when it moved among the rows.
        std::vector<std::uint32_t> moved;
        for (const ChangedRow& change : changed) {
            QString text = textOf(column, change.row);
            if (reordered || text != kept.texts[change.row]) {
                kept.texts[change.row] = std::move(text);
                moved.push_back(change.row);
            }
        }
        if (!moved.empty())
            mend(kept, std::move(moved));
    }
}

// The proposed name's text is built from title, author, year and path, so any of the four changing
// can change it.
bool InventorySortKeys::readsSameValues(int column, const Values& left, const Values& right)
{
    switch (column) {
    case proposedName:
        return left.title == right.title && left.author == right.author && left.year == right.year
            && left.relativePath == right.relativePath;
    case author:
        return left.author == right.author;
    case year:
        return left.year == right.year;
    case doi:
        return left.doi == right.doi;
    default:
        return left.extractionState == right.extractionState;
    }
}

QString InventorySortKeys::textOf(int column, std::size_t row) const
{
    switch (column) {
    case proposedName: {
        const Values& values = rowValues(row);
        // The key is the title the table shows, folded to one letter case.
        return DocumentEntity::displayTitle(values.title, values.author, values.year, values.relativePath)
            .toCaseFolded();
    }
    case author:
        return folded(rowValues(row).author);
    case year:
        return folded(rowValues(row).year);
    case doi:
        return folded(rowValues(row).doi);
    default:
        return rowValues(row).extractionState.toCaseFolded();
    }
}

void InventorySortKeys::makeColumn(int column)
{
    Column& made = columns_[std::size_t(column)];
    made.texts.reserve(values_.size());
    for (std::size_t row = 0; row < values_.size(); ++row)
        made.texts.push_back(textOf(column, row));
    sort(made);
}

// Stable, so rows with equal texts keep ascending row order, the same tie-break mend's comparator
// uses.
void InventorySortKeys::sort(Column& column)
{
    const std::vector<QString>& texts = column.texts;
    column.rows.resize(texts.size());
    std::iota(column.rows.begin(), column.rows.end(), std::uint32_t(0));
    std::ranges::stable_sort(column.rows,
                             [&texts](std::uint32_t left, std::uint32_t right) { return texts[left] < texts[right]; });
}

// Removing the moved rows leaves the others in sorted order; each is then placed by text and, on
// equal texts, by row number.
void InventorySortKeys::mend(Column& column, std::vector<std::uint32_t> moved)
{
    const std::vector<QString>& texts = column.texts;
    std::vector<bool> isMoved(texts.size());
    for (const std::uint32_t row : moved)
        isMoved[row] = true;
    std::erase_if(column.rows, [&isMoved](std::uint32_t row) { return isMoved[row]; });
    insertInOrder(column.rows, std::move(moved), [&texts](std::uint32_t left, std::uint32_t right) {
        const int order = QString::compare(texts[left], texts[right]);
        return order < 0 || (order == 0 && left < right);
    });
}

bool InventorySortKeys::holdsValuesOf(std::size_t row, const DocumentEntity& document) const
{
    // All six fields are compared, including ones that no column reads.
    const Values& values = rowValues(row);
    return values.relativePath == document.relativePath() && values.title == document.extractedTitle()
        && values.author == document.extractedAuthor() && values.year == document.extractedYear()
        && values.doi == document.extractedDOI() && values.extractionState == document.extractionState();
}

bool InventorySortKeys::sameText(int column, std::uint32_t left, std::uint32_t right) const
{
    const std::vector<QString>& texts = columns_[std::size_t(column)].texts;
    return texts[left] == texts[right];
}

// The search text must already be folded. Status and year are never searched: only the proposed
// name, author, DOI and path.
bool InventorySortKeys::matches(std::size_t row, const QString& foldedSearchText) const
{
    const auto contains = [&](const QString& text) { return text.contains(foldedSearchText); };
    return contains(columns_[proposedName].texts[row]) || contains(columns_[author].texts[row])
        || contains(columns_[doi].texts[row]) || contains(foldedPaths_[row]);
}

} // namespace quillbrae
