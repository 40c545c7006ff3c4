#include "Workbench/ArtifactRevision.h"

#include "Workbench/WorkbenchEquality.h"
#include "Workbench/WorkbenchTextRules.h"
#include "Workbench/WorkbenchValidationError.h"

namespace quillbrae {

void ArtifactRevision::validate() const
{
    if (schemaVersion_ != currentSchemaVersion) throw WorkbenchValidationError::unsupportedSchemaVersion(schemaVersion_);
    // Whichever of these fails, the error names the stable identifier the revision claims.
    if (filename_.empty() || identity_.byteCount() < 0 || provenance_.provider().empty() ||
        provenance_.stableIdentifier().empty())
        throw WorkbenchValidationError::invalidSourceReference(provenance_.stableIdentifier());
    if (!isSHA256Text(identity_.sha256())) throw WorkbenchValidationError::invalidSHA256(identity_.sha256());
}

bool operator==(const ArtifactRevision& a, const ArtifactRevision& b)
{
    return a.schemaVersion_ == b.schemaVersion_ && a.id_ == b.id_ && a.artifactID_ == b.artifactID_ &&
           sameText(a.filename_, b.filename_) && sameText(a.mediaType_, b.mediaType_) && a.identity_ == b.identity_ &&
           a.provenance_ == b.provenance_ && a.license_ == b.license_ && a.semantics_ == b.semantics_ &&
           a.parentCaptureBatchID_ == b.parentCaptureBatchID_ && a.derivedFromRevisionIDs_ == b.derivedFromRevisionIDs_;
}

bool operator==(const ArtifactIdentity& a, const ArtifactIdentity& b)
{
    return sameText(a.sha256_, b.sha256_) && a.byteCount_ == b.byteCount_;
}

bool operator==(const ArtifactProvenance& a, const ArtifactProvenance& b)
{
    return sameText(a.provider_, b.provider_) && sameText(a.stableIdentifier_, b.stableIdentifier_) &&
           sameText(a.revision_, b.revision_) && a.retrievedAt_ == b.retrievedAt_;
}

bool operator==(const ArtifactLicense& a, const ArtifactLicense& b)
{
    return sameText(a.identifier_, b.identifier_) && a.gateState_ == b.gateState_ &&
           a.acknowledgementDate_ == b.acknowledgementDate_;
}

} // namespace quillbrae
