#pragma once

#include <QFrame>

namespace quillbrae {

// The studio's right-hand column, read by screen readers as one element, "Visualization preview".
// It holds the area where the chart preview, the export options and the data table take their
// place; until they do, the area says so.
class VisualizationStudioPreviewColumn final : public QFrame {
    Q_OBJECT

public:
    explicit VisualizationStudioPreviewColumn(QWidget* parent = nullptr);
};

} // namespace quillbrae
