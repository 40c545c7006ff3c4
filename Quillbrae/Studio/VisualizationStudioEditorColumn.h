#pragma once

#include <QWidget>

namespace quillbrae {

class VisualizationDatasetVersionSection;
class VisualizationFilterSection;
class VisualizationMappingSection;
class VisualizationPresentationSection;
class VisualizationRecommendationsSection;
class VisualizationSaveActions;
class VisualizationStudioModel;
class VisualizationTransformSection;

// The studio's editor: one column that takes the user from the dataset version through a preset
// and its mappings to the filters, transform, presentation and the save actions, in that order.
class VisualizationStudioEditorColumn final : public QWidget {
    Q_OBJECT

public:
    explicit VisualizationStudioEditorColumn(VisualizationStudioModel& model, QWidget* parent = nullptr);

    VisualizationDatasetVersionSection* datasetVersionSection() const { return datasetVersion_; }
    VisualizationRecommendationsSection* recommendationsSection() const { return recommendations_; }
    VisualizationMappingSection* mappingSection() const { return mappings_; }
    VisualizationFilterSection* filterSection() const { return filters_; }
    VisualizationTransformSection* transformSection() const { return transform_; }
    VisualizationPresentationSection* presentationSection() const { return presentation_; }
    VisualizationSaveActions* saveActions() const { return saveActions_; }

private:
    void alignFieldLabels();

    VisualizationDatasetVersionSection* datasetVersion_;
    VisualizationRecommendationsSection* recommendations_;
    VisualizationMappingSection* mappings_;
    VisualizationFilterSection* filters_;
    VisualizationTransformSection* transform_;
    VisualizationPresentationSection* presentation_;
    VisualizationSaveActions* saveActions_;
};

} // namespace quillbrae
