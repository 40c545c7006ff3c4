#pragma once

#include "Analysis/TalvikRecords.h"

#include <QAbstractTableModel>
#include <QLocale>

#include <vector>

namespace quillbrae {

// A dataset version's profile as a table, one row per profiled column in the profile's order: its
// kind, how many rows hold a value and how many are empty, its distinct values, the statistics of
// a numeric column, the average length and the most frequent values of a text column.
class DatasetProfileTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        name,
        kind,
        present,
        nulls,
        unique,
        mean,
        minimum,
        maximum,
        median,
        deviation,
        averageLength,
        topValues,
        columnCount_
    };

    // Numbers are written in `locale`.
    explicit DatasetProfileTableModel(std::vector<TalvikColumnProfile> profiles, QLocale locale = {},
                                      QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The cell as text, as the table shows it.
    QString text(int row, Column column) const;

private:
    QString statistic(const TalvikColumnProfile& profile, const char* key) const;

    std::vector<TalvikColumnProfile> profiles_;
    QLocale locale_;
};

} // namespace quillbrae
