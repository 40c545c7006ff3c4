/*
 * Maps a dataset's record to its stored table, and builds new datasets or datasets for the store
 * to fill.
 */
#include "ResearchEntities/DatasetEntity.h"

namespace quillbrae {

const EntityType& DatasetEntity::mapping()
{
    // Built once, on the first call, and shared after that. The fields are listed in DatasetRecord
    // order, and deleting the project nullifies the reference rather than deleting the dataset.
    static const EntityType type = describe("DatasetEntity",
                                            {
                                                columnField<&DatasetRecord::id>("id"),
                                                columnField<&DatasetRecord::name>("name"),
                                                columnField<&DatasetRecord::createdAt>("createdAt"),
                                                referenceField<&DatasetRecord::project>("project", DeleteRule::nullify),
                                                columnField<&DatasetRecord::origin>("origin"),
                                            });
    return type;
}

DatasetEntity::DatasetEntity(std::shared_ptr<ResearchProject> project, QString name, std::optional<QString> origin)
{
    // id and createdAt keep their DatasetRecord defaults: a new id and the current UTC time.
    values_.project = std::move(project);
    values_.name = std::move(name);
    values_.origin = std::move(origin);
}

// Leaves every field at its DatasetRecord default.
DatasetEntity::DatasetEntity(StoreConstruction)
{
}

} // namespace quillbrae
