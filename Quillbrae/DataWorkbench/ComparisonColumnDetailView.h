#pragma once

#include "DataWorkbench/DatasetComparisonSession.h"

#include <QWidget>

class QBoxLayout;
class QGroupBox;
class QListView;
class QPushButton;

namespace quillbrae {

// The values of one compared column in both datasets, side by side when the width allows, else
// one above the other: a group per side, titled with the side's label, listing every row's value
// with its 1-based row number. Above them, "Comparison Summary" leads back to the table.
class ComparisonColumnDetailView final : public QWidget {
    Q_OBJECT

public:
    ComparisonColumnDetailView(const QString& column, const QString& leftLabel, const QString& rightLabel,
                               const DatasetComparisonSession::ColumnValues& values, QWidget* parent = nullptr);

    QPushButton& summaryButton() const { return *summaryButton_; }
    // Present when the values could be read.
    QGroupBox* leftGroup() const { return leftGroup_; }
    QGroupBox* rightGroup() const { return rightGroup_; }
    QListView* leftList() const { return leftList_; }
    QListView* rightList() const { return rightList_; }

signals:
    void summaryRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QGroupBox* valueGroup(const QString& label, const QStringList& values, QListView*& list);

    QPushButton* summaryButton_;
    QBoxLayout* groups_ = nullptr;
    QGroupBox* leftGroup_ = nullptr;
    QGroupBox* rightGroup_ = nullptr;
    QListView* leftList_ = nullptr;
    QListView* rightList_ = nullptr;
};

} // namespace quillbrae
