/*
 * Presents the workbench model's saved visualizations as a five-column table and keeps a cache of
 * decoded specifications keyed by chart id. Each savedVisualizationsChanged runs readCharts, which
 * gathers the charts to decode. With at most kChartsPerSlice of them it decodes them at once;
 * otherwise it schedules readNextSlice, which decodes one slice per event-loop turn and builds the
 * rows only after the last slice. showRows rebuilds rows_ inside a model reset, drawing only on
 * the cache, and prunes entries of charts no longer listed. A change of accepted versions only
 * rebuilds the rows, and does nothing while loading.
 */
#include "DataWorkbench/SavedVisualizationsModel.h"

#include "DataWorkbench/ResearchDataWorkbenchModel.h"
#include "Studio/VisualizationPersistence.h"

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QTimer>

#include <algorithm>

namespace quillbrae {
namespace {

// The colour of a binding that needs the user's review.
const QColor kReviewColour(0xC8, 0x5A, 0x00);

} // namespace

SavedVisualizationsModel::SavedVisualizationsModel(ResearchDataWorkbenchModel& model, QObject* parent)
    : QAbstractTableModel(parent), model_(model)
{
    connect(&model_, &ResearchDataWorkbenchModel::savedVisualizationsChanged, this,
            &SavedVisualizationsModel::readCharts);
    // A chart's binding is looked up among the versions; its specification stays as it was read.
    connect(&model_, &ResearchDataWorkbenchModel::acceptedVersionsChanged, this, [this] {
        // While loading, the rows are left alone: the final turn of readNextSlice shows them from
        // the current list anyway.
        if (!isLoading())
            showRows(model_.savedVisualizations());
    });
    // The cache starts empty, so this first pass finds every chart unread.
    readCharts();
}

void SavedVisualizationsModel::readCharts()
{
    // Taken before unread_ is cleared. It decides both whether loadingChanged fires and whether a
    // slice chain is already scheduled.
    const bool wasLoading = isLoading();
    const auto& touched = model_.touchedVisualizations();
    // Restarting the pass from the current list means a chart changed mid-load is read again.
    unread_.clear();
    nextUnread_ = 0;
    const std::vector<std::shared_ptr<VisualizationSpecEntity>> charts = model_.savedVisualizations();
    for (const auto& chart : charts) {
        // A null touched set means the change may have affected every chart. Example: with 10,000
        // charts cached and 3 touched, unread_ holds those 3 plus any chart not yet cached.
        if (!touched || touched->contains(chart.get()) || !decoded_.contains(chart->id()))
            unread_.push_back(chart);
    }
    // The small case is read synchronously. If a chain was pending, its next turn finds isLoading
    // false and returns.
    if (unread_.size() <= kChartsPerSlice) {
        for (const auto& chart : unread_)
            decoded_.insert(chart->id(), decoded(*chart));
        unread_.clear();
        showRows(charts);
    } else if (!wasLoading) {
        QTimer::singleShot(0, this, &SavedVisualizationsModel::readNextSlice);
    }
    // Emits only on a transition. Example: not loading, 600 unread, so isLoading turns true and
    // the signal fires once; the completion turn emits again.
    if (wasLoading != isLoading())
        emit loadingChanged();
}

void SavedVisualizationsModel::readNextSlice()
{
    // Read meanwhile at once, after a change that left few charts to read.
    if (!isLoading())
        return;
    // Example with 600 unread: the first three turns read 250, 250 and 100, and a fourth turn
    // shows the rows.
    if (nextUnread_ == unread_.size()) {
        // Every chart is read: the rows follow, in a turn of their own.
        unread_.clear();
        nextUnread_ = 0;
        showRows(model_.savedVisualizations());
        emit loadingChanged();
        return;
    }
    // Clamped so the last slice stops at the end of unread_.
    const std::size_t end = std::min(unread_.size(), nextUnread_ + kChartsPerSlice);
    for (; nextUnread_ < end; ++nextUnread_)
        decoded_.insert(unread_[nextUnread_]->id(), decoded(*unread_[nextUnread_]));
    // Rescheduled even after the final slice, so the completion branch runs on the next turn.
    QTimer::singleShot(0, this, &SavedVisualizationsModel::readNextSlice);
}

void SavedVisualizationsModel::showRows(const std::vector<std::shared_ptr<VisualizationSpecEntity>>& charts)
{
    // A full reset, since rows may appear, vanish or reorder with any change.
    beginResetModel();
    rows_.clear();
    for (const auto& chart : charts) {
        const auto chartDecoded = decoded_.constFind(chart->id());
        // Charts missing from the cache, or whose data did not decode, get no row.
        if (chartDecoded == decoded_.cend() || !chartDecoded->specification)
            continue;
        // A chart whose bound version the model cannot supply has no row either.
        if (auto version = model_.boundVersion(*chartDecoded->specification)) {
            const bool stale = VisualizationPersistence::isStale(*chartDecoded->specification, *version);
            rows_.push_back({chart, std::move(version), stale});
        }
    }
    // Charts no longer listed are let go; while none has gone, the specifications stay as they are.
    if (std::size_t(decoded_.size()) > charts.size()) {
        // The surviving entries are copied into a fresh hash, which then replaces the cache.
        QHash<QUuid, DecodedChart> listed;
        listed.reserve(qsizetype(charts.size()));
        for (const auto& chart : charts) {
            if (const auto chartDecoded = decoded_.constFind(chart->id()); chartDecoded != decoded_.cend())
                listed.insert(chart->id(), *chartDecoded);
        }
        decoded_ = std::move(listed);
    }
    endResetModel();
}

SavedVisualizationsModel::DecodedChart SavedVisualizationsModel::decoded(const VisualizationSpecEntity& chart) const
{
    QByteArray data = chart.specificationData();
    // Unchanged stored bytes return the cached entry, sharing its specification without decoding
    // again.
    if (const auto known = decoded_.constFind(chart.id()); known != decoded_.cend() && known->data == data)
        return *known;
    // The bytes are kept even when decoding fails, so identical undecodable data is not decoded
    // again on later passes.
    DecodedChart chartDecoded{std::move(data), nullptr};
    try {
        // Any std::exception from decoding leaves the specification null.
        chartDecoded.specification = std::make_shared<const VisualizationSpec>(decodedSpecification(chart));
    } catch (const std::exception&) {
        // A specification that cannot be read binds to nothing, and such a chart is not listed.
    }
    return chartDecoded;
}

int SavedVisualizationsModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int SavedVisualizationsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant SavedVisualizationsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Assumes a valid index of this model, whose row is within rows_.
    const Row& row = rows_[std::size_t(index.row())];
    // Assistive text is the same as the displayed text in every column except More.
    const bool text = role == Qt::DisplayRole || role == Qt::AccessibleTextRole;
    switch (Column(index.column())) {
    case title:
        // The title also serves as its own tooltip.
        return text || role == Qt::ToolTipRole ? QVariant(row.chart->title()) : QVariant();
    case status:
        if (text)
            return row.stale ? tr("Needs review: dataset version changed")
                             : tr("Bound to dataset version %1").arg(row.version->versionNumber());
        if (role == Qt::ForegroundRole)
            return row.stale ? QBrush(kReviewColour) : QGuiApplication::palette().brush(QPalette::PlaceholderText);
        return {};
    case summary:
        if (text || role == Qt::ToolTipRole)
            return VisualizationPersistence::summary(*row.chart);
        if (role == Qt::ForegroundRole)
            return QGuiApplication::palette().brush(QPalette::PlaceholderText);
        return {};
    case open:
        return text ? QVariant(tr("Open")) : QVariant();
    case more:
        // Sighted users see "More", while the accessible text names the chart the actions belong
        // to.
        if (role == Qt::DisplayRole)
            return tr("More");
        if (role == Qt::AccessibleTextRole)
            return tr("More actions for %1").arg(row.chart->title());
        return {};
    // columnCount_ only counts the columns; no cell lies in it, so it yields an empty value.
    case columnCount_:
        break;
    }
    return {};
}

QVariant SavedVisualizationsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers carry text, and only for display and accessible roles.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    switch (Column(section)) {
    case title:
        return tr("Title");
    case status:
        return tr("Binding");
    case summary:
        return tr("Chart");
    case open:
    case more:
    case columnCount_:
        break;
    }
    // The two action columns have no visible header, but assistive technology hears "Actions".
    return role == Qt::AccessibleTextRole ? tr("Actions") : QVariant(QString());
}

Qt::ItemFlags SavedVisualizationsModel::flags(const QModelIndex& index) const
{
    // Any valid cell is selectable and enabled; none is editable.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace quillbrae
