#pragma once

#include <QGroupBox>
#include <QString>

#include <memory>

class QLabel;
class QProgressBar;
class QTableView;

namespace quillbrae {

class DatasetProfileTableModel;
class ResearchDataWorkbenchModel;

// The local profile of the accepted version the workbench shows, under the list of versions:
// while the profile runs, how far it has come; once it has completed, the number of rows and
// columns and a table of the columns (type, values and nulls, distinct values, statistics, most
// frequent values); when it failed or was cancelled, the sentence that says why. Hidden while no
// version is shown.
class DatasetProfilePanel final : public QGroupBox {
    Q_OBJECT

public:
    // The model must outlive the panel.
    explicit DatasetProfilePanel(ResearchDataWorkbenchModel& model, QWidget* parent = nullptr);

    QLabel& status() const { return *status_; }
    QProgressBar& progress() const { return *progress_; }
    // The table of the completed profile; its model is null before one is shown.
    QTableView& table() const { return *table_; }
    DatasetProfileTableModel* tableModel() const { return tableModel_; }

private:
    void showProfile();

    ResearchDataWorkbenchModel& model_;
    QLabel* status_;
    QProgressBar* progress_;
    QTableView* table_;
    DatasetProfileTableModel* tableModel_ = nullptr;
    // The run and state whose result the table shows, so that progress saves do not rebuild it.
    QString shownKey_;
};

} // namespace quillbrae
