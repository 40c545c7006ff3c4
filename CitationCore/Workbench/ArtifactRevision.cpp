/*
 * Implements validation, JSON coding and equality for ArtifactRevision and its parts: identity,
 * provenance and license. validate only looks at the revision's own fields, in the order schema
 * version, source fields, content hash, throwing the first error it meets. Each toJSON writes the
 * keys its fromJSON reads back. Optional members are written with setIfPresent, and enumerations
 * travel as their RawValues texts. Text fields are compared with sameText and all other fields
 * with ==.
 */
#include "Workbench/ArtifactRevision.h"

#include "Workbench/WorkbenchEquality.h"
#include "Workbench/WorkbenchJSON.h"
#include "Workbench/WorkbenchTextRules.h"
#include "Workbench/WorkbenchValidationError.h"

namespace quillbrae {

// Any schema version other than currentSchemaVersion fails before the other fields are looked at.
void ArtifactRevision::validate() const
{
    if (schemaVersion_ != currentSchemaVersion)
        throw WorkbenchValidationError::unsupportedSchemaVersion(schemaVersion_);
    // Whichever of these fails, the error names the stable identifier the revision claims.
    if (filename_.empty() || identity_.byteCount() < 0 || provenance_.provider().empty()
        || provenance_.stableIdentifier().empty())
        throw WorkbenchValidationError::invalidSourceReference(provenance_.stableIdentifier());
    // Checked last, so a revision with both an empty filename and a bad hash reports
    // invalidSourceReference.
    if (!isSHA256Text(identity_.sha256()))
        throw WorkbenchValidationError::invalidSHA256(identity_.sha256());
}

// Every field takes part, including the order of derivedFromRevisionIDs, since vectors compare
// element by element.
bool operator==(const ArtifactRevision& a, const ArtifactRevision& b)
{
    return a.schemaVersion_ == b.schemaVersion_ && a.id_ == b.id_ && a.artifactID_ == b.artifactID_
        && sameText(a.filename_, b.filename_) && sameText(a.mediaType_, b.mediaType_) && a.identity_ == b.identity_
        && a.provenance_ == b.provenance_ && a.license_ == b.license_ && a.semantics_ == b.semantics_
        && a.parentCaptureBatchID_ == b.parentCaptureBatchID_ && a.derivedFromRevisionIDs_ == b.derivedFromRevisionIDs_;
}

// The hash goes through sameText; the byte count must match exactly.
bool operator==(const ArtifactIdentity& a, const ArtifactIdentity& b)
{
    return sameText(a.sha256_, b.sha256_) && a.byteCount_ == b.byteCount_;
}

bool operator==(const ArtifactProvenance& a, const ArtifactProvenance& b)
{
    return sameText(a.provider_, b.provider_) && sameText(a.stableIdentifier_, b.stableIdentifier_)
        && sameText(a.revision_, b.revision_) && a.retrievedAt_ == b.retrievedAt_;
}

// The gate state and the acknowledgement date compare by value; an absent date equals only another
// absent date.
bool operator==(const ArtifactLicense& a, const ArtifactLicense& b)
{
    return sameText(a.identifier_, b.identifier_) && a.gateState_ == b.gateState_
        && a.acknowledgementDate_ == b.acknowledgementDate_;
}

// mediaType and parentCaptureBatchID are left out when absent. derivedFromRevisionIDs is always
// written, even empty, because fromJSON requires it.
nlohmann::ordered_json ArtifactRevision::toJSON() const
{
    nlohmann::ordered_json json;
    json["schemaVersion"] = schemaVersion_;
    json["id"] = id_;
    json["artifactID"] = artifactID_;
    json["filename"] = filename_;
    setIfPresent(json, "mediaType", mediaType_);
    json["identity"] = identity_;
    json["provenance"] = provenance_;
    json["license"] = license_;
    json["semantics"] = std::string(rawValue(semantics_));
    setIfPresent(json, "parentCaptureBatchID", parentCaptureBatchID_);
    json["derivedFromRevisionIDs"] = derivedFromRevisionIDs_;
    return json;
}

// The arguments follow the constructor's parameter order; semantics is decoded from its coded
// text.
ArtifactRevision ArtifactRevision::fromJSON(const JSONReader& reader)
{
    return {reader.required<std::int64_t>("schemaVersion"),
            reader.required<UUID>("id"),
            reader.required<UUID>("artifactID"),
            reader.required<std::string>("filename"),
            reader.optional<std::string>("mediaType"),
            reader.required<ArtifactIdentity>("identity"),
            reader.required<ArtifactProvenance>("provenance"),
            reader.required<ArtifactLicense>("license"),
            requiredRawValue<ArtifactSemantics>(reader, "semantics"),
            reader.optional<UUID>("parentCaptureBatchID"),
            reader.required<std::vector<UUID>>("derivedFromRevisionIDs")};
}

nlohmann::ordered_json ArtifactIdentity::toJSON() const
{
    nlohmann::ordered_json json;
    json["sha256"] = sha256_;
    json["byteCount"] = byteCount_;
    return json;
}

// Both keys are required; a negative byteCount is accepted here and only rejected by
// ArtifactRevision::validate.
ArtifactIdentity ArtifactIdentity::fromJSON(const JSONReader& reader)
{
    return {reader.required<std::string>("sha256"), reader.required<std::int64_t>("byteCount")};
}

// revision and retrievedAt are written only when present.
nlohmann::ordered_json ArtifactProvenance::toJSON() const
{
    nlohmann::ordered_json json;
    json["provider"] = provider_;
    json["stableIdentifier"] = stableIdentifier_;
    setIfPresent(json, "revision", revision_);
    setIfPresent(json, "retrievedAt", retrievedAt_);
    return json;
}

ArtifactProvenance ArtifactProvenance::fromJSON(const JSONReader& reader)
{
    return {reader.required<std::string>("provider"), reader.required<std::string>("stableIdentifier"),
            reader.optional<std::string>("revision"),
            reader.optional<std::chrono::system_clock::time_point>("retrievedAt")};
}

// Only gateState is always written, so a license with neither optional member codes as a single
// key.
nlohmann::ordered_json ArtifactLicense::toJSON() const
{
    nlohmann::ordered_json json;
    setIfPresent(json, "identifier", identifier_);
    json["gateState"] = std::string(rawValue(gateState_));
    setIfPresent(json, "acknowledgementDate", acknowledgementDate_);
    return json;
}

// A gateState text outside the four coded names is rejected by requiredRawValue.
ArtifactLicense ArtifactLicense::fromJSON(const JSONReader& reader)
{
    return {reader.optional<std::string>("identifier"), requiredRawValue<GateState>(reader, "gateState"),
            reader.optional<std::chrono::system_clock::time_point>("acknowledgementDate")};
}

} // namespace quillbrae
