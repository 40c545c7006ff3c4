#pragma once

#include "ResearchEntities/AnalysisRunEntity.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace quillbrae {

class DatasetComparisonSession;

// The project's comparisons as rows, newest first, whatever their status: when each was made, its
// status and the engine that produced its result ("No result" without one). Activating a row opens
// that comparison.
class ComparisonHistoryModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { created, status, engine, columnCount_ };

    // The session must outlive the model.
    explicit ComparisonHistoryModel(DatasetComparisonSession& session, QObject* parent = nullptr);

    const std::shared_ptr<AnalysisRunEntity>& run(int row) const { return runs_[std::size_t(row)]; }
    // Shows the row's comparison, as its summary.
    void open(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void showHistory();

    DatasetComparisonSession& session_;
    std::vector<std::shared_ptr<AnalysisRunEntity>> runs_;
};

} // namespace quillbrae
