/*
 * Turns the list state's visible documents into a flat table. It keeps its own copy of the visible
 * row pointers and an id-to-row index, both rebuilt whenever the list state reports that its
 * visible documents changed. Every cell is read live from its document in data, answered per
 * column by cellText, cellTone, cellFont and the cached icons, whose colours come from the palette
 * handed in by setLook. Sorting is not done here: sort only passes the chosen order to the list
 * state, and this model's rows change only through showVisibleDocuments.
 */
#include "Library/InventoryTableModel.h"

#include "Library/InventoryListState.h"
#include "Resolution/DocumentDecisionBadge.h"

#include <QFontDatabase>
#include <QTextDocument>

#include <algorithm>

namespace quillbrae {
namespace {

// Shown in place of any optional value the document lacks, through orAbsent.
const QString kAbsent = QStringLiteral("\u2014");
// The library outcome that turns the Library cell green; any other outcome, or none, stays
// secondary.
const QString kCopied = QStringLiteral("copied");

// The cast relies on the column enum following section order; headerData, sort and data check the
// section against kInventoryColumnCount before they call it.
InventoryColumn columnAt(int section)
{
    return InventoryColumn(section);
}

QString orAbsent(const std::optional<QString>& value)
{
    return value ? *value : kAbsent;
}

} // namespace

InventoryTableModel::InventoryTableModel(InventoryListState& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list)
{
    // Connected before the first fill, so every later change of the visible documents reaches the
    // table; the call below fills the rows at once.
    connect(&list_, &InventoryListState::visibleDocumentsChanged, this, &InventoryTableModel::showVisibleDocuments);
    showVisibleDocuments();
}

void InventoryTableModel::setLook(const QPalette& palette, const QFont& font)
{
    palette_ = palette;
    font_ = font;
    // The cached icons were tinted with the old palette, so they are dropped and rebuilt on demand
    // with the new one.
    icons_.clear();
    // With no rows, index(rowCount() - 1, ...) would be invalid, so nothing is signalled;
    // otherwise every cell is redrawn with the new look.
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kInventoryColumnCount - 1));
}

QString InventoryTableModel::title(InventoryColumn column)
{
    switch (column) {
    case InventoryColumn::proposedName:
        return tr("Proposed name");
    case InventoryColumn::author:
        return tr("Author");
    case InventoryColumn::year:
        return tr("Year");
    case InventoryColumn::doi:
        return tr("DOI");
    case InventoryColumn::decision:
        return tr("Decision");
    case InventoryColumn::status:
        return tr("Status");
    // The Library column also leaves the switch, so every path returns a title, even for a value
    // outside the named columns.
    case InventoryColumn::library:
        break;
    }
    return tr("Library");
}

bool InventoryTableModel::isSortable(InventoryColumn column)
{
    return column != InventoryColumn::library;
}

void InventoryTableModel::showVisibleDocuments()
{
    const auto& visible = list_.visibleDocuments();
    // The rows hold shared pointers, so this compares document identity and order, not contents:
    // the same three documents re-sorted count as different and take the reset below.
    if (std::ranges::equal(visible, rows_)) {
        // The same rows in the same order: only what they show may have changed.
        if (!rows_.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, kInventoryColumnCount - 1));
        return;
    }
    // A full reset rather than row moves: views drop their indexes and ask again for every row.
    beginResetModel();
    rows_ = visible;
    // The id index is rebuilt to match, so rowOf answers by the new positions; with a duplicate id
    // the later row wins, since insert replaces the earlier value.
    rowOfID_.clear();
    rowOfID_.reserve(qsizetype(rows_.size()));
    for (std::size_t row = 0; row < rows_.size(); ++row)
        rowOfID_.insert(rows_[row]->id(), int(row));
    endResetModel();
}

int InventoryTableModel::rowOf(const QUuid& id) const
{
    // Ids that are not among the visible rows give the -1 default.
    return rowOfID_.value(id, -1);
}

int InventoryTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int InventoryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kInventoryColumnCount;
}

Qt::ItemFlags InventoryTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Rows can be selected but never edited in place.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant InventoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kInventoryColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return title(columnAt(section));
    // Only the unsortable column explains itself in a tooltip.
    if (role == Qt::ToolTipRole && !isSortable(columnAt(section)))
        return tr("The outcome of copying the file into the library");
    return {};
}

void InventoryTableModel::sort(int column, Qt::SortOrder order)
{
    // Any negative column clears the sort order in the list state.
    if (column < 0) {
        list_.setSortOrder(std::nullopt);
        return;
    }
    // Out-of-range and unsortable columns leave the current order untouched.
    if (column >= kInventoryColumnCount || !isSortable(columnAt(column)))
        return;
    list_.setSortOrder(InventorySortOrder{columnAt(column), order == Qt::AscendingOrder});
}

InventoryTableModel::Look InventoryTableModel::statusLook(const QString& extractionState)
{
    // Any state other than extracted or failed, an unknown one included, reads as Pending.
    if (extractionState == DocumentExtractionState::extracted)
        return {tr("Extracted"), SystemSymbol::checkmarkCircleFill, Tone::green};
    if (extractionState == DocumentExtractionState::failed)
        return {tr("No metadata"), SystemSymbol::questionmarkCircle, Tone::orange};
    return {tr("Pending"), SystemSymbol::clock, Tone::secondary};
}

QVariant InventoryTableModel::data(const QModelIndex& index, int role) const
{
    // Bounded by the current rows, so an index kept from before a reset returns nothing rather
    // than reading past the end.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kInventoryColumnCount)
        return {};
    const DocumentEntity& document = *rows_[std::size_t(index.row())];
    const InventoryColumn column = columnAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(document, column);
    case Qt::AccessibleTextRole:
        // Screen readers hear the title and its path together, joined by a comma.
        if (column == InventoryColumn::proposedName)
            return document.displayTitle() + QStringLiteral(", ") + document.relativePath();
        return cellText(document, column);
    case Qt::ToolTipRole:
        // Titles and paths come from the files: shown as plain text, whatever they hold.
        if (column == InventoryColumn::proposedName)
            return Qt::convertFromPlainText(document.displayTitle() + QLatin1Char('\n') + document.relativePath(),
                                            Qt::WhiteSpaceNormal);
        return {};
    case Qt::DecorationRole:
        if (column == InventoryColumn::decision) {
            const auto look = DocumentDecisionBadge::appearance(document.decision());
            return icon(look.symbol, look.tone);
        }
        if (column == InventoryColumn::status) {
            const Look look = statusLook(document.extractionState());
            return icon(look.symbol, look.tone);
        }
        return {};
    case Qt::ForegroundRole:
        return cellTone(document, column);
    case Qt::FontRole:
        return cellFont(document, column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeading | Qt::AlignVCenter));
    // The custom roles give the document's id and path for any cell of its row, whatever the
    // column.
    case documentIDRole:
        return document.id();
    case relativePathRole:
        return document.relativePath();
    default:
        return {};
    }
}

QVariant InventoryTableModel::cellText(const DocumentEntity& document, InventoryColumn column) const
{
    switch (column) {
    case InventoryColumn::proposedName:
        return document.displayTitle();
    case InventoryColumn::author:
        return orAbsent(document.extractedAuthor());
    case InventoryColumn::year:
        return orAbsent(document.extractedYear());
    case InventoryColumn::doi:
        return orAbsent(document.extractedDOI());
    case InventoryColumn::decision:
        return DocumentDecisionBadge::appearance(document.decision()).text;
    case InventoryColumn::status:
        return statusLook(document.extractionState()).text;
    case InventoryColumn::library:
        break;
    }
    // Reached for the Library column: the consolidation outcome, or the absent mark when there is
    // none.
    return orAbsent(document.consolidationOutcome());
}

QVariant InventoryTableModel::cellTone(const DocumentEntity& document, InventoryColumn column) const
{
    switch (column) {
    case InventoryColumn::proposedName:
        // An empty value leaves the proposed name in the view's own text colour.
        return {};
    case InventoryColumn::author:
    case InventoryColumn::year:
    case InventoryColumn::doi:
        return toneColor(Tone::secondary, palette_);
    case InventoryColumn::decision:
        return toneColor(DocumentDecisionBadge::appearance(document.decision()).tone, palette_);
    case InventoryColumn::status:
        return toneColor(statusLook(document.extractionState()).tone, palette_);
    case InventoryColumn::library:
        break;
    }
    // Green only for an outcome exactly equal to kCopied; a missing outcome compares unequal and
    // stays secondary.
    return toneColor(document.consolidationOutcome() == kCopied ? Tone::green : Tone::secondary, palette_);
}

QVariant InventoryTableModel::cellFont(const DocumentEntity& document, InventoryColumn column) const
{
    switch (column) {
    case InventoryColumn::proposedName: {
        QFont font = font_;
        // A document with an extracted title shows its name demi-bold; without one, the weight
        // stays normal.
        font.setWeight(document.extractedTitle() ? QFont::DemiBold : QFont::Normal);
        return font;
    }
    case InventoryColumn::doi: {
        QFont font = captionFont(font_);
        // Only the family changes, so the DOI keeps the caption size taken from font_ but is set
        // in the system's fixed-width face.
        font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
        return font;
    }
    case InventoryColumn::library:
        return captionFont(font_);
    // Every other column takes the view's font.
    default:
        return {};
    }
}

QIcon InventoryTableModel::icon(SystemSymbol symbol, Tone tone) const
{
    // One cache key per symbol and tone pair, e.g. symbol 3 with tone 2 gives 3 * 16 + 2 = 50.
    const int key = int(symbol) * 16 + int(tone);
    auto found = icons_.find(key);
    // Built once per key and kept until setLook clears the cache, so repainting many rows tints
    // each icon only once.
    if (found == icons_.end())
        found = icons_.insert(key, symbolIcon(symbol, toneColor(tone, palette_)));
    return *found;
}

} // namespace quillbrae
