#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillbrae {

class DocumentEntity;
class ResearchDataWorkbenchModel;

// One document of the project in the workbench's study section: its title, whether its study text
// (page by page) has been extracted, in which version and how, the last extraction failure in red,
// the table captions the last discovery saw in it and could not read, and the button that extracts
// or re-extracts it. While the extraction runs the row shows a spinner and the button is disabled.
class StudyTextRow final : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the row.
    StudyTextRow(std::shared_ptr<DocumentEntity> document, ResearchDataWorkbenchModel& model,
                 QWidget* parent = nullptr);

    const std::shared_ptr<DocumentEntity>& document() const { return document_; }

    // Shows the document's study text and the workflow's state of it again.
    void refresh();

    QLabel& titleLabel() const { return *title_; }
    QLabel& statusLabel() const { return *status_; }
    // Shown while the document's last extraction failed.
    QLabel& errorLabel() const { return *error_; }
    // Shown while the last discovery passed over table captions of the document.
    QLabel& unreadTablesLabel() const { return *unreadTables_; }
    // Shown while the extraction runs.
    QProgressBar& spinner() const { return *spinner_; }
    QPushButton& extractButton() const { return *extract_; }

private:
    std::shared_ptr<DocumentEntity> document_;
    ResearchDataWorkbenchModel& model_;
    QLabel* title_;
    QLabel* status_;
    QLabel* error_;
    QLabel* unreadTables_;
    QProgressBar* spinner_;
    QPushButton* extract_;
};

} // namespace quillbrae
