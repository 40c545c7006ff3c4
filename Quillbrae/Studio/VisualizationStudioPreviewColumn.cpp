#include "Studio/VisualizationStudioPreviewColumn.h"

#include "Studio/VisualizationStudioModel.h"
#include "Studio/VisualizationStudioPreviewPane.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace quillbrae {

VisualizationStudioPreviewColumn::VisualizationStudioPreviewColumn(VisualizationStudioModel& model,
                                                                   std::shared_ptr<FileSaveChoosing> exportChooser,
                                                                   QWidget* parent)
    : QFrame(parent), model_(model), pane_(new VisualizationStudioPreviewPane(model, std::move(exportChooser)))
{
    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    scroller_ = new QScrollArea(this);
    auto* scroller = scroller_;
    scroller->setWidget(pane_);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller);

    connect(&model_, &VisualizationStudioModel::changed, this, &VisualizationStudioPreviewColumn::showAppearance);
    showAppearance();
}

void VisualizationStudioPreviewColumn::showAppearance()
{
    const QString name = model_.appearance().differentiateWithoutColor
        ? tr("Visualization preview with labels and non-color cues")
        : tr("Visualization preview");
    setAccessibleName(name);
    scroller_->setAccessibleName(name);
}

} // namespace quillbrae
