/*
 * Shows the editor's save and cancel buttons. The save button's title, tooltip and enabled state
 * follow the model through refresh on each change. A save click calls the model's
 * saveVisualization. A cancel click only re-emits as the cancelled signal for the owner to handle.
 */
#include "Studio/VisualizationSaveActions.h"

#include "Studio/VisualizationStudioModel.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

namespace quillbrae {

VisualizationSaveActions::VisualizationSaveActions(VisualizationStudioModel& model, QWidget* parent)
    : QWidget(parent), model_(model), saveButton_(new QPushButton(this)),
      cancelButton_(new QPushButton(tr("Cancel"), this))
{
    // Return in a text field must not save: only the button or its shortcut does.
    saveButton_->setAutoDefault(false);
    // Cancel is also kept from acting on Return.
    cancelButton_->setAutoDefault(false);
    // A button's own shortcut would be replaced each time its title changes.
    auto* shortcut = new QShortcut(QKeySequence::Save, saveButton_);
    // The enabled check makes the shortcut follow the button: while canSave() is false, the key
    // does nothing.
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (saveButton_->isEnabled())
            saveButton_->click();
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(saveButton_);
    layout->addWidget(cancelButton_);
    layout->addStretch(1);

    connect(saveButton_, &QPushButton::clicked, &model_, &VisualizationStudioModel::saveVisualization);
    connect(cancelButton_, &QPushButton::clicked, this, &VisualizationSaveActions::cancelled);
    connect(&model_, &VisualizationStudioModel::changed, this, &VisualizationSaveActions::refresh);
    refresh();
}

void VisualizationSaveActions::refresh()
{
    saveButton_->setText(model_.saveButtonTitle());
    // Shows the save key sequence as the platform writes it, for example Ctrl+S or ⌘S.
    saveButton_->setToolTip(QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText));
    saveButton_->setEnabled(model_.canSave());
}

} // namespace quillbrae
