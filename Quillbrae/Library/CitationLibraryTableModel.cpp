/*
 * Presents the library model's shown documents as a four-column table for Qt views. The
 * constructor connects to rowsChanged and copies filteredDocuments() into rows_. On each later
 * change, showRows() resets the model only when the documents or their order differ; otherwise it
 * reports every cell changed, so texts edited in place are drawn again. data() reads each cell
 * from the row's document when a view asks, with the source column asking the library model for
 * its label, and extra roles carry the id, path, DOI and review detail line. rowOf() builds its
 * id-to-row map lazily, and each reset clears that map.
 */
#include "Library/CitationLibraryTableModel.h"

#include "Resolution/SheetStyle.h"

#include <QStringList>
#include <QTextDocument>

#include <algorithm>

namespace quillbrae {
namespace {

// Shown in place of an author or year the document lacks; the tests expect this dash in those
// cells.
const QString kAbsent = QStringLiteral("\u2014");

QString orDash(const std::optional<QString>& text)
{
    return text.value_or(kAbsent);
}

} // namespace

CitationLibraryTableModel::CitationLibraryTableModel(CitationLibraryModel& model, QObject* parent)
    : QAbstractTableModel(parent), model_(model)
{
    // Connected before the first showRows, so no change of the rows after construction is missed;
    // the first call takes whatever the model already shows, which is empty while its rows are
    // being prepared.
    connect(&model_, &CitationLibraryModel::rowsChanged, this, &CitationLibraryTableModel::showRows);
    showRows();
}

void CitationLibraryTableModel::setLook(const QPalette& palette, const QFont& font)
{
    palette_ = palette;
    font_ = font;
    // An empty table has no index(0, 0); otherwise every cell is reported changed, so views read
    // the fonts and foreground tones again from the new look.
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kLibraryColumnCount - 1));
}

QString CitationLibraryTableModel::title(LibraryColumn column)
{
    // The source case breaks out to the return below, so every path of the function returns a
    // value.
    switch (column) {
    case LibraryColumn::citation:
        return tr("Citation");
    case LibraryColumn::author:
        return tr("Author");
    case LibraryColumn::year:
        return tr("Year");
    case LibraryColumn::source:
        break;
    }
    return tr("Source");
}

void CitationLibraryTableModel::showRows()
{
    const auto& shown = model_.filteredDocuments();
    // Compares the shared pointers, so this holds only for the same document objects in the same
    // order; a search or sort that changes the list goes through the reset below.
    if (std::ranges::equal(shown, rows_)) {
        // The same rows in the same order: only what they show may have changed.
        if (!rows_.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, kLibraryColumnCount - 1));
        return;
    }
    // The id map is cleared inside the reset, so the next rowOf() rebuilds it from the new rows
    // rather than answering with stale row numbers.
    beginResetModel();
    rows_ = shown;
    rowOfID_.clear();
    endResetModel();
}

int CitationLibraryTableModel::rowOf(const QUuid& id) const
{
    // An empty map with rows present means the rows changed since the last lookup; with no rows
    // there is nothing to build, and every lookup gives -1.
    if (rowOfID_.isEmpty() && !rows_.empty()) {
        rowOfID_.reserve(qsizetype(rows_.size()));
        for (std::size_t row = 0; row < rows_.size(); ++row)
            rowOfID_.insert(rows_[row]->id(), int(row));
    }
    return rowOfID_.value(id, -1);
}

int CitationLibraryTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : int(rows_.size());
}

int CitationLibraryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kLibraryColumnCount;
}

Qt::ItemFlags CitationLibraryTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant CitationLibraryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal titles are given; vertical headers and every other role get an empty
    // value.
    if (orientation != Qt::Horizontal || section < 0 || section >= kLibraryColumnCount || role != Qt::DisplayRole)
        return {};
    // The section is cast to the enum by its order: 0 citation, 1 author, 2 year, 3 source.
    return title(LibraryColumn(section));
}

QString CitationLibraryTableModel::cellText(const DocumentEntity& document, LibraryColumn column) const
{
    switch (column) {
    case LibraryColumn::citation:
        return document.displayTitle();
    case LibraryColumn::author:
        return orDash(document.extractedAuthor());
    case LibraryColumn::year:
        return orDash(document.extractedYear());
    case LibraryColumn::source:
        break;
    }
    return model_.sourceLabel(document);
}

QVariant CitationLibraryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kLibraryColumnCount)
        return {};
    const DocumentEntity& document = *rows_[std::size_t(index.row())];
    const auto column = LibraryColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(document, column);
    // The title cell also reads the path, so two rows with the same title are told apart.
    case Qt::AccessibleTextRole:
        if (column == LibraryColumn::citation)
            return document.displayTitle() + QStringLiteral(", ") + document.relativePath();
        return cellText(document, column);
    case Qt::ToolTipRole:
        // Titles and paths come from the files: shown as plain text, whatever they hold.
        if (column == LibraryColumn::citation)
            return Qt::convertFromPlainText(document.displayTitle() + QLatin1Char('\n') + document.relativePath(),
                                            Qt::WhiteSpaceNormal);
        return {};
    case Qt::FontRole:
        // The title is set in a semibold copy of the look's font, the source in its caption size;
        // the other columns return nothing and keep the view's own font.
        if (column == LibraryColumn::citation) {
            QFont semibold = font_;
            semibold.setWeight(QFont::DemiBold);
            return semibold;
        }
        if (column == LibraryColumn::source)
            return captionFont(font_);
        return {};
    case Qt::ForegroundRole:
        // The title keeps the palette's ordinary text colour; every other column takes the
        // secondary tone of palette_.
        if (column == LibraryColumn::citation)
            return {};
        return toneColor(Tone::secondary, palette_);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeading | Qt::AlignVCenter));
    case documentIDRole:
        return document.id();
    case relativePathRole:
        return document.relativePath();
    case doiRole:
        // An invalid QVariant stands for a missing DOI, so a delegate can test isValid() instead
        // of an empty text.
        return document.extractedDOI() ? QVariant(*document.extractedDOI()) : QVariant();
    case reviewDetailsRole:
        // In the order author, year, source, path, each missing field shown as the dash.
        return QStringList{orDash(document.extractedAuthor()), orDash(document.extractedYear()),
                           model_.sourceLabel(document), document.relativePath()};
    default:
        return {};
    }
}

} // namespace quillbrae
