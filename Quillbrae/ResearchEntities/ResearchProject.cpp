/*
 * Maps projects to their stored table and builds new projects from a name.
 */
#include "ResearchEntities/ResearchProject.h"

namespace quillbrae {

const EntityType& ResearchProject::mapping()
{
    // Built once on first call; the column names must match the stored table.
    static const EntityType type = describe("ResearchProject",
                                            {
                                                columnField<&ResearchProjectRecord::id>("id"),
                                                columnField<&ResearchProjectRecord::name>("name"),
                                                columnField<&ResearchProjectRecord::createdAt>("createdAt"),
                                                columnField<&ResearchProjectRecord::updatedAt>("updatedAt"),
                                                columnField<&ResearchProjectRecord::archivedAt>("archivedAt"),
                                            });
    return type;
}

ResearchProject::ResearchProject(QString name)
{
    // Only the name is set; the id and both dates come from the record's defaults, and updatedAt
    // starts equal to createdAt.
    values_.name = std::move(name);
}

// Sets nothing, so every field keeps its record default.
ResearchProject::ResearchProject(StoreConstruction)
{
}

} // namespace quillbrae
