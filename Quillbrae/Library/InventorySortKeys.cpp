#include "Library/InventorySortKeys.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace quillbrae {
namespace {

enum Column { proposedName, author, year, doi, status };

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

InventorySortKeys::InventorySortKeys(std::vector<Values> rows) : rows_(std::move(rows))
{
    foldedPaths_.reserve(rows_.size());
    for (const Values& row : rows_)
        foldedPaths_.push_back(row.relativePath.toCaseFolded());
    for (int column = 0; column < kColumnCount; ++column)
        makeColumn(column);
}

InventorySortKeys::InventorySortKeys(std::vector<Values> rows, const InventorySortKeys& previous)
    : rows_(std::move(rows)), foldedPaths_(previous.foldedPaths_), columns_(previous.columns_)
{
    if (rows_.size() != previous.rows_.size()) {
        *this = InventorySortKeys(std::move(rows_));
        return;
    }
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row].relativePath != previous.rows_[row].relativePath)
            foldedPaths_[row] = rows_[row].relativePath.toCaseFolded();
    }
    for (int column = 0; column < kColumnCount; ++column) {
        Column& kept = columns_[std::size_t(column)];
        bool changed = false;
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            if (readsSameValues(column, rows_[row], previous.rows_[row]))
                continue;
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
        const Values& values = rows_[row];
        return DocumentEntity::displayTitle(values.title, values.author, values.year, values.relativePath)
            .toCaseFolded();
    }
    case author:
        return folded(rows_[row].author);
    case year:
        return folded(rows_[row].year);
    case doi:
        return folded(rows_[row].doi);
    default:
        return rows_[row].extractionState.toCaseFolded();
    }
}

void InventorySortKeys::makeColumn(int column)
{
    Column& made = columns_[std::size_t(column)];
    made.texts.reserve(rows_.size());
    for (std::size_t row = 0; row < rows_.size(); ++row)
        made.texts.push_back(textOf(column, row));
    sort(made);
}

void InventorySortKeys::sort(Column& column)
{
    const std::vector<QString>& texts = column.texts;
    column.rows.resize(texts.size());
    std::iota(column.rows.begin(), column.rows.end(), std::uint32_t(0));
    std::ranges::stable_sort(column.rows,
                             [&texts](std::uint32_t left, std::uint32_t right) { return texts[left] < texts[right]; });
}

bool InventorySortKeys::holdsValuesOf(std::size_t row, const DocumentEntity& document) const
{
    const Values& values = rows_[row];
    return values.relativePath == document.relativePath() && values.title == document.extractedTitle()
        && values.author == document.extractedAuthor() && values.year == document.extractedYear()
        && values.doi == document.extractedDOI() && values.extractionState == document.extractionState();
}

bool InventorySortKeys::sameText(int column, std::uint32_t left, std::uint32_t right) const
{
    const std::vector<QString>& texts = columns_[std::size_t(column)].texts;
    return texts[left] == texts[right];
}

bool InventorySortKeys::matches(std::size_t row, const QString& foldedSearchText) const
{
    const auto contains = [&](const QString& text) { return text.contains(foldedSearchText); };
    return contains(columns_[proposedName].texts[row]) || contains(columns_[author].texts[row])
        || contains(columns_[doi].texts[row]) || contains(foldedPaths_[row]);
}

} // namespace quillbrae
