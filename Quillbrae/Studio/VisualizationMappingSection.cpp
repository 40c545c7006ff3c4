/*
 * Builds the Mappings section: one labelled field picker for each channel of the selected
 * template, refreshed on every model change. The rows are rebuilt only when the selected template
 * differs from the one they were built for. Each refresh recomputes the field options from the
 * model's columns and keeps their names in fieldNames_, parallel to every picker's items. It then
 * selects the field each channel maps to. A pick goes through pickField, which maps the index back
 * to a name and sets the mapping through editState.
 */
#include "Studio/VisualizationMappingSection.h"

#include "Studio/StudioControls.h"
#include "Studio/VisualizationStudioModel.h"
#include "Studio/VisualizationStudioOptions.h"

#include <QVBoxLayout>

#include <algorithm>

namespace quillbrae {

// rowsLayout_ has no parent until the addLayout below adopts it.
VisualizationMappingSection::VisualizationMappingSection(VisualizationStudioModel& model, QWidget* parent)
    : QWidget(parent), model_(model), rowsLayout_(new QVBoxLayout)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(studioDivider(this));
    layout->addWidget(studioHeading(tr("Mappings"), this));
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(16);
    layout->addLayout(rowsLayout_);
    connect(&model_, &VisualizationStudioModel::changed, this, &VisualizationMappingSection::refresh);
    refresh();
}

void VisualizationMappingSection::refresh()
{
    const VisualizationStudioState& state = *model_.state();
    // With no template selected, the section is hidden and its rows are left as they are.
    setVisible(state.selectedTemplate.has_value());
    if (!state.selectedTemplate)
        return;
    // shownTemplate_ starts empty, so the first selected template always builds the rows.
    if (state.selectedTemplate != shownTemplate_)
        rebuildRows(*state.selectedTemplate);

    const auto options = fieldOptions(model_.columns(), tr("Choose field"));
    const QStringList labels = labelsOf(options);
    fieldNames_.clear();
    for (const auto& option : options)
        fieldNames_.push_back(option.value);
    // All pickers share one list of labels. Only the selected index differs, taken from each
    // channel's mapping.
    for (const Row& row : rows_) {
        const auto mapped = state.mappings.find(row.channel);
        const std::string field = mapped == state.mappings.end() ? std::string() : mapped->second;
        // A field the columns lack (after rebinding) selects nothing.
        const auto match = std::ranges::find(fieldNames_, field);
        showPickerChoices(*row.picker, labels,
                          match == fieldNames_.end() ? -1 : static_cast<int>(match - fieldNames_.begin()));
    }
}

void VisualizationMappingSection::rebuildRows(VisualizationTemplate chartTemplate)
{
    // Each row's layout item is the picker's parent field row, so that widget is removed and
    // deleted.
    for (const Row& row : rows_) {
        QWidget* fieldRow = row.picker->parentWidget();
        rowsLayout_->removeWidget(fieldRow);
        fieldRow->hide();
        fieldRow->deleteLater(); // its picker may be the sender of the change that led here
    }
    rows_.clear();
    shownTemplate_ = chartTemplate;
    // Rows are added in the order mappingChannels gives for the template.
    for (const VisualizationChannel channel : mappingChannels(chartTemplate)) {
        auto* picker = new StudioComboBox;
        auto* fieldRow = new StudioFieldRow(channelTitle(channel), picker, this);
        picker->setAccessibleName(tr("%1 field mapping").arg(QString::fromLatin1(rawValue(channel))));
        // The channel is captured by value, so each picker edits only its own channel.
        connect(picker, &QComboBox::currentIndexChanged, this,
                [this, channel](int index) { pickField(channel, index); });
        rowsLayout_->addWidget(fieldRow);
        rows_.push_back({channel, picker});
    }
}

void VisualizationMappingSection::pickField(VisualizationChannel channel, int index)
{
    // Ignores -1 and any index past fieldNames_.
    if (index < 0 || index >= static_cast<int>(fieldNames_.size()))
        return;
    const std::string field = fieldNames_[static_cast<std::size_t>(index)];
    // The mapping is written through editState, and the resulting change refreshes this section.
    model_.editState([channel, &field](VisualizationStudioState& edited) { edited.setMapping(channel, field); });
}

} // namespace quillbrae
