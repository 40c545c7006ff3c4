#pragma once

#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/VisualizationSpecEntity.h"

#include <QUuid>

#include <memory>

namespace quillbrae {

// What the visualization studio sheet opens: a version to chart and, to edit one, a saved
// visualization. Each selection has a new id, so that every opening is a sheet of its own.
struct StudioSelection {
    QUuid id = QUuid::createUuid();
    std::shared_ptr<DatasetVersionEntity> version;
    std::shared_ptr<VisualizationSpecEntity> specification; // none for a new chart
};

} // namespace quillbrae
