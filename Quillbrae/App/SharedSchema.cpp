/*
 * Builds the app's store schema once and hands out a reference to that one object. The eleven
 * entity mappings are listed in a fixed order, and SharedSchemaTests compares them position by
 * position, so reordering them breaks those tests.
 */
#include "App/SharedSchema.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "ResearchEntities/AnalysisRunEntity.h"
#include "ResearchEntities/DatasetEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/DocumentTextArtifactEntity.h"
#include "ResearchEntities/ProjectDocumentMembership.h"
#include "ResearchEntities/ResearchProject.h"
#include "ResearchEntities/StudyArtifactCandidateEntity.h"
#include "ResearchEntities/SynthesisRunEntity.h"
#include "ResearchEntities/VisualizationSpecEntity.h"

namespace quillbrae {

const StoreSchema& sharedSchema()
{
    // A function-local static is initialized on the first call only, and C++ makes that first
    // initialization thread-safe. Every later call returns the same object, which the tests check
    // by comparing addresses.
    static const StoreSchema schema{
        QStringLiteral("1.0.0"),
        {
            &BatchEntity::mapping(),
            &DocumentEntity::mapping(),
            &ResearchProject::mapping(),
            &ProjectDocumentMembership::mapping(),
            &DatasetEntity::mapping(),
            &DatasetVersionEntity::mapping(),
            &AnalysisRunEntity::mapping(),
            &VisualizationSpecEntity::mapping(),
            &DocumentTextArtifactEntity::mapping(),
            &StudyArtifactCandidateEntity::mapping(),
            &SynthesisRunEntity::mapping(),
        },
    };
    return schema;
}

} // namespace quillbrae
