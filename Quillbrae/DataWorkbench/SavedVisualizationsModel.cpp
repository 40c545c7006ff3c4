#include "DataWorkbench/SavedVisualizationsModel.h"

#include "DataWorkbench/ResearchDataWorkbenchModel.h"
#include "Studio/VisualizationPersistence.h"

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace quillbrae {
namespace {

// The colour of a binding that needs the user's review.
const QColor kReviewColour(0xC8, 0x5A, 0x00);

} // namespace

SavedVisualizationsModel::SavedVisualizationsModel(ResearchDataWorkbenchModel& model, QObject* parent)
    : QAbstractTableModel(parent), model_(model)
{
    connect(&model_, &ResearchDataWorkbenchModel::savedVisualizationsChanged, this,
            &SavedVisualizationsModel::showVisualizations);
    // A chart's binding is looked up among the versions.
    connect(&model_, &ResearchDataWorkbenchModel::acceptedVersionsChanged, this,
            &SavedVisualizationsModel::showVisualizations);
    showVisualizations();
}

void SavedVisualizationsModel::showVisualizations()
{
    QHash<QUuid, DecodedChart> decodedCharts;
    decodedCharts.reserve(decoded_.size());
    beginResetModel();
    rows_.clear();
    for (const auto& chart : model_.savedVisualizations()) {
        DecodedChart chartDecoded = decoded(*chart);
        if (chartDecoded.specification) {
            if (auto version = model_.boundVersion(*chartDecoded.specification)) {
                const bool stale = VisualizationPersistence::isStale(*chartDecoded.specification, *version);
                rows_.push_back({chart, std::move(version), stale});
            }
        }
        decodedCharts.insert(chart->id(), std::move(chartDecoded));
    }
    // Charts no longer listed are let go.
    decoded_ = std::move(decodedCharts);
    endResetModel();
}

SavedVisualizationsModel::DecodedChart SavedVisualizationsModel::decoded(const VisualizationSpecEntity& chart) const
{
    QByteArray data = chart.specificationData();
    if (const auto known = decoded_.constFind(chart.id()); known != decoded_.cend() && known->data == data)
        return *known;
    DecodedChart chartDecoded{std::move(data), nullptr};
    try {
        chartDecoded.specification = std::make_shared<const VisualizationSpec>(decodedSpecification(chart));
    } catch (const std::exception&) {
        // A specification that cannot be read binds to nothing, and such a chart is not listed.
    }
    return chartDecoded;
}

int SavedVisualizationsModel::rowCount(const QModelIndex& parent) const
{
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
    const Row& row = rows_[std::size_t(index.row())];
    const bool text = role == Qt::DisplayRole || role == Qt::AccessibleTextRole;
    switch (Column(index.column())) {
    case title:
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
        if (role == Qt::DisplayRole)
            return tr("More");
        if (role == Qt::AccessibleTextRole)
            return tr("More actions for %1").arg(row.chart->title());
        return {};
    case columnCount_:
        break;
    }
    return {};
}

QVariant SavedVisualizationsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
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
    return role == Qt::AccessibleTextRole ? tr("Actions") : QVariant(QString());
}

Qt::ItemFlags SavedVisualizationsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace quillbrae
