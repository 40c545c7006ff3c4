/*
 * Presents the session's comparison runs as a three-column table. The model keeps its own snapshot
 * of session_.history(). That snapshot is taken in the constructor and replaced by showHistory,
 * with a full reset, on each historyChanged signal. Every row reads from the snapshot, and open
 * hands the chosen run back to the session.
 */
#include "DataWorkbench/ComparisonHistoryModel.h"

#include "DataWorkbench/ComparisonSummaryView.h"
#include "DataWorkbench/DatasetComparisonSession.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

namespace quillbrae {

ComparisonHistoryModel::ComparisonHistoryModel(DatasetComparisonSession& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session)
{
    connect(&session_, &DatasetComparisonSession::historyChanged, this, &ComparisonHistoryModel::showHistory);
    runs_ = session_.history();
}

void ComparisonHistoryModel::showHistory()
{
    // A full reset rather than row inserts, since the new history is taken as a whole.
    beginResetModel();
    runs_ = session_.history();
    endResetModel();
}

void ComparisonHistoryModel::open(const QModelIndex& index)
{
    // Invalid indexes are ignored; a valid index's row must lie within the current snapshot.
    if (index.isValid())
        session_.openComparison(run(index.row()));
}

int ComparisonHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(runs_.size());
}

int ComparisonHistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant ComparisonHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // All three texts are worked out first, because the Created cell's accessible text combines
    // them.
    const AnalysisRunEntity& shown = *run(index.row());
    const QString date = QLocale().toString(shown.createdAt().toLocalTime(), QLocale::ShortFormat);
    const QString state = capitalizedStatus(shown);
    const QString producer = shown.engineName().value_or(tr("No result"));
    if (role == Qt::AccessibleDescriptionRole || role == Qt::ToolTipRole)
        return tr("Opens this persisted comparison");
    // The Created cell speaks for the whole row, as the date, the status such as "Completed", and
    // the engine name, so a screen reader hears them together.
    if (role == Qt::AccessibleTextRole && index.column() == created)
        return QStringLiteral("%1, %2, %3").arg(date, state, producer);
    if (role == Qt::ForegroundRole && index.column() == status)
        return QGuiApplication::palette().brush(QPalette::PlaceholderText);
    if (role == Qt::TextAlignmentRole && index.column() == engine)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // For other cells, display and accessible text fall through to the plain text of the cell's
    // column.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (Column(index.column())) {
    case created:
        return date;
    case status:
        return state;
    case engine:
        return producer;
    // columnCount_ is listed only so the switch covers every enumerator; it yields no data.
    case columnCount_:
        break;
    }
    return {};
}

QVariant ComparisonHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers have text; vertical headers get nothing.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    switch (Column(section)) {
    case created:
        return tr("Created");
    case status:
        return tr("Status");
    case engine:
        return tr("Engine");
    case columnCount_:
        break;
    }
    return {};
}

} // namespace quillbrae
