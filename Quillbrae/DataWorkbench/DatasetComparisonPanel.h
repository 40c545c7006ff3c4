#pragma once

#include <QGroupBox>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quillbrae {

class ComparisonHistoryModel;
class DatasetComparisonSession;
class DisclosureGroup;
class WorkbenchListView;

// "Compare accepted versions": whether the chosen versions can be compared, the run button (Ctrl+
// Shift+D) or, while a comparison runs, its cancel button, the comparison's progress, the result
// of the comparison shown (its summary, or one column side by side) and the project's comparison
// history.
class DatasetComparisonPanel final : public QGroupBox {
    Q_OBJECT

public:
    // The session must outlive the panel.
    explicit DatasetComparisonPanel(DatasetComparisonSession& session, QWidget* parent = nullptr);

    QLabel& readiness() const { return *readiness_; }
    QPushButton& runButton() const { return *runButton_; }
    QPushButton& cancelButton() const { return *cancelButton_; }
    QLabel& progressTitle() const { return *progressTitle_; }
    QProgressBar& progressBar() const { return *progressBar_; }
    // What is shown of the shown run: a ComparisonSummaryView, a ComparisonColumnDetailView, the
    // label of a failed or cancelled run, or nothing; null without a shown run.
    QWidget* result() const { return result_; }
    DisclosureGroup& history() const { return *history_; }
    // The history's rows, newest first; activating one opens its comparison.
    WorkbenchListView& historyView() const { return *historyView_; }
    ComparisonHistoryModel& historyModel() const { return *historyModel_; }

private:
    void showReadiness();
    void showComparing();
    void showResult();
    void showHistory();

    DatasetComparisonSession& session_;
    QVBoxLayout* column_;
    QLabel* readiness_;
    QPushButton* runButton_;
    QPushButton* cancelButton_;
    QLabel* progressTitle_;
    QProgressBar* progressBar_;
    QWidget* progressRow_;
    QWidget* result_ = nullptr;
    QString shownKey_; // what result_ shows
    DisclosureGroup* history_;
    ComparisonHistoryModel* historyModel_;
    WorkbenchListView* historyView_;
};

} // namespace quillbrae
