/*
 * Implements validation, JSON coding and equality for ActionPlan and the operation types it holds.
 * ActionPlan::validate checks the schema version, then the operation identifiers as a group, then
 * hands each operation in turn to validateOperation. Every check throws at once, so the order of
 * the checks decides which WorkbenchValidationError a plan that breaks several rules reports.
 * toJSON and fromJSON mirror each other key for key: optional members are written with
 * setIfPresent, and enumerations travel as their RawValues texts. Equality compares every field,
 * with text fields going through sameText.
 */
#include "Workbench/ActionPlan.h"

#include "Workbench/WorkbenchEquality.h"
#include "Workbench/WorkbenchJSON.h"
#include "Workbench/WorkbenchTextRules.h"
#include "Workbench/WorkbenchValidationError.h"

#include <algorithm>

namespace quillbrae {
namespace {

// True when the consent appears anywhere in the operation's list; a consent listed twice counts
// the same as once.
bool lists(const ActionOperation& operation, ConsentRequirement consent)
{
    const auto& consents = operation.consentRequirements();
    return std::find(consents.begin(), consents.end(), consent) != consents.end();
}

// Checks run in a fixed order and the first failure throws: source revision, precondition,
// reviewedPlan consent, destination, destructive consent, expected output hash. For example, an
// unknown source with no precondition reports danglingReference, not missingPrecondition.
void validateOperation(const ActionOperation& operation, const std::unordered_set<UUID>& knownRevisionIDs)
{
    if (!knownRevisionIDs.contains(operation.sourceRevisionID()))
        throw WorkbenchValidationError::danglingReference(operation.sourceRevisionID());

    // The record allows a missing precondition, but validation does not; this test must come
    // before the dereference on the next line.
    if (!operation.precondition())
        throw WorkbenchValidationError::missingPrecondition(operation.id());
    const auto& expectedSource = operation.precondition()->expectedSourceSHA256();
    if (!isSHA256Text(expectedSource))
        throw WorkbenchValidationError::invalidSHA256(expectedSource);

    // Required of every operation, whatever its kind.
    if (!lists(operation, ConsentRequirement::reviewedPlan))
        throw WorkbenchValidationError::missingConsentRequirement(operation.id(), ConsentRequirement::reviewedPlan);

    // Destination rules apply only when there is a destination. An empty root reports the relative
    // path, not the root. The path is checked before the disposition, so a path of ".." with no
    // disposition reports invalidRelativePath.
    if (const auto& destination = operation.destination()) {
        if (destination->rootReferenceID().empty() || !isRelativePath(destination->relativePath()))
            throw WorkbenchValidationError::invalidRelativePath(destination->relativePath());
        if (!operation.collisionDisposition())
            throw WorkbenchValidationError::missingCollisionDisposition(operation.id());
    }

    // An absent disposition compares unequal to replaceAfterConsent, so it is not destructive. A
    // replaceAfterConsent disposition counts even when the operation has no destination.
    bool isDestructive = operation.kind() == ActionOperation::Kind::deleteArtifact
        || operation.collisionDisposition() == CollisionDisposition::replaceAfterConsent;
    if (isDestructive && !lists(operation, ConsentRequirement::destructiveChange))
        throw WorkbenchValidationError::missingConsentRequirement(operation.id(),
                                                                  ConsentRequirement::destructiveChange);

    // Both the output and its hash are optional; only a hash that is present is checked, and the
    // media type is never checked.
    if (const auto& output = operation.expectedOutput();
        output && output->expectedSHA256() && !isSHA256Text(*output->expectedSHA256()))
        throw WorkbenchValidationError::invalidSHA256(*output->expectedSHA256());
}

} // namespace

// The schema version is checked before anything else, so a plan with version 0 reports
// unsupportedSchemaVersion even if its operations are broken.
void ActionPlan::validate(const std::unordered_set<UUID>& knownRevisionIDs) const
{
    if (schemaVersion_ != currentSchemaVersion)
        throw WorkbenchValidationError::unsupportedSchemaVersion(schemaVersion_);

    // Duplicates show up as a smaller set. Two operations sharing one id give a set of 1 against 2
    // operations. This runs over all operations before any is validated, so a duplicate wins over
    // a broken operation. An empty list passes.
    std::unordered_set<UUID> identifiers;
    for (const auto& operation : operations_)
        identifiers.insert(operation.id());
    if (identifiers.size() != operations_.size())
        throw WorkbenchValidationError::duplicateIdentifier();

    for (const auto& operation : operations_)
        validateOperation(operation, knownRevisionIDs);
}

bool operator==(const ActionPlan& a, const ActionPlan& b)
{
    return a.schemaVersion_ == b.schemaVersion_ && a.id_ == b.id_ && a.captureBatchID_ == b.captureBatchID_
        && a.createdAt_ == b.createdAt_ && a.operations_ == b.operations_;
}

bool operator==(const ActionOperation& a, const ActionOperation& b)
{
    return a.id_ == b.id_ && a.kind_ == b.kind_ && a.sourceRevisionID_ == b.sourceRevisionID_
        && a.destination_ == b.destination_ && a.precondition_ == b.precondition_
        && a.collisionDisposition_ == b.collisionDisposition_ && a.consentRequirements_ == b.consentRequirements_
        && a.expectedOutput_ == b.expectedOutput_;
}

// All text comparisons in this file go through sameText rather than plain ==.
bool operator==(const ArtifactPrecondition& a, const ArtifactPrecondition& b)
{
    return sameText(a.expectedSourceSHA256_, b.expectedSourceSHA256_);
}

bool operator==(const ActionDestination& a, const ActionDestination& b)
{
    return sameText(a.rootReferenceID_, b.rootReferenceID_) && sameText(a.relativePath_, b.relativePath_);
}

bool operator==(const ExpectedOutput& a, const ExpectedOutput& b)
{
    return sameText(a.mediaType_, b.mediaType_) && sameText(a.expectedSHA256_, b.expectedSHA256_);
}

// captureBatchID is left out when absent; the operations list is always written, even when empty.
nlohmann::ordered_json ActionPlan::toJSON() const
{
    nlohmann::ordered_json json;
    json["schemaVersion"] = schemaVersion_;
    json["id"] = id_;
    setIfPresent(json, "captureBatchID", captureBatchID_);
    json["createdAt"] = createdAt_;
    json["operations"] = operations_;
    return json;
}

// The arguments must follow the constructor's parameter order, and the keys must match those
// toJSON writes.
ActionPlan ActionPlan::fromJSON(const JSONReader& reader)
{
    return {reader.required<std::int64_t>("schemaVersion"), reader.required<UUID>("id"),
            reader.optional<UUID>("captureBatchID"),
            reader.required<std::chrono::system_clock::time_point>("createdAt"),
            reader.required<std::vector<ActionOperation>>("operations")};
}

nlohmann::ordered_json ActionOperation::toJSON() const
{
    nlohmann::ordered_json json;
    json["id"] = id_;
    // The kind is written as its coded text, such as "export" for exportArtifact, never as the
    // case name.
    json["kind"] = std::string(rawValue(kind_));
    json["sourceRevisionID"] = sourceRevisionID_;
    setIfPresent(json, "destination", destination_);
    setIfPresent(json, "precondition", precondition_);
    // With no disposition the key is omitted, which fromJSON reads back as an empty optional.
    if (collisionDisposition_)
        json["collisionDisposition"] = std::string(rawValue(*collisionDisposition_));
    // Always written, even empty, because fromJSON reads this key as required.
    json["consentRequirements"] = rawValues(consentRequirements_);
    setIfPresent(json, "expectedOutput", expectedOutput_);
    return json;
}

ActionOperation ActionOperation::fromJSON(const JSONReader& reader)
{
    return {reader.required<UUID>("id"),
            requiredRawValue<Kind>(reader, "kind"),
            reader.required<UUID>("sourceRevisionID"),
            reader.optional<ActionDestination>("destination"),
            reader.optional<ArtifactPrecondition>("precondition"),
            optionalRawValue<CollisionDisposition>(reader, "collisionDisposition"),
            requiredRawValues<ConsentRequirement>(reader, "consentRequirements"),
            reader.optional<ExpectedOutput>("expectedOutput")};
}

nlohmann::ordered_json ArtifactPrecondition::toJSON() const
{
    nlohmann::ordered_json json;
    json["expectedSourceSHA256"] = expectedSourceSHA256_;
    return json;
}

ArtifactPrecondition ArtifactPrecondition::fromJSON(const JSONReader& reader)
{
    return ArtifactPrecondition(reader.required<std::string>("expectedSourceSHA256"));
}

nlohmann::ordered_json ActionDestination::toJSON() const
{
    nlohmann::ordered_json json;
    json["rootReferenceID"] = rootReferenceID_;
    json["relativePath"] = relativePath_;
    return json;
}

ActionDestination ActionDestination::fromJSON(const JSONReader& reader)
{
    return {reader.required<std::string>("rootReferenceID"), reader.required<std::string>("relativePath")};
}

nlohmann::ordered_json ExpectedOutput::toJSON() const
{
    // Starting from an explicit object makes an output with neither member serialize as {} rather
    // than as a JSON null.
    auto json = nlohmann::ordered_json::object();
    setIfPresent(json, "mediaType", mediaType_);
    setIfPresent(json, "expectedSHA256", expectedSHA256_);
    return json;
}

ExpectedOutput ExpectedOutput::fromJSON(const JSONReader& reader)
{
    // Both keys are optional, so {} reads back as an output with neither member.
    return {reader.optional<std::string>("mediaType"), reader.optional<std::string>("expectedSHA256")};
}

} // namespace quillbrae
