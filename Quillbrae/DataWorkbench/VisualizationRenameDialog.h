#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quillbrae {

class ResearchDataWorkbenchModel;

// The alert that renames the saved visualization the model is renaming: a field holding the
// model's name for it, Rename (also the Return key) and Cancel. However it closes, the model's
// rename ends; Rename first renames.
class VisualizationRenameDialog final : public QDialog {
    Q_OBJECT

public:
    // The model must outlive the dialog.
    VisualizationRenameDialog(ResearchDataWorkbenchModel& model, QWidget* parent = nullptr);

    QLineEdit& nameField() const { return *nameField_; }
    QPushButton& renameButton() const { return *renameButton_; }
    QPushButton& cancelButton() const { return *cancelButton_; }

private:
    QLineEdit* nameField_;
    QPushButton* renameButton_;
    QPushButton* cancelButton_;
};

} // namespace quillbrae
