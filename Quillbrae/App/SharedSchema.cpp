#include "App/SharedSchema.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Research/AnalysisRunEntity.h"
#include "Research/DatasetEntity.h"
#include "Research/DatasetVersionEntity.h"
#include "Research/DocumentTextArtifactEntity.h"
#include "Research/ProjectDocumentMembership.h"
#include "Research/ResearchProject.h"
#include "Research/StudyArtifactCandidateEntity.h"
#include "Research/SynthesisRunEntity.h"
#include "Research/VisualizationSpecEntity.h"

namespace quillbrae {

const StoreSchema& sharedSchema()
{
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
