/*
 * Stacks the studio's editor sections in a fixed order, each built on the same model. After each
 * model change it widens all field labels to the widest one, so every field row's inputs start at
 * one column. The model's changed signal may add or remove rows inside a section, so alignment is
 * recomputed on every change.
 */
#include "Studio/VisualizationStudioEditorColumn.h"

#include "Studio/StudioControls.h"
#include "Studio/VisualizationDatasetVersionSection.h"
#include "Studio/VisualizationFilterSection.h"
#include "Studio/VisualizationMappingSection.h"
#include "Studio/VisualizationPresentationSection.h"
#include "Studio/VisualizationRecommendationsSection.h"
#include "Studio/VisualizationSaveActions.h"
#include "Studio/VisualizationStudioModel.h"
#include "Studio/VisualizationTransformSection.h"

#include <QVBoxLayout>

#include <algorithm>

namespace quillbrae {

VisualizationStudioEditorColumn::VisualizationStudioEditorColumn(VisualizationStudioModel& model, QWidget* parent)
    : QWidget(parent), datasetVersion_(new VisualizationDatasetVersionSection(model, this)),
      recommendations_(new VisualizationRecommendationsSection(model, this)),
      mappings_(new VisualizationMappingSection(model, this)), filters_(new VisualizationFilterSection(model, this)),
      transform_(new VisualizationTransformSection(model, this)),
      presentation_(new VisualizationPresentationSection(model, this)),
      saveActions_(new VisualizationSaveActions(model, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    // The list order is the on-screen order, top to bottom.
    for (QWidget* section : std::initializer_list<QWidget*>{datasetVersion_, recommendations_, mappings_, filters_,
                                                            transform_, presentation_, saveActions_})
        layout->addWidget(section);
    // The trailing stretch takes spare height so the sections stay packed at the top.
    layout->addStretch(1);
    // After the sections, which may have added rows.
    connect(&model, &VisualizationStudioModel::changed, this, &VisualizationStudioEditorColumn::alignFieldLabels);
    alignFieldLabels();
}

void VisualizationStudioEditorColumn::alignFieldLabels()
{
    // findChildren searches recursively, so rows nested inside every section are included.
    const auto rows = findChildren<StudioFieldRow*>();
    int width = 0;
    for (const StudioFieldRow* row : rows)
        width = std::max(width, row->label()->sizeHint().width());
    for (StudioFieldRow* row : rows)
        row->label()->setMinimumWidth(width);
}

} // namespace quillbrae
