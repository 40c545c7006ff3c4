#pragma once

#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/VisualizationSpecEntity.h"

#include "Visualization/VisualizationSpec.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QUuid>

#include <memory>
#include <vector>

namespace quillbrae {

class ResearchDataWorkbenchModel;

// The project's saved visualizations as rows, most recently changed first: the title, whether the
// chart is still bound to its version's content, the summary of its specification, and the actions
// Open and More (drawn as buttons). A chart whose specification cannot be read, or whose version
// is gone, has no row.
class SavedVisualizationsModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { title, status, summary, open, more, columnCount_ };

    // The workbench model must outlive this one.
    explicit SavedVisualizationsModel(ResearchDataWorkbenchModel& model, QObject* parent = nullptr);

    const std::shared_ptr<VisualizationSpecEntity>& visualization(int row) const
    {
        return rows_[std::size_t(row)].chart;
    }
    const std::shared_ptr<DatasetVersionEntity>& version(int row) const { return rows_[std::size_t(row)].version; }
    // Whether the row's chart needs review: its version's content changed since it was saved.
    bool needsReview(int row) const { return rows_[std::size_t(row)].stale; }
    // The charts' stored specifications are being read; until they are, the rows are those shown
    // before.
    bool isLoading() const { return !unread_.empty(); }
    // The most charts whose specifications are read in one turn of the event loop.
    static constexpr std::size_t kChartsPerSlice = 250;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void loadingChanged();

private:
    struct Row {
        std::shared_ptr<VisualizationSpecEntity> chart;
        std::shared_ptr<DatasetVersionEntity> version;
        bool stale = false;
    };

    // A chart's specification as decoded from its stored data; none when the data do not decode.
    struct DecodedChart {
        QByteArray data;
        std::shared_ptr<const VisualizationSpec> specification;
    };

    // Reads the specifications of the charts a stored change may have changed: those it read
    // again, and those not read yet; every chart when the change read every chart. Many are read a
    // slice per turn of the event loop, a few at once; the rows follow once all are read.
    void readCharts();
    void readNextSlice();
    // The rows of the listed charts, from the specifications read.
    void showRows(const std::vector<std::shared_ptr<VisualizationSpecEntity>>& charts);
    // The chart's specification, decoded again only when its stored data changed.
    DecodedChart decoded(const VisualizationSpecEntity& chart) const;

    ResearchDataWorkbenchModel& model_;
    std::vector<Row> rows_;
    // The charts whose specifications are still to be read, and the next one of them.
    std::vector<std::shared_ptr<VisualizationSpecEntity>> unread_;
    std::size_t nextUnread_ = 0;
    // By chart id, each listed chart's decoded specification: the list is shown again after every
    // stored change of a chart or a version, and decoding ten thousand specifications each time
    // would hold the window for a quarter of a second.
    QHash<QUuid, DecodedChart> decoded_;
};

} // namespace quillbrae
