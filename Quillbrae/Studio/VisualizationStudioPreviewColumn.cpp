/*
 * Builds the studio's right-hand column as a styled panel on the base background. A heading sits
 * at the top, and a secondary-coloured note is centred below it, saying that the chart preview,
 * the export options and the data table are not available.
 */
#include "Studio/VisualizationStudioPreviewColumn.h"

#include "Studio/StudioControls.h"

#include <QVBoxLayout>

namespace quillbrae {

VisualizationStudioPreviewColumn::VisualizationStudioPreviewColumn(QWidget* parent) : QFrame(parent)
{
    setAccessibleName(tr("Visualization preview"));
    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    QLabel* heading = studioHeading(tr("Preview"), this);
    QLabel* note = studioLabel(tr("The chart preview, its export options and the data table are not available in "
                                  "this version of the studio."),
                               StudioTextStyle::body, this);
    note->setAlignment(Qt::AlignCenter);
    useSecondaryColour(*note);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(heading);
    // Equal stretches above and below keep the note in the middle of the height left under the
    // heading.
    layout->addStretch(1);
    layout->addWidget(note);
    layout->addStretch(1);
}

} // namespace quillbrae
