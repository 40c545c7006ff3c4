#pragma once

#include "Visualization/VisualizationChannel.h"
#include "Visualization/VisualizationTemplate.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace quillbrae {

class StudioComboBox;
class VisualizationStudioModel;

// The "Mappings" section: one field picker per channel of the chosen template, in the template's
// channel order, each offering every column of the dataset or "Choose field" for none. Absent while
// no template is chosen.
class VisualizationMappingSection final : public QWidget {
    Q_OBJECT

public:
    explicit VisualizationMappingSection(VisualizationStudioModel& model, QWidget* parent = nullptr);

    // The pickers shown, with their channels, top to bottom.
    struct Row {
        VisualizationChannel channel;
        StudioComboBox* picker;
    };
    const std::vector<Row>& rows() const { return rows_; }

private:
    void refresh();
    void rebuildRows(VisualizationTemplate chartTemplate);
    void pickField(VisualizationChannel channel, int index);

    VisualizationStudioModel& model_;
    QVBoxLayout* rowsLayout_;
    std::optional<VisualizationTemplate> shownTemplate_;
    std::vector<Row> rows_;
    std::vector<std::string> fieldNames_; // the names the pickers offer after "Choose field"
};

} // namespace quillbrae
