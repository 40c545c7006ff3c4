/*
 * Shows the chart's title, subtitle, notes, accessible summary and palette as editable fields, and
 * writes each user edit into the model through editState. Data runs both ways. Each field's signal
 * pushes its value into the state. The model's changed signal calls refresh, which copies the
 * state back into every widget. The showText helpers only write text that differs, and the text
 * handlers compare against the state, so the two directions do not keep echoing each other. The
 * refresh at the end of the constructor fills the widgets before they are first shown.
 */
#include "Studio/VisualizationPresentationSection.h"

#include "Studio/StudioControls.h"
#include "Studio/VisualizationStudioModel.h"
#include "Studio/VisualizationStudioOptions.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbrae {

namespace {

void showText(QLineEdit& field, const std::string& text)
{
    const QString shown = QString::fromStdString(text);
    // Skipping equal text leaves the cursor and selection where the user has them when a refresh
    // follows their own typing.
    if (field.text() != shown)
        field.setText(shown);
}

void showText(GrowingTextEdit& field, const std::string& text)
{
    const QString shown = QString::fromStdString(text);
    // setPlainText clears the undo history and emits textChanged, so equal text is left alone.
    if (field.toPlainText() != shown)
        field.setPlainText(shown);
}

} // namespace

VisualizationPresentationSection::VisualizationPresentationSection(VisualizationStudioModel& model, QWidget* parent)
    : QWidget(parent), model_(model), titleField_(new QLineEdit), subtitleField_(new QLineEdit),
      notesField_(new GrowingTextEdit), summaryField_(new GrowingTextEdit), palettePicker_(new StudioComboBox)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(studioDivider(this));
    layout->addWidget(studioHeading(tr("Presentation"), this));
    layout->addWidget(new StudioFieldRow(tr("Title"), titleField_, this));
    layout->addWidget(new StudioFieldRow(tr("Subtitle"), subtitleField_, this));
    layout->addWidget(new StudioFieldRow(tr("Notes"), notesField_, this));
    layout->addWidget(new StudioFieldRow(tr("Accessible summary"), summaryField_, this));
    layout->addWidget(new StudioFieldRow(tr("Palette"), palettePicker_, this));
    // The items are added before the index signal is connected below, so setting the first item as
    // current here does not write a palette into the model.
    palettePicker_->addItems(labelsOf(paletteOptions()));

    // textEdited fires only for user input, not for the setText calls in refresh, so a refresh
    // never turns into an edit.
    connect(titleField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.editState([&text](VisualizationStudioState& edited) { edited.title = text.toStdString(); });
    });
    connect(subtitleField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.editState([&text](VisualizationStudioState& edited) { edited.subtitle = text.toStdString(); });
    });
    // QPlainTextEdit has no user-only signal, and textChanged also fires when refresh sets the
    // text. The comparison with the stored notes keeps that from becoming a second, identical
    // edit.
    connect(notesField_, &QPlainTextEdit::textChanged, this, [this] {
        const std::string text = notesField_->toPlainText().toStdString();
        if (text != model_.state()->notes)
            model_.editState([&text](VisualizationStudioState& edited) { edited.notes = text; });
    });
    // Same guard as the notes field, against the stored accessible summary.
    connect(summaryField_, &QPlainTextEdit::textChanged, this, [this] {
        const std::string text = summaryField_->toPlainText().toStdString();
        if (text != model_.state()->accessibilitySummary)
            model_.editState([&text](VisualizationStudioState& edited) { edited.accessibilitySummary = text; });
    });
    connect(palettePicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const auto options = paletteOptions();
        // The index is -1 when the picker has no current item, for example after refresh shows a
        // palette with no matching choice. That case, and any index past the list, leaves the
        // state unchanged.
        if (index < 0 || index >= static_cast<int>(options.size()))
            return;
        // The picker's labels were built from this same paletteOptions list in order, so the index
        // picks the matching value.
        const VisualizationPalette palette = options[static_cast<std::size_t>(index)].value;
        model_.editState([&palette](VisualizationStudioState& edited) { edited.palette = palette; });
    });
    connect(&model_, &VisualizationStudioModel::changed, this, &VisualizationPresentationSection::refresh);
    refresh();
}

void VisualizationPresentationSection::refresh()
{
    // Dereferences the state directly, so the model must hold a state whenever changed is emitted
    // and at construction.
    const VisualizationStudioState& state = *model_.state();
    showText(*titleField_, state.title);
    showText(*subtitleField_, state.subtitle);
    showText(*notesField_, state.notes);
    showText(*summaryField_, state.accessibilitySummary);
    // A palette of a saved chart that none of the choices stands for stays until one is picked.
    const auto options = paletteOptions();
    // Searches by each option's value. If the state's palette equals the third option's value, the
    // iterator is begin() + 2 and the picker gets index 2.
    const auto palette = std::ranges::find(options, state.palette, [](const auto& option) { return option.value; });
    showPickerChoices(*palettePicker_, labelsOf(options),
                      palette == options.end() ? -1 : static_cast<int>(palette - options.begin()));
}

} // namespace quillbrae
