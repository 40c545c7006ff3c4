#pragma once

#include "ResearchEntities/AnalysisRunEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QUuid>

#include <memory>
#include <vector>

namespace quillbrae {

class ResearchDataWorkbenchModel;

// The workbench's accepted dataset versions as rows, newest first: the comparison choice (a check
// box), the dataset's name, its rows and version number, where its latest local profile stands,
// and the actions Analyze and Visualize (drawn as buttons). It follows the workbench model: the
// list, the choice, the profile running and the profile runs stored.
class AcceptedVersionsModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { compare, dataset, rows, profile, analyze, visualize, columnCount_ };
    enum Role {
        // The fraction (0...1) of a profile that runs; no value otherwise.
        profileProgressRole = Qt::UserRole + 1,
    };

    // The workbench model must outlive this one.
    explicit AcceptedVersionsModel(ResearchDataWorkbenchModel& model, QObject* parent = nullptr);

    const std::shared_ptr<DatasetVersionEntity>& version(int row) const { return versions_[std::size_t(row)]; }
    // The row of the version, or -1 when it is not listed.
    int rowOf(const QUuid& versionID) const;

    // What pressing the cell's button does: Analyze profiles the row's version, Visualize opens the
    // studio for it. Other cells do nothing.
    void press(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Choosing a version for comparison (the check box); a third choice is refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void showVersions();
    void showRuns();
    void columnChanged(Column column);
    QVariant profileData(const DatasetVersionEntity& version, int role) const;

    ResearchDataWorkbenchModel& model_;
    std::vector<std::shared_ptr<DatasetVersionEntity>> versions_;
    QHash<QUuid, std::shared_ptr<AnalysisRunEntity>> latestRuns_;
};

} // namespace quillbrae
