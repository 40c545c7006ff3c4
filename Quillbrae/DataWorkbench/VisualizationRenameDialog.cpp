/*
 * Builds a dialog wired directly to the workbench model. Each edit of the name field goes to the
 * model at once. Rename commits and accepts, Cancel rejects, and the dialog's finished signal ends
 * the rename whichever way it closed. Every lambda captures the model by reference.
 */
#include "DataWorkbench/VisualizationRenameDialog.h"

#include "DataWorkbench/ResearchDataWorkbenchModel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillbrae {

VisualizationRenameDialog::VisualizationRenameDialog(ResearchDataWorkbenchModel& model, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Rename visualization"));
    // A bold heading inside the dialog repeats the window title.
    auto* title = new QLabel(windowTitle(), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* message =
        new QLabel(tr("The visualization remains bound to its exact accepted dataset version and content hash."), this);
    message->setWordWrap(true);

    nameField_ = new QLineEdit(model.visualizationName(), this);
    nameField_->setPlaceholderText(tr("Visualization name"));
    // The field has no label, so its placeholder text doubles as its accessible name.
    nameField_->setAccessibleName(nameField_->placeholderText());
    // The dialog keeps no name of its own: the model sees every edit, including pasted text with
    // line breaks.
    connect(nameField_, &QLineEdit::textChanged, this,
            [&model](const QString& text) { model.setVisualizationName(text); });

    auto* buttons = new QDialogButtonBox(this);
    renameButton_ = buttons->addButton(tr("Rename"), QDialogButtonBox::AcceptRole);
    cancelButton_ = buttons->addButton(QDialogButtonBox::Cancel);
    // As the default button, Rename is pressed by Return in the field.
    renameButton_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this, &model] {
        // Committed before accept(), so the finished handler's endRename runs after the commit.
        model.commitRename();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Closed in any way, the rename is over; after Rename, commitRename() has run already.
    connect(this, &QDialog::finished, this, [&model] { model.endRename(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addWidget(nameField_);
    layout->addWidget(buttons);
}

} // namespace quillbrae
