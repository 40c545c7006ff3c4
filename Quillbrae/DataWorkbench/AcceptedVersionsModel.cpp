/*
 * A table model that keeps a snapshot of the workbench model's accepted versions and their latest
 * profile runs, and presents them in six columns. A new version list resets the whole model. New
 * runs, a change in the version being analyzed, or a change in the comparison choice each signal
 * dataChanged for a single column, so views repaint without losing their rows. Check-box edits and
 * button presses go back to the workbench model; apart from the two cached lists, state is read
 * from it whenever data is asked for.
 */
#include "DataWorkbench/AcceptedVersionsModel.h"

#include "DataWorkbench/ResearchDataWorkbenchModel.h"
#include "ResearchEntities/DatasetEntity.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace quillbrae {

AcceptedVersionsModel::AcceptedVersionsModel(ResearchDataWorkbenchModel& model, QObject* parent)
    : QAbstractTableModel(parent), model_(model)
{
    connect(&model_, &ResearchDataWorkbenchModel::acceptedVersionsChanged, this, &AcceptedVersionsModel::showVersions);
    connect(&model_, &ResearchDataWorkbenchModel::runsChanged, this, &AcceptedVersionsModel::showRuns);
    connect(&model_, &ResearchDataWorkbenchModel::analyzingChanged, this, [this] { columnChanged(analyze); });
    connect(&model_.comparison(), &DatasetComparisonSession::selectionChanged, this,
            [this] { columnChanged(compare); });
    // The first snapshot is taken here; later ones arrive only through the connections above.
    versions_ = model_.acceptedVersions();
    latestRuns_ = model_.latestProfileRuns();
}

void AcceptedVersionsModel::showVersions()
{
    // Versions and runs are replaced together inside the reset, so a view never sees rows out of
    // step with their profile entries.
    beginResetModel();
    versions_ = model_.acceptedVersions();
    latestRuns_ = model_.latestProfileRuns();
    endResetModel();
}

void AcceptedVersionsModel::showRuns()
{
    // The rows themselves are unchanged, so only the profile column is reported.
    latestRuns_ = model_.latestProfileRuns();
    columnChanged(profile);
}

void AcceptedVersionsModel::columnChanged(Column column)
{
    // An empty list has no valid index to report; with 3 rows the range is (0, column) to (2,
    // column).
    if (!versions_.empty())
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

int AcceptedVersionsModel::rowOf(const QUuid& versionID) const
{
    // A linear search over the snapshot; the first matching ID wins.
    for (std::size_t row = 0; row < versions_.size(); ++row)
        if (versions_[row]->id() == versionID)
            return int(row);
    return -1;
}

void AcceptedVersionsModel::press(const QModelIndex& index)
{
    // Disabled cells, such as Analyze while a profile runs, are ignored here as well as in the
    // view.
    if (!index.isValid() || !flags(index).testFlag(Qt::ItemIsEnabled))
        return;
    const auto& shown = version(index.row());
    if (index.column() == analyze)
        model_.profileVersion(shown);
    else if (index.column() == visualize)
        model_.visualize(shown);
}

int AcceptedVersionsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(versions_.size());
}

int AcceptedVersionsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant AcceptedVersionsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The index must belong to this model, since version() indexes the vector without a bounds
    // check.
    const DatasetVersionEntity& shown = *version(index.row());
    const auto& owner = shown.dataset();
    const QString name = owner ? owner->name() : tr("Dataset");
    const QString number = QString::number(shown.versionNumber());
    switch (Column(index.column())) {
    case compare:
        if (role == Qt::CheckStateRole)
            return model_.comparison().isChosen(shown.id()) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole)
            return tr("Select %1 version %2 for comparison").arg(owner ? owner->name() : tr("dataset"), number);
        return {};
    case dataset:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return name;
        return {};
    case rows:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return tr("%n rows · version %1", nullptr, int(shown.rowCount().value_or(0))).arg(number);
        if (role == Qt::ForegroundRole)
            return QGuiApplication::palette().brush(QPalette::PlaceholderText);
        return {};
    case profile:
        return profileData(shown, role);
    case analyze:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return model_.analyzingID() == shown.id() ? tr("Analyzing…") : tr("Analyze");
        if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole)
            return tr("Profiles this accepted dataset locally");
        return {};
    case visualize:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return tr("Visualize");
        if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole)
            return tr("Opens the visualization studio for this exact accepted dataset version");
        return {};
    case columnCount_:
        break;
    }
    return {};
}

// Where the version's latest profile stands; the profile panel shows its result or its reason.
QVariant AcceptedVersionsModel::profileData(const DatasetVersionEntity& version, int role) const
{
    // QHash::value gives an empty pointer for a version with no stored run, which reads as not
    // profiled.
    const AnalysisRunEntity* run = latestRuns_.value(version.id()).get();
    const bool running =
        run && (run->status() == AnalysisRunStatus::running || run->status() == AnalysisRunStatus::pending);
    if (role == profileProgressRole)
        return running ? QVariant(std::clamp(run->progress(), 0.0, 1.0)) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (!run)
        return tr("Not profiled");
    if (running)
        return tr("Profiling %1 percent").arg(int(std::floor(std::clamp(run->progress(), 0.0, 1.0) * 100)));
    if (run->status() == AnalysisRunStatus::completed)
        return tr("Profiled");
    if (run->status() == AnalysisRunStatus::cancelled)
        return tr("Profile cancelled");
    // Any other status reads as a failure.
    return tr("Profile failed");
}

QVariant AcceptedVersionsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal header has text, and only for display and accessibility.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    switch (Column(section)) {
    case compare:
        // The check-box column has an empty visible header but is named Compare for assistive
        // tools.
        return role == Qt::AccessibleTextRole ? tr("Compare") : QVariant(QString());
    case dataset:
        return tr("Dataset");
    case rows:
        return tr("Rows");
    case profile:
        return tr("Profile");
    case analyze:
    case visualize:
    case columnCount_:
        break;
    }
    // Analyze and Visualize share one unlabelled header, spoken as Actions.
    return role == Qt::AccessibleTextRole ? tr("Actions") : QVariant(QString());
}

Qt::ItemFlags AcceptedVersionsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == compare)
        flags |= Qt::ItemIsUserCheckable;
    // While any profile runs, no other can start.
    if (index.column() == analyze && model_.analyzingID())
        flags &= ~Qt::ItemIsEnabled;
    return flags;
}

bool AcceptedVersionsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != compare || role != Qt::CheckStateRole)
        return false;
    // Any state other than Checked, partially checked included, counts as unchecking.
    const bool chosen = value.value<Qt::CheckState>() == Qt::Checked;
    model_.comparison().setChosen(version(index.row())->id(), chosen);
    // A refused choice leaves the box as the session holds it.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // The edit counts as handled even when the session refused it.
    return true;
}

} // namespace quillbrae
