#include "ResearchEntities/VisualizationSpecEntity.h"

namespace quillbrae {

const EntityType& VisualizationSpecEntity::mapping()
{
    static const EntityType type =
        describe("VisualizationSpecEntity",
                 {
                     columnField<&VisualizationSpecRecord::id>("id"),
                     columnField<&VisualizationSpecRecord::title>("title"),
                     columnField<&VisualizationSpecRecord::createdAt>("createdAt"),
                     columnField<&VisualizationSpecRecord::updatedAt>("updatedAt"),
                     referenceField<&VisualizationSpecRecord::project>("project", DeleteRule::nullify),
                     payloadField<&VisualizationSpecRecord::specificationData>("specificationData"),
                 });
    return type;
}

VisualizationSpecEntity::VisualizationSpecEntity(std::shared_ptr<ResearchProject> project, QString title,
                                                 QByteArray specificationData)
{
    values_.project = std::move(project);
    values_.title = std::move(title);
    values_.specificationData.replace(std::move(specificationData));
}

VisualizationSpecEntity::VisualizationSpecEntity(StoreConstruction)
{
}

} // namespace quillbrae
