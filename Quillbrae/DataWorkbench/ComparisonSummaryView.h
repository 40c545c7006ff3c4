#pragma once

#include "Research/DatasetComparisonResultModel.h"
#include "ResearchEntities/AnalysisRunEntity.h"

#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quillbrae {

// The result of a finished comparison: a caption naming both sides, the run's time and status; a
// table of the compared columns (each column's name chooses it for the side-by-side view), their
// schema compatibility, metric differences and notes; and the comparison's alerts. The table
// scrolls sideways, at a width of at least 720, when the view is narrower than the table.
class ComparisonSummaryView final : public QWidget {
    Q_OBJECT

public:
    ComparisonSummaryView(const AnalysisRunEntity& run, const DatasetComparisonResultModel& result,
                          QWidget* parent = nullptr);

    QLabel& caption() const { return *caption_; }
    // The table's cells, one row per compared column, in the order of the table's header.
    struct Row {
        QPushButton* column;
        QLabel* schema;
        QLabel* metrics;
        QLabel* notes;
    };
    const std::vector<Row>& rows() const { return rows_; }
    // One row per alert, named for assistive technologies "Comparison alert: " and its message.
    const std::vector<QWidget*>& alerts() const { return alerts_; }
    QWidget& table() const { return *table_; }
    QScrollArea& tableArea() const { return *tableArea_; }

signals:
    void columnChosen(const QString& column);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The view's sections from top to bottom.
    QLabel* captionSection(const AnalysisRunEntity& run, const DatasetComparisonResultModel& result);
    // The table of differences in its sideways-scrolling area.
    QScrollArea* tableSection(const DatasetComparisonResultModel& result);
    void addTableHeader(QGridLayout& grid);
    void addDifferenceRow(QGridLayout& grid, int line, const DatasetComparisonResultModel::Difference& difference);
    void addAlertSection(QVBoxLayout& layout, const DatasetComparisonResultModel& result);

    void fitTable();

    QLabel* caption_;
    QWidget* table_;
    QScrollArea* tableArea_;
    std::vector<Row> rows_;
    std::vector<QWidget*> alerts_;
};

// The run's status as a word that starts with a capital: "Completed", "Failed".
QString capitalizedStatus(const AnalysisRunEntity& run);
// A label with the warning symbol before its plain text.
QWidget* warningLabel(const QString& text, QWidget* parent = nullptr);

} // namespace quillbrae
