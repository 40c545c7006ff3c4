#pragma once

#include <QGroupBox>

class QLabel;
class QPushButton;

namespace quillbrae {

struct TabularImportPreview;
class TabularPreviewTableView;

// "Review import": the preview under review, which nothing has stored yet. It says what was read,
// shows the bounded table, says when the table was cut, and offers the two choices: accept the
// preview as a dataset version, or close it. Return accepts, unless Cancel has the focus.
class TabularImportReviewGroup final : public QGroupBox {
    Q_OBJECT

public:
    explicit TabularImportReviewGroup(QWidget* parent = nullptr);

    void setPreview(const TabularImportPreview& preview);

    const QLabel& headline() const { return *headline_; }
    const TabularPreviewTableView& table() const { return *table_; }
    // Shown only when the table holds fewer rows or columns than the dataset.
    const QLabel& truncation() const { return *truncation_; }
    QPushButton& acceptButton() const { return *acceptButton_; }
    QPushButton& discardButton() const { return *discardButton_; }

signals:
    void acceptRequested();
    void discardRequested();

private:
    QLabel* headline_;
    TabularPreviewTableView* table_;
    QWidget* truncationRow_;
    QLabel* truncation_;
    QPushButton* acceptButton_;
    QPushButton* discardButton_;
};

} // namespace quillbrae
