/*
 * Adapts a TabularPreviewTable to Qt's flat, read-only item-model interface. data() and
 * headerData() first check the index or section. Model column 0 then goes to rowNumberData or the
 * "Row" header. Every other column is shifted down by kFirstValueColumn and goes to cellData or
 * columnHeaderData, which index the table's rows, columns and nullCounts vectors directly.
 * setTable swaps the whole table inside a model reset, and every role is answered from table_ on
 * demand, with nothing cached beside it.
 */
#include "DataWorkbench/TabularPreviewTableModel.h"

#include "Platform/RawValues.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <string_view>

namespace quillbrae {
namespace {

// The first column holds the row numbers; preview column c is model column c + 1.
constexpr int kFirstValueColumn = 1;

// Copies exactly name.size() bytes as Latin-1, so the string_view need not end in a null
// character.
QString typeName(TabularType type)
{
    const std::string_view name = rawValue(type);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Starts from the application font, so header text differs from the rest of the interface only in
// weight.
QFont semibold()
{
    QFont font = QGuiApplication::font();
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

TabularPreviewTableModel::TabularPreviewTableModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void TabularPreviewTableModel::setTable(TabularPreviewTable table)
{
    // A reset rather than row or column notifications, because the row and column counts can both
    // change at once; views drop every index before table_ is swapped.
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

int TabularPreviewTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child level, so a valid parent reports zero rows.
    return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
}

int TabularPreviewTableModel::columnCount(const QModelIndex& parent) const
{
    // The count is one more than the preview's columns, so even an empty preview reports one
    // column, the row numbers.
    return parent.isValid() ? 0 : kFirstValueColumn + static_cast<int>(table_.columns.size());
}

Qt::ItemFlags TabularPreviewTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No ItemIsEditable flag: a cell can be selected but never edited, whatever the view's edit
    // triggers.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant TabularPreviewTableModel::data(const QModelIndex& index, int role) const
{
    // Checked here because the helpers index the vectors without checks. The calls use the
    // default, invalid parent, so they return the top-level counts.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (index.column() < kFirstValueColumn)
        return rowNumberData(index.row(), role);
    // For example, model column 3 reads preview column 2.
    return cellData(index.row(), index.column() - kFirstValueColumn, role);
}

QVariant TabularPreviewTableModel::rowNumberData(int row, int role) const
{
    // Rows are shown from 1, so model row 0 displays "1".
    const QString number = QString::number(row + 1);
    switch (role) {
    case Qt::DisplayRole:
        return number;
    case Qt::AccessibleTextRole:
        return tr("Row %1").arg(number);
    case Qt::ForegroundRole:
        // The placeholder-text brush of the application palette sets the numbers apart from cell
        // values.
        return QGuiApplication::palette().brush(QPalette::PlaceholderText);
    default:
        return {};
    }
}

QVariant TabularPreviewTableModel::cellData(int row, int column, int role) const
{
    // data() has checked row against rows.size() and column against columns.size(), so every row
    // must hold a cell for each column.
    const TabularPreviewCell& cell = table_.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    switch (role) {
    case Qt::DisplayRole:
        return cell.displayText;
    case Qt::AccessibleTextRole:
        // For example, row 0 of the column named "site" reads "Row 1, column site".
        return tr("Row %1, column %2")
            .arg(QString::number(row + 1), table_.columns[static_cast<std::size_t>(column)].displayName);
    case Qt::AccessibleDescriptionRole:
        return cell.accessibilityValue;
    case Qt::ToolTipRole:
        // An empty QVariant gives no tooltip at all for a cell that was not cut.
        return cell.truncated ? QVariant(tr("Content truncated")) : QVariant();
    default:
        return {};
    }
}

QVariant TabularPreviewTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers get nothing. A section past the last column also gets nothing, which keeps
    // it from reaching the unchecked lookup in columnHeaderData.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (section < kFirstValueColumn) {
        switch (role) {
        case Qt::DisplayRole:
            return tr("Row");
        case Qt::FontRole:
            return semibold();
        default:
            return {};
        }
    }
    // Same shift as in data(): section 2 describes preview column 1.
    return columnHeaderData(section - kFirstValueColumn, role);
}

QVariant TabularPreviewTableModel::columnHeaderData(int column, int role) const
{
    const TabularPreviewColumn& header = table_.columns[static_cast<std::size_t>(column)];
    // nullCounts is read at the same position as columns, so it needs an entry for every shown
    // column.
    const QString nullCount = QString::number(table_.nullCounts[static_cast<std::size_t>(column)]);
    switch (role) {
    case Qt::DisplayRole:
        // The name on its own line, the type and null count below it.
        return tr("%1\n%2 · %3 null").arg(header.displayName, typeName(header.type), nullCount);
    case Qt::AccessibleTextRole: {
        QString spoken =
            tr("Column %1, inferred type %2, %3 null values").arg(header.displayName, typeName(header.type), nullCount);
        if (header.truncated)
            spoken += tr(", header truncated");
        return spoken;
    }
    case Qt::ToolTipRole:
        return header.truncated ? QVariant(tr("Header truncated")) : QVariant();
    case Qt::FontRole:
        return semibold();
    case Qt::TextAlignmentRole:
        // Left and vertically centred, matching the default header alignment the view sets.
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

} // namespace quillbrae
